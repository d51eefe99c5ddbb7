/*
 * Default bodies of the store interface, each built on loadList() or stampingClock(), for stores
 * that do not read these through an index of their own.
 */
#include "store/PatientStoreInterface.h"

#include "text/Clock.h"

#include <algorithm>

PatientStoreInterface::~PatientStoreInterface() = default;

QDateTime PatientStoreInterface::now()
{
    return stampingClock().value_or(text::currentDateTime());
}

std::vector<qint64> PatientStoreInterface::openRecordIds()
{
    std::vector<qint64> open;
    for (const ListRow &row : loadList())
        if (!row.archived)
            open.push_back(row.rowId);
    return open;
}

std::vector<ListRow> PatientStoreInterface::loadOpenList()
{
    std::vector<ListRow> rows = loadList();
    std::erase_if(rows, [](const ListRow &row) { return row.archived; });
    return rows;
}

bool PatientStoreInterface::hasArchived()
{
    const std::vector<ListRow> rows = loadList();
    return std::any_of(rows.begin(), rows.end(), [](const ListRow &row) { return row.archived; });
}

std::vector<ListRow> PatientStoreInterface::loadSearchRows()
{
    std::vector<ListRow> rows = loadList();
    // Each row keeps only its first three values, the bed, admission number and name, while its
    // row id and archive mark stay as loaded.
    for (ListRow &row : rows)
        row.setValues({row.value(0), row.value(1), row.value(2)});
    return rows;
}
