#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// One row of the patient list: the record's row id and the values of the list columns
// (Bed, ID, Name, sex, age, marriage, PriDiagnosis), the bed first.
//
// A ward keeps decades of admissions, so a row is kept small: the values live in one text
// block, led by one character per value that holds its length. A value longer than 65 535
// characters is cut there in the list (the record itself keeps it whole).
class ListRow
{
public:
    ListRow() = default;
    ListRow(qint64 rowId, const QStringList &values, bool archived = false);

    qint64 rowId = 0;
    bool archived = false; // archived records are read-only and give their bed free

    int size() const { return m_texts.isEmpty() ? 0 : int(m_texts.front().unicode()); }
    // One value; empty beyond the last.
    QStringView view(int column) const;
    QString value(int column) const { return view(column).toString(); }
    QStringList values() const;
    void setValues(const QStringList &values);
    void setValue(int column, const QString &text);

    // Builds the block straight from values given as UTF-8 (as the stores hand them over),
    // without a text for each value: value i is the `bytes[i]` bytes at `data[i]`.
    void setUtf8Values(const char *const *data, const int *bytes, int count);

    bool operator==(const ListRow &other) const
    {
        return rowId == other.rowId && archived == other.archived && m_texts == other.m_texts;
    }

private:
    // [count][length 1]…[length n][value 1]…[value n]
    QString m_texts;
};
