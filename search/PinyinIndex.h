#pragma once
#include "search/PinyinMatcher.h"
#include "search/PinyinText.h"

#include <QList>
#include <QStringList>
#include <vector>

// The lines of a list made ready for pinyin matching once, so that each keystroke only matches.
// A filter gives the matching lines best first: by tier (from the start, consecutive, scattered),
// and within a tier in the order of the list.
class PinyinIndex
{
public:
    struct Hit
    {
        int line;
        PinyinMatcher::Tier tier;
    };

    PinyinIndex() = default;
    explicit PinyinIndex(const QStringList &lines) { rebuild(lines); }

    void rebuild(const QStringList &lines);
    int size() const { return int(m_masks.size()); }
    QString line(int i) const { return m_lines.at(i); }

    // The matching lines, best first; none for an empty query. With `among` (line numbers in
    // ascending order), only those lines are tried.
    QList<Hit> filter(const PinyinMatcher &matcher, const std::vector<int> *among = nullptr) const;
    // The same for a typed query. A query that goes on from the one before (the doctor typed one
    // more letter) only tries the lines that matched before: a text that a query matches is
    // matched by every beginning of that query.
    QList<Hit> filter(const QString &query) const;
    // The tier of one line, and where the matcher found the query in it, for highlighting.
    PinyinMatcher::Match match(const PinyinMatcher &matcher, int line) const;
    PinyinMatcher::Tier tierOf(const PinyinMatcher &matcher, int line) const;

private:
    std::span<const PinyinText::Unit> unitsOf(int line) const;

    QStringList m_lines;
    std::vector<PinyinText::Unit> m_units;
    std::vector<qsizetype> m_starts; // line i's units are m_units[m_starts[i]] .. m_units[m_starts[i + 1]]
    std::vector<quint64> m_masks;
    mutable QString m_lastQuery;
    mutable std::vector<int> m_lastLines;
};
