#pragma once
#include "store/PatientStoreInterface.h"

#include <QString>
#include <vector>

// The order of the patient list by bed. A bed that is one or more decimal digits and
// nothing else is a number: numbers come first, by value (2 before 10, of any length);
// then every other text (empty, "加1", " 3", "12a") by its characters in code-point order.
// Equal numbers written differently ("2", "02") are ordered by their text.
namespace storeorder {

// Negative, zero or positive as bed `a` comes before, with or after bed `b`.
int compareBeds(const QString &a, const QString &b);

// Puts the rows of the patient list in bed order (values[0] is the bed), equal beds by row id.
void sortByBed(std::vector<ListRow> &rows);

// The same in two steps, so that a reader of a long list can make each row's key as the row
// arrives: the key of the row at `place`, then the rows sorted by their keys.
struct BedKey
{
    quint64 number; // the bed's value, or the highest value for texts and overlong numbers
    qint64 rowId;
    quint32 row;
    qint32 zeros;
};
BedKey bedKey(const ListRow &row, size_t place);
void sortByKeys(std::vector<ListRow> &rows, std::vector<BedKey> &keys);

} // namespace storeorder
