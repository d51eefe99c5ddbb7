/*
 * Moves one desktop's SQLCipher database into an empty ward database on PostgreSQL. importFile
 * checks the schema, opens the file and runs one transaction. In it, the record tables are locked,
 * the ward is checked to hold nothing, and copyDatabase copies the records with their row ids and
 * archive marks, then the trail, then the course tables, with the relevant triggers off while each
 * is copied. The sequences are then moved past the copied ids, the counts gathered while copying
 * are checked against the server, and the pictures follow through pictureimport. Any failure rolls
 * the whole transaction back; WardStore's restore also calls copyDatabase and the sequence helpers
 * inside its own transaction.
 */
#include "store/ward/WardImport.h"

#include "store/ColumnTable.h"
#include "store/StoreColumnList.h"
#include "store/file/SqlCipher.h"
#include "store/server/PgConnection.h"
#include "store/server/ServerSetup.h"
#include "store/ward/PictureImport.h"
#include "text/Progress.h"

#include <QFileInfo>

#include <QHash>
#include <QPair>

#include <sqlcipher/sqlite3.h>

namespace wardimport {

namespace {

QString tr(const char *text)
{
    // Hands the UTF-8 text back unchanged; nothing is translated.
    return QString::fromUtf8(text);
}

// Owns a connection to the database file.
struct FileDatabase
{
    // Opens the file with storedb's key and closes it quietly in the destructor, so the file is
    // released on every way out of importFile, including a thrown refusal.
    explicit FileDatabase(const QString &path) : db(storedb::openKeyed(path)) {}
    ~FileDatabase() { storedb::closeQuietly(db); }
    sqlite3 *db;
};

bool hasTable(sqlite3 *db, const char *name)
{
    // next() is true only when sqlite_master lists a table of that name, so a file made before
    // that table was kept reads as lacking it.
    storedb::Statement find(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    find.bindText(1, QString::fromLatin1(name));
    return find.next();
}

QByteArray sqliteColumns(const QStringList &names)
{
    QByteArrayList quoted;
    for (const QString &name : names)
        quoted << "\"" + name.toUtf8() + "\"";
    return quoted.join(", ");
}

QByteArray places(int first, int count)
{
    QByteArrayList list;
    // Builds numbered PostgreSQL parameters starting at first: places(1, 3) gives "$1, $2, $3".
    for (int i = 0; i < count; ++i)
        list << "$" + QByteArray::number(first + i);
    return list.join(", ");
}

// RecordId comes first because the trail copy hands column 0 to fieldText as the record id named
// in its message.
const QStringList trailColumns = {QStringLiteral("RecordId"),   QStringLiteral("Bed"),
                                  QStringLiteral("ColumnName"), QStringLiteral("OldText"),
                                  QStringLiteral("NewText"),    QStringLiteral("Operator"),
                                  QStringLiteral("ChangedAt")};

// A field's text for the server, which cannot hold the NUL character: refused rather than cut
// short there.
QByteArray fieldText(QByteArrayView utf8, qint64 recordId, const QString &column)
{
    // The check runs on the raw UTF-8 bytes. The message names the record id and the column, so
    // the value can be corrected on the desktop first.
    if (utf8.indexOf('\0') >= 0)
        throw Error(tr("本机资料中编号为 %1 的病历的“%2”含有空字符（NUL），服务器不能保存这样的文字；"
                       "请先在本机改正这一栏后再导入。")
                        .arg(recordId)
                        .arg(column));
    return pg::textValue(utf8);
}

// The rows of the file's course record (notes, condition changes, print marks).
qint64 courseRows(sqlite3 *db)
{
    qint64 rows = 0;
    // A table the file lacks adds nothing, so an older file counts zero course rows.
    for (const char *table : {"CourseNotes", "ConditionChanges", "CoursePrintMarks"}) {
        if (!hasTable(db, table))
            continue;
        storedb::Statement count(db, QByteArray("SELECT count(*) FROM ") + table);
        count.next();
        rows += count.int64(0);
    }
    return rows;
}

qint64 serverCount(PGconn *connection, const char *table)
{
    // The table text goes into the SQL as given, so callers pass it already quoted and may append
    // a WHERE clause.
    const pg::Result count = pg::exec(connection, QByteArray("SELECT count(*) FROM ") + table);
    return pg::int64(count.get(), 0, 0);
}

Counts copyAll(PGconn *connection, sqlite3 *db)
{
    Counts counts;
    const StoreColumns layout = storeColumnList();

    // The archive flags first: an archived record may share its bed with one still open.
    QHash<qint64, QPair<QString, QString>> archive;
    // Without an archive table the map stays empty, and every record arrives open.
    if (hasTable(db, "PatientsArchive")) {
        storedb::Statement flags(db, "SELECT RecordId, ArchivedAt, Operator FROM PatientsArchive");
        while (flags.next())
            archive.insert(flags.int64(0), {flags.text(1), flags.text(2)});
    }

    // The parameters are $1 for the record id, $2 and $3 for the archive time and operator, then
    // one per layout column. For example, 40 columns use $1 to $43.
    pg::prepareAgain(connection, "import_record",
                     "INSERT INTO \"PatientsData\" (\"RecordId\", \"ArchivedAt\", \"ArchivedBy\", " +
                         sqliteColumns(layout.names) + ") VALUES (" +
                         places(1, int(layout.names.size()) + 3) + ")");
    // The file's rowid becomes the ward's RecordId, and ascending order makes the records arrive
    // in id order.
    storedb::Statement records(db, "SELECT rowid, " + sqliteColumns(layout.names) +
                                       " FROM PatientsData ORDER BY rowid");
    const int count = int(layout.names.size());
    qint64 total = 0;
    {
        // This count is read separately only to give the progress reports their total.
        storedb::Statement counted(db, "SELECT count(*) FROM PatientsData");
        counted.next();
        total = counted.int64(0);
    }
    progress::report(0, total, progress::Unit::Records);
    while (records.next()) {
        const qint64 id = records.int64(0);
        std::vector<QByteArray> values;
        values.reserve(size_t(count) + 3);
        values.push_back(QByteArray::number(id));
        const auto flag = archive.constFind(id);
        // A record with no archive mark gets NULL for both archive fields, which leaves it open on
        // the server.
        values.push_back(flag == archive.cend() ? QByteArray() : pg::textValue(flag->first));
        values.push_back(flag == archive.cend() ? QByteArray() : pg::textValue(flag->second));
        // Statement column c holds layout column c-1, because column 0 is the rowid. A NULL stays
        // NULL.
        for (int c = 1; c <= count; ++c)
            values.push_back(records.isNull(c) ? QByteArray()
                                               : fieldText(records.utf8(c), id, layout.names.at(c - 1)));
        try {
            pg::execPrepared(connection, "import_record", values);
        } catch (const pg::ServerError &error) {
            // 23505 is PostgreSQL's unique violation, reported here as a second open record on one
            // bed. The bed is read from the first list column, shifted by one for the rowid. Any
            // other server error propagates unchanged.
            if (error.sqlState() == "23505")
                throw Error(tr("本机资料中床号“%1”有不止一份未归档的病历，请先处理后再导入")
                                .arg(records.text(1 + layout.names.indexOf(layout.listNames.front()))));
            throw;
        }
        ++counts.records;
        progress::report(counts.records, total, progress::Unit::Records);
        // Archived records are counted only after their insert succeeded, so the total matches the
        // server's rows with ArchivedAt set.
        if (flag != archive.cend())
            ++counts.archived;
    }

    // A file without a trail table copies no trail, and counts.trail stays 0.
    if (hasTable(db, "PatientsHistory")) {
        pg::prepareAgain(connection, "import_trail",
                         "INSERT INTO \"PatientsHistory\" (" + sqliteColumns(trailColumns) + ") VALUES (" +
                             places(1, int(trailColumns.size())) + ")");
        // Reading by rowid hands the trail to the server in the order the file wrote it.
        storedb::Statement trail(db, "SELECT " + sqliteColumns(trailColumns) +
                                         " FROM PatientsHistory ORDER BY rowid");
        while (trail.next()) {
            std::vector<QByteArray> values;
            for (int c = 0; c < int(trailColumns.size()); ++c)
                values.push_back(trail.isNull(c)
                                     ? QByteArray()
                                     : fieldText(trail.utf8(c), trail.int64(0), trailColumns.at(c)));
            pg::execPrepared(connection, "import_trail", values);
            ++counts.trail;
        }
    }
    return counts;
}

// The file's value of a column as a parameter: NULL for NULL, or the empty text where the
// server keeps no NULL.
QByteArray valueOf(const storedb::Statement &row, int column, bool nullable)
{
    if (row.isNull(column))
        return nullable ? QByteArray() : pg::textValue(QString());
    // The record id in the message is always read from column 1, so every query passed here puts
    // RecordId in that position.
    return fieldText(row.utf8(column), row.int64(1), QStringLiteral("病程记录"));
}

void copyCourse(PGconn *connection, sqlite3 *db, Counts &counts)
{
    if (hasTable(db, "CourseNotes")) {
        // Note ids are inserted explicitly so that notes keep their ids, which print marks and
        // trail column names refer to.
        pg::prepareAgain(
            connection, "import_note",
            "INSERT INTO \"CourseNotes\" (\"Id\", \"RecordId\", \"Kind\", \"RecordedAt\", \"Title\", "
            "\"Body\", \"Writer\", \"SignedBy\", \"SignedAt\", \"CountersignedBy\", \"CountersignedAt\", "
            "\"ChangedAfterSigning\", \"Version\") VALUES (" +
                places(1, 13) + ")");
        storedb::Statement notes(db,
                                 "SELECT Id, RecordId, Kind, RecordedAt, Title, Body, Writer, SignedBy, "
                                 "SignedAt, CountersignedBy, CountersignedAt, ChangedAfterSigning, Version "
                                 "FROM CourseNotes ORDER BY Id");
        while (notes.next()) {
            std::vector<QByteArray> values = {QByteArray::number(notes.int64(0)),
                                              QByteArray::number(notes.int64(1))};
            // Columns 2 to 6 (kind, time, title, body, writer) turn NULL into empty text. Columns
            // 7 to 10, the signers and their times, stay NULL, so an unsigned note arrives
            // unsigned.
            for (int c = 2; c <= 10; ++c)
                values.push_back(valueOf(notes, c, c >= 7));
            // The file stores the flag as an integer, and any nonzero value becomes true.
            values.push_back(notes.int64(11) != 0 ? "true" : "false");
            values.push_back(QByteArray::number(notes.int64(12)));
            pg::execPrepared(connection, "import_note", values);
            ++counts.notes;
        }
    }
    if (hasTable(db, "ConditionChanges")) {
        pg::prepareAgain(
            connection, "import_condition",
            "INSERT INTO \"ConditionChanges\" (\"RecordId\", \"Level\", \"ChangedAt\", \"Operator\") "
            "VALUES ($1, $2, $3, $4)");
        // RecordId is selected twice so that column 1 holds the id that valueOf reports, while the
        // copied values start at column 2.
        storedb::Statement changes(db, "SELECT RecordId, RecordId, Level, ChangedAt, Operator FROM "
                                       "ConditionChanges ORDER BY Id");
        while (changes.next()) {
            pg::execPrepared(connection, "import_condition",
                             {QByteArray::number(changes.int64(0)), valueOf(changes, 2, false),
                              valueOf(changes, 3, false), valueOf(changes, 4, false)});
            ++counts.conditionChanges;
        }
    }
    if (hasTable(db, "CoursePrintMarks")) {
        pg::prepareAgain(connection, "import_mark",
                         "INSERT INTO \"CoursePrintMarks\" (\"RecordId\", \"NoteId\", \"Page\", \"YMm\") "
                         "VALUES ($1, $2, $3, $4)");
        storedb::Statement marks(
            db, "SELECT RecordId, NoteId, Page, YMm FROM CoursePrintMarks ORDER BY RecordId");
        while (marks.next()) {
            pg::execPrepared(connection, "import_mark",
                             {QByteArray::number(marks.int64(0)), QByteArray::number(marks.int64(1)),
                              QByteArray::number(marks.int64(2)),
                              QByteArray::number(sqlite3_column_double(marks.handle(), 3), 'g', 17)});
            ++counts.printMarks;
        }
    }
}

} // namespace

bool keepsCourse(PGconn *connection)
{
    const pg::Result present =
        pg::exec(connection, "SELECT to_regclass('public.\"CourseNotes\"') IS NOT NULL");
    // Same to_regclass test as for pictures: "t" only when CourseNotes exists.
    return pg::text(present.get(), 0, 0) == QLatin1String("t");
}

void courseTriggers(PGconn *connection, bool on)
{
    const QByteArray action = on ? "ENABLE" : "DISABLE";
    for (const char *table : {"CourseNotes", "ConditionChanges", "CoursePrintMarks"})
        pg::exec(connection, "ALTER TABLE \"" + QByteArray(table) + "\" " + action + " TRIGGER USER");
}

Counts copyDatabase(PGconn *connection, sqlite3 *db)
{
    // The records arrive with their own trail: the trigger would add a second one.
    pg::exec(connection, "ALTER TABLE \"PatientsData\" DISABLE TRIGGER \"PatientsTrail\"");
    // If copyAll throws, the trigger stays off only until the caller's transaction rolls back,
    // because PostgreSQL rolls back ALTER TABLE too.
    Counts counts = copyAll(connection, db);
    pg::exec(connection, "ALTER TABLE \"PatientsData\" ENABLE TRIGGER \"PatientsTrail\"");
    // Run after the copy so that the next new record gets an id above the highest one copied.
    continueRecordIds(connection);
    // Counted first so that a ward without course tables refuses only a file that actually holds
    // course rows.
    const qint64 courseRowCount = courseRows(db);
    if (!keepsCourse(connection)) {
        if (courseRowCount)
            throw Error(
                tr("病区服务器尚未建立病程记录的表，本机资料中的 %1 条病程记录、病情或续打记录无法导入；"
                   "请先用 quillcase-ward init 更新病区数据库")
                    .arg(courseRowCount));
        return counts;
    }
    // The notes arrive signed as they were, and their trail came with the records', so the rules
    // and trail triggers must not act on these inserts.
    courseTriggers(connection, false);
    copyCourse(connection, db, counts);
    courseTriggers(connection, true);
    // Moved only after the notes are in, since the highest copied note id decides the next one.
    continueNoteIds(connection);
    return counts;
}

void continueNoteIds(PGconn *connection)
{
    // greatest skips NULLs. For example, with a highest note id of 12, a trail naming note #20 and
    // the sequence at 5, setval sets 20 and the next note gets 21. pg_sequence_last_value is NULL
    // for a sequence never used, and 1 is the floor when no table holds ids either.
    pg::exec(connection,
             "SELECT setval(s, greatest((SELECT max(\"Id\") FROM \"CourseNotes\"), (SELECT "
             "max(substring(\"ColumnName\" FROM '^病程记录#([0-9]+)\\.')::bigint) FROM \"PatientsHistory\" "
             "WHERE \"ColumnName\" LIKE '病程记录#%'), pg_sequence_last_value(s), 1)) FROM (SELECT "
             "pg_get_serial_sequence('\"CourseNotes\"', 'Id')::regclass AS s) AS sequence");
}

void continueRecordIds(PGconn *connection)
{
    // Keeping the sequence's own last value in greatest means an id handed out before, even to a
    // record since removed, is never given again.
    pg::exec(connection,
             "SELECT setval(s, greatest((SELECT max(\"RecordId\") FROM \"PatientsData\"), "
             "pg_sequence_last_value(s), 1)) FROM (SELECT "
             "pg_get_serial_sequence('\"PatientsData\"', 'RecordId')::regclass AS s) AS sequence");
}

Counts importFile(PGconn *connection, const QString &databasePath)
{
    try {
        // The schema is checked before the file is opened, so a refused ward leaves the file
        // untouched.
        serversetup::checkSchema(connection);
        FileDatabase file(databasePath);
        // From BEGIN on, every step, including the trigger switches, either commits or rolls back
        // together.
        pg::exec(connection, "BEGIN");
        try {
            // Other desktops cannot write records or trail rows until COMMIT or ROLLBACK, so the
            // emptiness checked next holds throughout.
            pg::exec(connection, "LOCK TABLE \"PatientsData\", \"PatientsHistory\" IN EXCLUSIVE MODE");
            if (const qint64 present = serverCount(connection, "\"PatientsData\""))
                throw Error(tr("病区服务器上已有 %1 份病历，只能导入到没有病历的病区数据库").arg(present));
            // The trail is counted before copying so that the check below compares only the rows
            // this import adds.
            const qint64 trailBefore = serverCount(connection, "\"PatientsHistory\"");
            pictureimport::checkEmpty(connection);
            Counts counts = copyDatabase(connection, file.db);
            // The course tables are compared only when the ward keeps them; otherwise copyDatabase
            // has already refused any course rows.
            if (serverCount(connection, "\"PatientsData\"") != counts.records ||
                serverCount(connection, "\"PatientsData\" WHERE \"ArchivedAt\" IS NOT NULL") !=
                    counts.archived ||
                serverCount(connection, "\"PatientsHistory\"") != trailBefore + counts.trail ||
                (keepsCourse(connection) &&
                 (serverCount(connection, "\"CourseNotes\"") != counts.notes ||
                  serverCount(connection, "\"ConditionChanges\"") != counts.conditionChanges ||
                  serverCount(connection, "\"CoursePrintMarks\"") != counts.printMarks)))
                throw Error(tr("服务器上的记录数与本机资料不符"));
            const pictureimport::Counts pictures = pictureimport::copyFolders(
                connection, QFileInfo(databasePath).absolutePath() + QStringLiteral("/images"));
            pictureimport::checkCounts(connection, pictures);
            counts.pictureFolders = pictures.folders;
            counts.pictures = pictures.files;
            pg::exec(connection, "COMMIT");
            return counts;
        } catch (...) {
            try {
                // Any exception, not only an Error, rolls the transaction back before the original
                // is rethrown.
                pg::exec(connection, "ROLLBACK");
            } catch (const Error &) {
                // The connection is gone: the server has rolled back by itself.
            }
            throw;
        }
    } catch (const Error &error) {
        // The message gains the file's path and keeps the original details.
        throw Error(tr("无法把“%1”导入病区服务器：%2").arg(databasePath, error.message()), error.details());
    }
}

} // namespace wardimport
