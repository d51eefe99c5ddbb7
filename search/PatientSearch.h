#pragma once
#include "search/PinyinIndex.h"

#include <QList>
#include <QString>
#include <vector>

// The patient list's search: a row is found by its bed number, its admission number, or its
// name, spelled in pinyin initials or written out. Numbers are found as they stand, from their
// start or as a run of digits inside; scattered digits would find nearly every admission number.
// Rows come best first (the best of the three fields), ties in list order.
class PatientSearch
{
public:
    struct Row
    {
        QString bed;
        QString admission;
        QString name;
    };

    void rebuild(const std::vector<Row> &rows);
    int size() const { return m_names.size(); }
    // The matching rows, best first; none for an empty query. A query that goes on from the one
    // before only tries the rows found before.
    QList<PinyinIndex::Hit> filter(const QString &query) const;

    // Where a query matches one row, for highlighting: the field it matches best (0 the bed, 1 the
    // admission number, 2 the name) and the matched characters in that field. No positions when
    // the row does not match.
    struct Highlight
    {
        int field = 0;
        QList<int> positions;
    };
    Highlight highlight(const QString &query, int row) const;

private:
    PinyinIndex m_beds;
    PinyinIndex m_admissions;
    PinyinIndex m_names;
    mutable QString m_lastQuery;
    mutable std::vector<int> m_lastRows;
};
