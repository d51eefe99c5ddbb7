#define SQLITE_HAS_CODEC 1
#include "store/file/ListRows.h"

#include "store/ColumnTable.h"
#include "store/file/SqlCipher.h"

#include <sqlcipher/sqlite3.h>

namespace storelist {

QByteArray columnsSql()
{
    QByteArrayList names;
    for (const QString &name : columns::listColumns())
        names << "\"" + name.toUtf8() + "\"";
    return names.join(", ");
}

std::vector<ListRow> read(storedb::Statement &statement, bool archived)
{
    sqlite3_stmt *stmt = statement.handle();
    std::vector<ListRow> rows;
    std::vector<const char *> data;
    std::vector<int> bytes;
    while (statement.next()) {
        const int count = sqlite3_column_count(stmt) - 1;
        data.resize(size_t(count));
        bytes.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            data[size_t(i)] = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i + 1));
            bytes[size_t(i)] = sqlite3_column_bytes(stmt, i + 1);
            if (!data[size_t(i)])
                data[size_t(i)] = "";
        }
        ListRow row;
        row.rowId = sqlite3_column_int64(stmt, 0);
        row.archived = archived;
        row.setUtf8Values(data.data(), bytes.data(), count);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace storelist
