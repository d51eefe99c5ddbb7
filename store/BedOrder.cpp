#include "store/BedOrder.h"

#include <algorithm>
#include <cstring>

namespace storeorder {

namespace {

bool isNumber(QByteArrayView bed)
{
    if (bed.isEmpty())
        return false;
    for (const char c : bed)
        if (c < '0' || c > '9')
            return false;
    return true;
}

QByteArrayView withoutLeadingZeros(QByteArrayView digits)
{
    qsizetype start = 0;
    while (start < digits.size() && digits[start] == '0')
        ++start;
    return digits.sliced(start);
}

// The same order as compareBeds, on the beds' UTF-8, whose byte order is the code-point order.
int compareUtf8Beds(QByteArrayView a, QByteArrayView b)
{
    const bool numberA = isNumber(a);
    const bool numberB = isNumber(b);
    if (numberA != numberB)
        return numberA ? -1 : 1;
    if (numberA) {
        const QByteArrayView digitsA = withoutLeadingZeros(a);
        const QByteArrayView digitsB = withoutLeadingZeros(b);
        if (digitsA.size() != digitsB.size())
            return digitsA.size() < digitsB.size() ? -1 : 1;
        if (const int byValue = std::memcmp(digitsA.data(), digitsB.data(), size_t(digitsA.size())))
            return byValue < 0 ? -1 : 1;
    }
    const qsizetype common = std::min(a.size(), b.size());
    if (const int order = common > 0 ? std::memcmp(a.data(), b.data(), size_t(common)) : 0)
        return order < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int compareBeds(const QString &a, const QString &b)
{
    return compareUtf8Beds(a.toUtf8(), b.toUtf8());
}

namespace {
constexpr quint64 beyond = ~quint64(0);
} // namespace

// The full comparison is too slow, and reaching into the rows too cache-unfriendly, to run a
// million times on a large list. So each bed becomes a key first: its value when it is a number
// of up to 18 digits, and its count of leading zeros, since of equal values the text with more
// zeros comes first ("002", "02", "2"). Only texts and overlong numbers need the full comparison.
BedKey bedKey(const ListRow &row, size_t place)
{
    const QByteArrayView bed = row.utf8(0);
    BedKey key{beyond, row.rowId, quint32(place), 0};
    if (isNumber(bed)) {
        const QByteArrayView digits = withoutLeadingZeros(bed);
        if (digits.size() <= 18) {
            key.number = 0;
            for (const char digit : digits)
                key.number = key.number * 10 + quint64(digit - '0');
            // All zeros ("0", "00") is the exception: there the shorter text comes first.
            key.zeros = qint32(digits.isEmpty() ? -bed.size() : bed.size() - digits.size());
        }
    }
    return key;
}

void sortByBed(std::vector<ListRow> &rows)
{
    std::vector<BedKey> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.push_back(bedKey(rows[i], i));
    sortByKeys(rows, keys);
}

void sortByKeys(std::vector<ListRow> &rows, std::vector<BedKey> &keys)
{
    const auto before = [&rows](const BedKey &a, const BedKey &b) {
        if (a.number != b.number)
            return a.number < b.number;
        if (a.number != beyond) {
            if (a.zeros != b.zeros)
                return a.zeros > b.zeros;
        } else if (const int order = compareUtf8Beds(rows[a.row].utf8(0), rows[b.row].utf8(0))) {
            return order < 0;
        }
        return a.rowId < b.rowId;
    };
    std::sort(keys.begin(), keys.end(), before);
    // The rows are put in that order where they are, cycle by cycle, so that a long list is
    // never held twice.
    constexpr quint32 placed = ~quint32(0);
    for (size_t start = 0; start < keys.size(); ++start) {
        if (keys[start].row == placed || keys[start].row == start) {
            keys[start].row = placed;
            continue;
        }
        ListRow held = std::move(rows[start]);
        size_t at = start;
        while (keys[at].row != start) {
            const size_t from = keys[at].row;
            rows[at] = std::move(rows[from]);
            keys[at].row = placed;
            at = from;
        }
        rows[at] = std::move(held);
        keys[at].row = placed;
    }
}

} // namespace storeorder
