#include "search/PinyinTable.h"

#include <vector>

// Built once from the generated data: the entry of every character of the basic plane, and the
// letters of each entry, so that preparing and matching a text never searches the table.
struct PinyinTable::Lookup
{
    std::vector<qint16> entries = std::vector<qint16>(0x10000, -1);
    std::vector<quint32> initials;
    std::vector<quint32> letters;

    Lookup()
    {
        initials.resize(s_data.codeCount);
        letters.resize(s_data.codeCount);
        for (int entry = 0; entry < s_data.codeCount; ++entry) {
            entries[s_data.codes[entry]] = qint16(entry);
            for (int k = 0; k < readingCount(entry); ++k) {
                const char *r = reading(entry, k);
                initials[entry] |= 1u << (r[0] - 'a');
                for (; *r; ++r)
                    letters[entry] |= 1u << (*r - 'a');
            }
        }
    }
};

const PinyinTable::Lookup &PinyinTable::lookup()
{
    static const Lookup built;
    return built;
}

int PinyinTable::entryOf(char32_t c)
{
    return c > 0xFFFF ? -1 : lookup().entries[c];
}

quint32 PinyinTable::initials(int entry)
{
    return lookup().initials[entry];
}

quint32 PinyinTable::letters(int entry)
{
    return lookup().letters[entry];
}

int PinyinTable::readingCount(int entry)
{
    return s_data.first[entry + 1] - s_data.first[entry];
}

const char *PinyinTable::reading(int entry, int k)
{
    return s_data.syllables[s_data.readings[s_data.first[entry] + k]];
}

QStringList PinyinTable::readingsOf(char32_t c)
{
    QStringList out;
    const int entry = entryOf(c);
    for (int k = 0; entry >= 0 && k < readingCount(entry); ++k)
        out << QString::fromLatin1(reading(entry, k));
    return out;
}
