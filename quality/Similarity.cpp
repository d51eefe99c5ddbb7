#include "quality/Similarity.h"

#include <algorithm>
#include <vector>

namespace quality {

namespace {

// The text's character pairs as sorted numbers, white space left out.
std::vector<quint32> bigrams(const QString &text)
{
    std::vector<char16_t> kept;
    kept.reserve(size_t(text.size()));
    for (QChar c : text)
        if (!c.isSpace())
            kept.push_back(c.unicode());
    std::vector<quint32> pairs;
    if (kept.size() == 1)
        pairs.push_back(quint32(kept[0]));
    for (size_t i = 1; i < kept.size(); ++i)
        pairs.push_back(quint32(kept[i - 1]) << 16 | quint32(kept[i]));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

double similarity(const QString &a, const QString &b)
{
    const std::vector<quint32> left = bigrams(a), right = bigrams(b);
    if (left.empty() || right.empty())
        return left.empty() && right.empty() ? 1.0 : 0.0;
    size_t i = 0, j = 0, shared = 0;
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

} // namespace quality
