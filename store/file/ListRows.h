#pragma once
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
// columns, and makes a list row of each result row, marked archived or not.
std::vector<ListRow> read(storedb::Statement &statement, bool archived);

} // namespace storelist
