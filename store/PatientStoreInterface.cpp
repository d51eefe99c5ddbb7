#include "store/PatientStoreInterface.h"

#include "text/Clock.h"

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
