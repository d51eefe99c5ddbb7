#define SQLITE_HAS_CODEC 1
#include "store/file/FileSchema.h"

#include "store/file/SqlCipher.h"
#include "text/Error.h"

#include <QSet>
#include <QStringList>

#include <optional>

#include <sqlcipher/sqlite3.h>

using storedb::Statement;

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

struct TableLayout
{
    const char *name;
    const char *what; // how the message names the table
    const char *create;
    QStringList columns;
};

const std::vector<TableLayout> &layouts()
{
    static const std::vector<TableLayout> tables = {
        {"PatientsHistory",
         "修改痕迹表",
         "CREATE TABLE IF NOT EXISTS PatientsHistory (RecordId INTEGER, Bed TEXT, ColumnName TEXT, "
         "OldText TEXT, NewText TEXT, Operator TEXT, ChangedAt TEXT)",
         {"RecordId", "Bed", "ColumnName", "OldText", "NewText", "Operator", "ChangedAt"}},
        {"PatientsArchive",
         "归档表",
         "CREATE TABLE IF NOT EXISTS PatientsArchive (RecordId INTEGER PRIMARY KEY, ArchivedAt TEXT, "
         "Operator TEXT)",
         {"RecordId", "ArchivedAt", "Operator"}},
        {"QuillcaseSettings",
         "设置表",
         "CREATE TABLE IF NOT EXISTS QuillcaseSettings (Name TEXT PRIMARY KEY, Value TEXT)",
         {"Name", "Value"}},
    };
    return tables;
}

constexpr const char *historyIndex = "PatientsHistoryRecord";

QSet<QString> schemaNames(sqlite3 *db)
{
    QSet<QString> names;
    Statement list(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'index')");
    while (list.next())
        names.insert(list.text(0).toLower());
    return names;
}


} // namespace

namespace storetrail {

bool tablesMissing(sqlite3 *db)
{
    const QSet<QString> names = schemaNames(db);
    for (const TableLayout &table : layouts())
        if (!names.contains(QString::fromLatin1(table.name).toLower()))
            return true;
    return !names.contains(QString::fromLatin1(historyIndex).toLower());
}

void createMissingTables(sqlite3 *db)
{
    for (const TableLayout &table : layouts())
        storedb::exec(db, table.create);
    storedb::exec(db, "CREATE INDEX IF NOT EXISTS PatientsHistoryRecord ON PatientsHistory(RecordId)");
    Statement version(db,
                      "INSERT OR IGNORE INTO QuillcaseSettings (Name, Value) VALUES ('SchemaVersion', ?1)");
    version.bindText(1, QString::number(schemaVersion));
    version.next();
}

void checkTables(sqlite3 *db, bool allowMissing)
{
    for (const TableLayout &table : layouts()) {
        QSet<QString> present;
        Statement info(db, QByteArray("PRAGMA table_info(") + table.name + ")");
        while (info.next())
            present.insert(info.text(1).toLower());
        if (present.isEmpty() && allowMissing)
            continue;
        QStringList missing;
        for (const QString &column : table.columns)
            if (!present.contains(column.toLower()))
                missing << column;
        if (!missing.isEmpty())
            throw Error(tr("%1 %2 缺少字段 %3；为免丢失已有的内容，程序不会改动它，请找信息科修复")
                            .arg(tr(table.what), QString::fromLatin1(table.name), missing.join(tr("、"))));
    }
}

void bindTrailRow(storedb::Statement &insert, const TrailEntry &entry)
{
    insert.bindInt64(1, entry.recordId);
    insert.bindText(2, entry.bed);
    insert.bindText(3, entry.columnName);
    insert.bindText(4, entry.oldText);
    insert.bindText(5, entry.newText);
    insert.bindText(6, entry.operatorName);
    insert.bindText(7, entry.changedAt);
}

void bindArchiveMark(storedb::Statement &insert, qint64 recordId, const QString &archivedAt,
                     const QString &operatorName)
{
    insert.bindInt64(1, recordId);
    insert.bindText(2, archivedAt);
    insert.bindText(3, operatorName);
}

} // namespace storetrail
