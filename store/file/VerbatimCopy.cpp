/*
 * Copies another store's content into the store's connection inside one write transaction, using
 * six prepared INSERT statements, one per kind of row. The constructor begins the transaction and
 * prepares the statements. Each of record, archiveMark, trailRow, note, conditionChange and
 * printMark resets its statement, binds one row and steps it once. commit finalises the
 * statements, sets the note counter and commits, so no row method may be called after it. A copy
 * destroyed before commit succeeds rolls everything back.
 */
#include "store/file/VerbatimCopy.h"

#include "store/ColumnTable.h"
#include "store/file/FileSchema.h"
#include "store/file/PatientStore.h"
#include "store/file/SqlCipher.h"
#include "text/Clock.h"

#include <sqlcipher/sqlite3.h>

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// The row id goes to ?1 and each column, quoted, to the next place in columns::all() order; with
// columns A and B this gives INSERT INTO PatientsData (rowid, "A", "B") VALUES (?1, ?2, ?3).
QByteArray insertRecordSql()
{
    QByteArrayList names{"rowid"}, places{"?1"};
    for (const Column &column : columns::all()) {
        names << QByteArray("\"") + column.name + "\"";
        places << "?" + QByteArray::number(places.size() + 1);
    }
    return "INSERT INTO PatientsData (" + names.join(", ") + ") VALUES (" + places.join(", ") + ")";
}

} // namespace

struct VerbatimCopy::Statements
{
    // Each statement is prepared once here and reused for every row of its kind; a failure to
    // prepare throws out of this constructor.
    explicit Statements(sqlite3 *db)
        : record(db, insertRecordSql()), archive(db, storetrail::insertArchiveSql),
          trail(db, storetrail::insertTrailSql),
          note(
              db,
              "INSERT INTO CourseNotes (Id, RecordId, Kind, RecordedAt, Title, Body, Writer, SignedBy, "
              "SignedAt, CountersignedBy, CountersignedAt, ChangedAfterSigning, Version) VALUES (?1, ?2, ?3, "
              "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"),
          condition(
              db,
              "INSERT INTO ConditionChanges (RecordId, Level, ChangedAt, Operator) VALUES (?1, ?2, ?3, ?4)"),
          mark(
              db,
              "INSERT OR REPLACE INTO CoursePrintMarks (RecordId, NoteId, Page, YMm) VALUES (?1, ?2, ?3, ?4)")
    {}
    storedb::Statement record;
    storedb::Statement archive;
    storedb::Statement trail;
    storedb::Statement note;
    storedb::Statement condition;
    storedb::Statement mark;
};

VerbatimCopy::VerbatimCopy(PatientStore &store) : m_store(store)
{
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer fails here rather than
    // partway through the copy.
    sqlite3 *db = store.connectionForCopy();
    storedb::exec(db, "BEGIN IMMEDIATE");
    m_open = true;
    try {
        m_statements = std::make_unique<Statements>(db);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_open = false;
        throw;
    }
}

VerbatimCopy::~VerbatimCopy()
{
    // The statements are finalised before the rollback so that no statement of the copy is still
    // open on the connection when it runs; the rollback's result is ignored so the destructor
    // cannot throw.
    m_statements.reset();
    if (m_open)
        sqlite3_exec(m_store.connectionForCopy(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void VerbatimCopy::record(qint64 rowId, const QStringList &values)
{
    const int count = int(columns::all().size());
    // The values must match the column table one for one, because value i is bound to place i + 2
    // and the rest would be misplaced.
    if (values.size() != count)
        throw Error(tr("记录 %1 有 %2 个字段，应为 %3 个").arg(rowId).arg(values.size()).arg(count));
    storedb::Statement &insert = m_statements->record;
    insert.reset();
    insert.bindInt64(1, rowId);
    for (int i = 0; i < count; ++i)
        if (!values[i].isNull()) // unbound parameters are NULL
            insert.bindText(i + 2, values[i]);
    // Inserting a row id the table already holds fails, and next() throws.
    insert.next();
}

void VerbatimCopy::archiveMark(qint64 rowId, const QString &archivedAt, const QString &operatorName)
{
    storedb::Statement &insert = m_statements->archive;
    insert.reset();
    // Binding is left to the helper the store uses for the same table, so both write the same
    // columns.
    storetrail::bindArchiveMark(insert, rowId, archivedAt, operatorName);
    insert.next();
}

void VerbatimCopy::trailRow(const TrailEntry &entry)
{
    storedb::Statement &insert = m_statements->trail;
    insert.reset();
    storetrail::bindTrailRow(insert, entry);
    insert.next();
}

namespace {

// A time as the file keeps it; NULL stays NULL.
void bindTime(storedb::Statement &statement, int place, const QDateTime &moment)
{
    // An invalid time leaves the place unbound; bindText would store a null QString as empty text
    // instead.
    if (moment.isValid())
        statement.bindText(place, text::isoDateTimeText(moment));
}

void bindOptional(storedb::Statement &statement, int place, const QString &value)
{
    if (!value.isEmpty())
        statement.bindText(place, value);
}

} // namespace

// The note keeps its own id, so trail rows that name it still point at it.
void VerbatimCopy::note(const course::CourseNote &note)
{
    storedb::Statement &insert = m_statements->note;
    insert.reset();
    insert.bindInt64(1, note.id);
    insert.bindInt64(2, note.recordId);
    insert.bindText(3, note.kind);
    bindTime(insert, 4, note.recordedAt);
    insert.bindText(5, note.title);
    insert.bindText(6, note.body);
    insert.bindText(7, note.writer);
    bindOptional(insert, 8, note.signedBy);
    bindTime(insert, 9, note.signedAt);
    bindOptional(insert, 10, note.countersignedBy);
    bindTime(insert, 11, note.countersignedAt);
    insert.bindInt64(12, note.changedAfterSigning ? 1 : 0);
    insert.bindInt64(13, note.version);
    insert.next();
}

void VerbatimCopy::conditionChange(const course::ConditionChange &change)
{
    storedb::Statement &insert = m_statements->condition;
    insert.reset();
    insert.bindInt64(1, change.recordId);
    insert.bindText(2, change.level);
    bindTime(insert, 3, change.at);
    insert.bindText(4, change.operatorName);
    insert.next();
}

void VerbatimCopy::printMark(qint64 recordId, const course::PrintMark &mark)
{
    // A mark that is not valid writes nothing.
    if (!mark.valid)
        return;
    storedb::Statement &insert = m_statements->mark;
    insert.reset();
    insert.bindInt64(1, recordId);
    insert.bindInt64(2, mark.noteId);
    insert.bindInt64(3, mark.page);
    // Bound through the raw handle because Statement offers no binder for a floating-point value.
    sqlite3_bind_double(insert.handle(), 4, mark.yMm);
    insert.next();
}

void VerbatimCopy::commit()
{
    m_statements.reset();
    sqlite3 *db = m_store.connectionForCopy();
    // The counter is set to the larger of the highest note id and the highest note id named by a
    // trail column; for notes up to 12 and a trail naming note 15 it becomes 15, so the next note
    // gets 16. The id is read from the column name between the five-character prefix and the first
    // dot.
    storedb::exec(db, "DELETE FROM sqlite_sequence WHERE name = 'CourseNotes'");
    storedb::exec(db,
                  "INSERT INTO sqlite_sequence (name, seq) SELECT 'CourseNotes', max("
                  "coalesce((SELECT max(Id) FROM CourseNotes), 0), "
                  "coalesce((SELECT max(CAST(substr(ColumnName, 6, instr(ColumnName, '.') - 6) AS INTEGER)) "
                  "FROM PatientsHistory WHERE ColumnName LIKE '病程记录#%.%'), 0))");
    // If this or an earlier step throws, m_open stays true and the destructor rolls back.
    storedb::exec(m_store.connectionForCopy(), "COMMIT");
    m_open = false;
}
