#pragma once
#include <QLatin1StringView>
#include <QStringList>

// The Mandarin readings of every GBK character, generated at build time from the Unicode
// Character Database (see make_pinyin_table.py). A reading is bare lower-case letters without
// tone, ü written v. A character outside GBK, or one without a known reading, has no entry.
class PinyinTable
{
public:
    // The layout the generator writes: syllables by number, the characters in code point order,
    // and for each character the numbers of its syllables.
    struct Data
    {
        const char *const *syllables;
        int syllableCount;
        const char16_t *codes;
        const quint16 *first;
        const quint16 *readings;
        int codeCount;
    };

    // The entry of a character, or -1 when the table has no reading for it.
    static int entryOf(char32_t c);
    // The first letters of an entry's readings, one bit per letter (a is bit 0).
    static quint32 initials(int entry);
    // Every letter of an entry's readings, one bit per letter.
    static quint32 letters(int entry);
    static int readingCount(int entry);
    // The k-th reading of an entry, as a NUL-terminated string of letters.
    static const char *reading(int entry, int k);
    static int characterCount() { return s_data.codeCount; }
    static char32_t characterAt(int entry) { return s_data.codes[entry]; }
    // Every reading of a character; empty when it has none.
    static QStringList readingsOf(char32_t c);

private:
    struct Lookup;
    static const Lookup &lookup();
    static const Data s_data;
};
