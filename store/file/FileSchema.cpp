// Keeps the layout of every table that sits beside PatientsData in one list and uses it three
// ways. tablesMissing compares the lower-cased names in sqlite_master against each table, the
// three record indexes and the four PatientsOpen triggers. createMissingTables runs each CREATE …
// IF NOT EXISTS, refills PatientsOpen when its table or a trigger was absent, and stores the
// schema version once. checkTables refuses a table that lacks any column the program writes, and
// the two bind helpers fill the header's insert statements in their parameter order.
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

// One table beside PatientsData: its SQL name, the Chinese name used in messages, the statement
// that creates it when absent, and the columns checkTables requires it to have (compared without
// letter case).
struct TableLayout
{
    const char *name;
    const char *what; // how the message names the table
    const char *create;
    QStringList columns;
};

// Built once, on the first call, and shared after that; its order is the order in which the tables
// are created and checked.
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
        // The records not archived, kept by the triggers below: the patient list reads the open
        // records through it at start, however many archived ones the file holds.
        {"PatientsOpen",
         "未归档病历表",
         "CREATE TABLE IF NOT EXISTS PatientsOpen (RecordId INTEGER PRIMARY KEY)",
         {"RecordId"}},
        {"QuillcaseSettings",
         "设置表",
         "CREATE TABLE IF NOT EXISTS QuillcaseSettings (Name TEXT PRIMARY KEY, Value TEXT)",
         {"Name", "Value"}},
        // The course record. Note ids are never reused (AUTOINCREMENT): the trail names a
        // note's changes by its id, also after the note was deleted.
        {"CourseNotes",
         "病程记录表",
         "CREATE TABLE IF NOT EXISTS CourseNotes (Id INTEGER PRIMARY KEY AUTOINCREMENT, RecordId INTEGER "
         "NOT NULL, Kind TEXT, RecordedAt TEXT, Title TEXT, Body TEXT, Writer TEXT, SignedBy TEXT, "
         "SignedAt TEXT, CountersignedBy TEXT, CountersignedAt TEXT, ChangedAfterSigning INTEGER NOT NULL "
         "DEFAULT 0, Version INTEGER NOT NULL DEFAULT 1)",
         {"Id", "RecordId", "Kind", "RecordedAt", "Title", "Body", "Writer", "SignedBy", "SignedAt",
          "CountersignedBy", "CountersignedAt", "ChangedAfterSigning", "Version"}},
        {"ConditionChanges",
         "病情变化表",
         "CREATE TABLE IF NOT EXISTS ConditionChanges (Id INTEGER PRIMARY KEY AUTOINCREMENT, RecordId "
         "INTEGER NOT NULL, Level TEXT, ChangedAt TEXT, Operator TEXT)",
         {"Id", "RecordId", "Level", "ChangedAt", "Operator"}},
        {"CoursePrintMarks",
         "续打位置表",
         "CREATE TABLE IF NOT EXISTS CoursePrintMarks (RecordId INTEGER PRIMARY KEY, NoteId INTEGER, "
         "Page INTEGER, YMm REAL)",
         {"RecordId", "NoteId", "Page", "YMm"}},
    };
    return tables;
}

// Every writer of the file, the sqlcipher client included, keeps PatientsOpen right through these.
const char *const openTriggers[][2] = {
    {"PatientsOpenOnInsert",
     "CREATE TRIGGER IF NOT EXISTS PatientsOpenOnInsert AFTER INSERT ON PatientsData "
     "WHEN NOT EXISTS (SELECT 1 FROM PatientsArchive WHERE RecordId = NEW.rowid) "
     "BEGIN INSERT OR IGNORE INTO PatientsOpen (RecordId) VALUES (NEW.rowid); END"},
    {"PatientsOpenOnDelete",
     "CREATE TRIGGER IF NOT EXISTS PatientsOpenOnDelete AFTER DELETE ON PatientsData "
     "BEGIN DELETE FROM PatientsOpen WHERE RecordId = OLD.rowid; END"},
    {"PatientsOpenOnArchive",
     "CREATE TRIGGER IF NOT EXISTS PatientsOpenOnArchive AFTER INSERT ON PatientsArchive "
     "BEGIN DELETE FROM PatientsOpen WHERE RecordId = NEW.RecordId; END"},
    {"PatientsOpenOnUnarchive",
     "CREATE TRIGGER IF NOT EXISTS PatientsOpenOnUnarchive AFTER DELETE ON PatientsArchive "
     "WHEN EXISTS (SELECT 1 FROM PatientsData WHERE rowid = OLD.RecordId) "
     "BEGIN INSERT OR IGNORE INTO PatientsOpen (RecordId) VALUES (OLD.RecordId); END"},
};

// These must match the names in the CREATE INDEX statements of createMissingTables, because
// tablesMissing looks the indexes up by these names.
constexpr const char *historyIndex = "PatientsHistoryRecord";
constexpr const char *notesIndex = "CourseNotesRecord";
constexpr const char *conditionIndex = "ConditionChangesRecord";

// Lower-cased because SQLite names ignore letter case, so a table created as "patientshistory"
// still counts as PatientsHistory in the lookups below.
QSet<QString> schemaNames(sqlite3 *db)
{
    QSet<QString> names;
    Statement list(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')");
    while (list.next())
        names.insert(list.text(0).toLower());
    return names;
}


} // namespace

namespace storetrail {

// Stops at the first absent name; a file with every table but one dropped trigger or index also
// answers true.
bool tablesMissing(sqlite3 *db)
{
    const QSet<QString> names = schemaNames(db);
    for (const TableLayout &table : layouts())
        if (!names.contains(QString::fromLatin1(table.name).toLower()))
            return true;
    for (const char *index : {historyIndex, notesIndex, conditionIndex})
        if (!names.contains(QString::fromLatin1(index).toLower()))
            return true;
    for (const auto &trigger : openTriggers)
        if (!names.contains(QString::fromLatin1(trigger[0]).toLower()))
            return true;
    return false;
}

void createMissingTables(sqlite3 *db)
{
    const QSet<QString> names = schemaNames(db);
    // Decided before the CREATE statements run, since after them PatientsOpen always exists. A new
    // PatientsOpen, or any missing trigger, means the list may no longer match PatientsData and
    // PatientsArchive.
    bool openListStale = !names.contains(QStringLiteral("patientsopen"));
    for (const auto &trigger : openTriggers)
        openListStale = openListStale || !names.contains(QString::fromLatin1(trigger[0]).toLower());
    // IF NOT EXISTS leaves a table that is already there, and its rows, as they are.
    for (const TableLayout &table : layouts())
        storedb::exec(db, table.create);
    // A file made before the list of open records (or one whose triggers were removed) gets it
    // filled anew.
    if (openListStale) {
        // Rebuilt from scratch: with records 1, 2 and 3 and record 2 archived, PatientsOpen ends
        // up holding 1 and 3.
        storedb::exec(db, "DELETE FROM PatientsOpen");
        storedb::exec(db, "INSERT INTO PatientsOpen (RecordId) SELECT rowid FROM PatientsData "
                          "WHERE rowid NOT IN (SELECT RecordId FROM PatientsArchive)");
    }
    // Created after the refill, so the triggers keep the list right from this point on; triggers
    // that already exist are left unchanged.
    for (const auto &trigger : openTriggers)
        storedb::exec(db, trigger[1]);
    storedb::exec(db, "CREATE INDEX IF NOT EXISTS PatientsHistoryRecord ON PatientsHistory(RecordId)");
    storedb::exec(db, "CREATE INDEX IF NOT EXISTS CourseNotesRecord ON CourseNotes(RecordId, RecordedAt)");
    storedb::exec(db, "CREATE INDEX IF NOT EXISTS ConditionChangesRecord ON ConditionChanges(RecordId)");
    // Name is the primary key, so INSERT OR IGNORE writes SchemaVersion only when the file has
    // none, and an existing value is kept.
    Statement version(db,
                      "INSERT OR IGNORE INTO QuillcaseSettings (Name, Value) VALUES ('SchemaVersion', ?1)");
    version.bindText(1, QString::number(schemaVersion));
    version.next();
}

void checkTables(sqlite3 *db, bool allowMissing)
{
    for (const TableLayout &table : layouts()) {
        QSet<QString> present;
        // table_info gives one row per column, with the column name in field 1; a table that does
        // not exist gives no rows.
        Statement info(db, QByteArray("PRAGMA table_info(") + table.name + ")");
        while (info.next())
            present.insert(info.text(1).toLower());
        // allowMissing lets only a wholly absent table pass; a table that is present but lacks
        // columns still throws.
        if (present.isEmpty() && allowMissing)
            continue;
        QStringList missing;
        for (const QString &column : table.columns)
            if (!present.contains(column.toLower()))
                missing << column;
        // The missing names are joined with "、". For example, a PatientsArchive without Operator
        // is reported as 归档表 PatientsArchive 缺少字段 Operator.
        if (!missing.isEmpty())
            throw Error(tr("%1 %2 缺少字段 %3；为免丢失已有的内容，程序不会改动它，请找信息科修复")
                            .arg(tr(table.what), QString::fromLatin1(table.name), missing.join(tr("、"))));
    }
}

void bindTrailRow(storedb::Statement &insert, const TrailEntry &entry)
{
    // Numbers 1–7 follow ?1–?7 of insertTrailSql.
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
    // Numbers 1–3 follow ?1–?3 of insertArchiveSql.
    insert.bindInt64(1, recordId);
    insert.bindText(2, archivedAt);
    insert.bindText(3, operatorName);
}

} // namespace storetrail
