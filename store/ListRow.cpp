#include "store/ListRow.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr qsizetype longest = 0xFFFF;

// The number of UTF-16 units a text of strict UTF-8 decodes to, or -1 when it is not strict
// UTF-8 (the decoder's replacement characters are then counted by decoding it apart).
qsizetype utf16Length(const char *data, int bytes)
{
    const auto *text = reinterpret_cast<const unsigned char *>(data);
    qsizetype units = 0;
    int i = 0;
    while (i < bytes) {
        const unsigned char lead = text[i];
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the first continuation byte
        if (lead < 0x80) {
            ++units;
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return -1;
        }
        if (i + follow >= bytes)
            return -1;
        if (text[i + 1] < low || text[i + 1] > high)
            return -1;
        for (int k = 2; k <= follow; ++k)
            if ((text[i + k] & 0xC0) != 0x80)
                return -1;
        units += follow == 3 ? 2 : 1;
        i += follow + 1;
    }
    return units;
}

} // namespace

ListRow::ListRow(qint64 id, const QStringList &values, bool isArchived) : rowId(id), archived(isArchived)
{
    setValues(values);
}

QStringView ListRow::view(int column) const
{
    const int count = size();
    if (column < 0 || column >= count)
        return {};
    qsizetype start = 1 + count;
    for (int i = 0; i < column; ++i)
        start += m_texts.at(1 + i).unicode();
    return QStringView(m_texts).mid(start, m_texts.at(1 + column).unicode());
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
    const auto count = int(std::min<qsizetype>(values.size(), longest));
    qsizetype total = 1 + count;
    for (int i = 0; i < count; ++i)
        total += std::min(values[i].size(), longest);
    QString texts(total, Qt::Uninitialized);
    QChar *out = texts.data();
    *out++ = QChar(char16_t(count));
    for (int i = 0; i < count; ++i)
        *out++ = QChar(char16_t(std::min(values[i].size(), longest)));
    for (int i = 0; i < count; ++i) {
        const qsizetype length = std::min(values[i].size(), longest);
        std::copy_n(values[i].constData(), length, out);
        out += length;
    }
    m_texts = std::move(texts);
}

void ListRow::setValue(int column, const QString &text)
{
    QStringList all = values();
    while (all.size() <= column)
        all << QString();
    all[column] = text;
    setValues(all);
}

void ListRow::setUtf8Values(const char *const *data, const int *bytes, int count)
{
    count = std::min<int>(count, int(longest));
    qsizetype total = 1 + count;
    for (int i = 0; i < count; ++i) {
        const qsizetype units = utf16Length(data[i], bytes[i]);
        if (units < 0 || units > longest) {
            // Rare: text that is not strict UTF-8, or too long a value. Decoded value by value.
            QStringList values;
            for (int k = 0; k < count; ++k)
                values << QString::fromUtf8(data[k], bytes[k]);
            setValues(values);
            return;
        }
        total += units;
    }
    // One allocation for the row: the values are decoded straight into the block.
    QString texts(total, Qt::Uninitialized);
    QChar *lengths = texts.data();
    *lengths++ = QChar(char16_t(count));
    QChar *out = lengths + count;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (int i = 0; i < count; ++i) {
        QChar *const start = out;
        out = decoder.appendToBuffer(out, QByteArrayView(data[i], bytes[i]));
        lengths[i] = QChar(char16_t(out - start));
    }
    m_texts = std::move(texts);
}
