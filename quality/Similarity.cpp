/*
 * Measures text similarity as a Dice coefficient over character pairs. characterPairs packs each
 * pair of adjacent non-space UTF-16 units into one 32-bit number and sorts the list. similarity
 * then walks two sorted lists in step and counts the equal codes.
 */
#include "quality/Similarity.h"

#include <algorithm>

namespace quality {

std::vector<quint32> characterPairs(const QString &text)
{
    // The pairs as sorted numbers, white space left out.
    std::vector<char16_t> kept;
    kept.reserve(size_t(text.size()));
    for (QChar c : text)
        if (!c.isSpace())
            kept.push_back(c.unicode());
    std::vector<quint32> pairs;
    // A single character is kept as its own code, so it can still be compared.
    if (kept.size() == 1)
        pairs.push_back(quint32(kept[0]));
    for (size_t i = 1; i < kept.size(); ++i)
        pairs.push_back(quint32(kept[i - 1]) << 16 | quint32(kept[i]));
    // Sorting lets the merge below match repeated pairs one to one. "abab" gives ab, ab, ba.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

double similarity(const std::vector<quint32> &left, const std::vector<quint32> &right)
{
    if (left.empty() || right.empty())
        return left.empty() && right.empty() ? 1.0 : 0.0;
    size_t i = 0, j = 0, shared = 0;
    // "abc" against "abd" gives {ab, bc} and {ab, bd}. One pair is shared, so the result is 2 × 1
    // / 4 = 0.5.
    while (i < left.size() && j < right.size()) {
        if (left[i] < right[j]) {
            ++i;
        } else if (right[j] < left[i]) {
            ++j;
        } else {
            ++shared;
            ++i;
            ++j;
        }
    }
    return 2.0 * double(shared) / double(left.size() + right.size());
}

double similarity(const QString &a, const QString &b)
{
    return similarity(characterPairs(a), characterPairs(b));
}

} // namespace quality
