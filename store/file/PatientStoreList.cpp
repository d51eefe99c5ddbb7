#define SQLITE_HAS_CODEC 1
// The patient store's members that read the patient list in parts: the open records at start,
// the archived ones when asked for, and what the search box looks through.
#include "store/file/PatientStore.h"

#include "store/BedOrder.h"
#include "store/file/ListRows.h"
#include "store/file/SqlCipher.h"
#include "text/Error.h"

#include <QSet>

#include <sqlcipher/sqlite3.h>

namespace {

QString readFailure(const QString &path, const Error &error)
{
    return QString::fromUtf8("读取病历资料库“%1”时出错：%2").arg(path, error.message());
}

} // namespace

std::vector<ListRow> PatientStore::loadOpenList()
{
    sqlite3 *db = connection();
    try {
        // CROSS JOIN keeps the few open ids outside: the engine would otherwise rather walk the
        // whole list index and look each record up among the open ones.
        storedb::Statement list(db, "SELECT d.rowid, " + storelist::columnsSql() +
                                        " FROM PatientsOpen o CROSS JOIN PatientsData d ON d.rowid = o.RecordId");
        std::vector<ListRow> rows = storelist::readInBedOrder(list, false);
        return rows;
    } catch (const Error &error) {
        throw Error(readFailure(m_path, error));
    }
}

bool PatientStore::hasArchived()
{
    sqlite3 *db = connection();
    try {
        storedb::Statement any(db, "SELECT EXISTS (SELECT 1 FROM PatientsArchive)");
        return any.next() && any.int64(0) != 0;
    } catch (const Error &error) {
        throw Error(readFailure(m_path, error));
    }
}

std::vector<ListRow> PatientStore::loadSearchRows()
{
    sqlite3 *db = connection();
    try {
        // Ordered by the bed, so the engine reads the list's index and never the records.
        storedb::Statement search(db, "SELECT rowid, Bed, ID, Name FROM PatientsData ORDER BY Bed");
        std::vector<ListRow> rows = storelist::read(search, true);
        QSet<qint64> open;
        storedb::Statement openIds(db, "SELECT RecordId FROM PatientsOpen");
        while (openIds.next())
            open.insert(openIds.int64(0));
        for (ListRow &row : rows)
            row.archived = !open.contains(row.rowId);
        return rows;
    } catch (const Error &error) {
        throw Error(readFailure(m_path, error));
    }
}
