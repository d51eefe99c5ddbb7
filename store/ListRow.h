#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// One row of the patient list: the record's row id and the values of the list columns
// (Bed, ID, Name, sex, age, marriage, PriDiagnosis), the bed first.
//
// A ward keeps decades of admissions, so a row is kept small and quick to make: the values live
// in one block of UTF-8, as the stores hand them over, led by their byte lengths. A value is
// decoded when it is shown. A value longer than 65 535 bytes is cut there in the list (the record
// itself keeps it whole).
class ListRow
{
public:
    ListRow() = default;
    ListRow(qint64 rowId, const QStringList &values, bool archived = false);

    qint64 rowId = 0;
    bool archived = false; // archived records are read-only and give their bed free

    int size() const { return m_block.isEmpty() ? 0 : int(lengthAt(0)); }
    // One value as stored (UTF-8); empty beyond the last.
    QByteArrayView utf8(int column) const;
    QString value(int column) const { return QString::fromUtf8(utf8(column)); }
    QStringList values() const;
    void setValues(const QStringList &values);
    void setValue(int column, const QString &text);
    // Makes the block straight from values given as UTF-8: value i is the `bytes[i]` bytes at `data[i]`.
    void setUtf8Values(const char *const *data, const int *bytes, int count);

    bool operator==(const ListRow &other) const
    {
        return rowId == other.rowId && archived == other.archived && m_block == other.m_block;
    }

private:
    quint16 lengthAt(int place) const
    {
        const auto *bytes = reinterpret_cast<const uchar *>(m_block.constData()) + 2 * place;
        return quint16(bytes[0] | (bytes[1] << 8));
    }

    // [count][length 1]…[length n], two bytes each, then the values one after another.
    QByteArray m_block;
};
