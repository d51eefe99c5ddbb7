/*
 * Packs a patient-list row's values into one UTF-8 block led by two-byte little-endian lengths,
 * and reads a single value back by summing the lengths before it. Every setter rebuilds the whole
 * block through setUtf8Values.
 */
#include "store/ListRow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int longest = 0xFFFF;

void putLength(char *at, int length)
{
    // Low byte first; lengthAt reads the two bytes back in the same order.
    at[0] = char(length & 0xFF);
    at[1] = char((length >> 8) & 0xFF);
}

} // namespace

ListRow::ListRow(qint64 id, const QStringList &values, bool isArchived) : rowId(id), archived(isArchived)
{
    setValues(values);
}

QByteArrayView ListRow::utf8(int column) const
{
    const int count = size();
    if (column < 0 || column >= count)
        return {};
    // Values start after the count and one length per value: for "12" and "张三" the header is 6
    // bytes, so value 1 starts at 6 + 2 = 8 and runs 6 bytes.
    qsizetype start = 2 * (1 + count);
    for (int i = 0; i < column; ++i)
        start += lengthAt(1 + i);
    return QByteArrayView(m_block.constData() + start, lengthAt(1 + column));
}

QStringList ListRow::values() const
{
    QStringList result;
    result.reserve(size());
    for (int i = 0; i < size(); ++i)
        result << value(i);
    return result;
}

void ListRow::setValues(const QStringList &values)
{
    QByteArrayList texts;
    std::vector<const char *> data;
    std::vector<int> bytes;
    for (const QString &value : values)
        texts << value.toUtf8();
    for (const QByteArray &text : texts) {
        data.push_back(text.constData());
        bytes.push_back(int(text.size()));
    }
    setUtf8Values(data.data(), bytes.data(), int(values.size()));
}

void ListRow::setValue(int column, const QString &text)
{
    QStringList all = values();
    // Pads with empty values so that a column past the end can be set.
    while (all.size() <= column)
        all << QString();
    all[column] = text;
    setValues(all);
}

void ListRow::setUtf8Values(const char *const *data, const int *bytes, int count)
{
    // The count and each length are capped at 65 535 because each is written in two bytes.
    count = std::clamp(count, 0, longest);
    qsizetype total = 2 * (1 + count);
    for (int i = 0; i < count; ++i)
        total += std::min(bytes[i], longest);
    QByteArray block(total, Qt::Uninitialized);
    char *out = block.data();
    putLength(out, count);
    char *text = out + 2 * (1 + count);
    for (int i = 0; i < count; ++i) {
        const int length = std::min(bytes[i], longest);
        putLength(out + 2 * (1 + i), length);
        if (length > 0)
            std::memcpy(text, data[i], size_t(length));
        text += length;
    }
    m_block = std::move(block);
}
