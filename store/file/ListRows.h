#pragma once
#include "store/BedOrder.h"
#include "store/ListRow.h"

#include <QByteArray>
#include <vector>

namespace storedb {
class Statement;
}

// Reading the patient list's rows out of the file store.
namespace storelist {

// The list columns, quoted and separated by commas, for a SELECT.
QByteArray columnsSql();

// Steps through a statement whose first column is the row id and the others the list
// columns, and makes a list row of each result row, marked archived or not; with `keys`, the
// bed key of each row too. `expected` is how many rows are likely to come (room is made for them).
std::vector<ListRow> read(storedb::Statement &statement, bool archived,
                          std::vector<storeorder::BedKey> *keys = nullptr, qint64 expected = 0);
// The same, the rows then put in bed order.
std::vector<ListRow> readInBedOrder(storedb::Statement &statement, bool archived, qint64 expected = 0);

} // namespace storelist
