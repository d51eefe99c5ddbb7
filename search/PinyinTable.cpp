#include "search/PinyinTable.h"

#include <algorithm>

int PinyinTable::entryOf(char32_t c)
{
    if (c > 0xFFFF)
        return -1;
    const char16_t *end = s_data.codes + s_data.codeCount;
    const char16_t *found = std::lower_bound(s_data.codes, end, char16_t(c));
    return found != end && *found == c ? int(found - s_data.codes) : -1;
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
