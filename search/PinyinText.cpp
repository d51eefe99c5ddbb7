/*
 * Prepares a text for PinyinMatcher as units plus a 64-bit mask: each character, with a valid
 * surrogate pair joined into one code point, is folded, looked up in PinyinTable and kept with its
 * UTF-16 offset, and its bits are ORed into the mask; the constructor and callers filling one
 * shared vector both go through appendUnits.
 */
#include "search/PinyinText.h"

#include "search/PinyinTable.h"

#include <QChar>

PinyinText::PinyinText(QStringView text) : m_mask(appendUnits(text, m_units)) {}

char32_t PinyinText::fold(char32_t c)
{
    // Full-width ASCII forms sit 0xFEE0 above ASCII: Ｇ (U+FF27) becomes G (0x47), and then lower
    // case g below.
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    else if (c == 0x3000)
        c = ' ';
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

quint64 PinyinText::maskBit(char32_t folded)
{
    if (isLetter(folded))
        return quint64(1) << (folded - 'a');
    // Other characters share bits 26 to 63 by code point modulo 38: '3' (51) takes bit 26 + 13 =
    // 39.
    return quint64(1) << (26 + folded % 38);
}

quint64 PinyinText::appendUnits(QStringView text, std::vector<Unit> &units)
{
    quint64 mask = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype offset = i;
        char32_t c = text[i].unicode();
        // A surrogate without its partner stays a unit of its own.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            i += 2;
        } else {
            ++i;
        }
        const char32_t folded = fold(c);
        const int entry = PinyinTable::entryOf(c);
        units.push_back({folded, entry, qint32(offset)});
        mask |= maskBit(folded);
        if (entry >= 0) {
            // A typed u may stand for ü (written v), so a v reading can satisfy a u.
            const quint32 letters = PinyinTable::letters(entry);
            mask |= letters | (letters >> ('v' - 'a') & 1) << ('u' - 'a');
        }
    }
    return mask;
}
