// Records, signs and deletes the notes of a patient's course record, and keeps its condition
// levels and print marks. Each change runs in one BEGIN IMMEDIATE transaction. Inside it the code
// checks that the record exists and whether it is archived, asks the course rules for a refusal,
// then writes the table change and its trail rows, all stamped with one operator and one time.
// Notes use a Version counter that every stored change raises, so a caller holding an older
// version is refused. Refused errors reach the caller unchanged; any other Error is reworded to
// name the file.
#define SQLITE_HAS_CODEC 1
// The patient store's members over the course record: the notes, the condition levels and the
// print marks, each change in one transaction with its trail rows.
#include "store/file/PatientStore.h"

#include "store/CourseRules.h"
#include "store/file/FileSchema.h"
#include "store/file/SqlCipher.h"
#include "text/Clock.h"
#include "text/Error.h"

#include <sqlcipher/sqlite3.h>

using storedb::Statement;

namespace {

// Hands the UTF-8 text back as it is; there is no translation lookup behind it.
QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// A refusal by the course rules or by the version check: its text reaches the doctor as it is,
// while a failure of the database is told together with the file it happened in.
class Refused : public Error
{
public:
    using Error::Error;
};

// BEGIN IMMEDIATE takes the write lock at the start, so the reads done inside (version, current
// level, old texts) and the writes after them see one state with no other writer in between. The
// ROLLBACK result is ignored so that the first exception is the one rethrown.
template <typename Work> void inTransaction(sqlite3 *db, Work work)
{
    storedb::exec(db, "BEGIN IMMEDIATE");
    try {
        work();
        storedb::exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// True when PatientsArchive holds a row for the record; the first row is enough.
bool archivedIn(sqlite3 *db, qint64 rowId)
{
    Statement find(db, "SELECT 1 FROM PatientsArchive WHERE RecordId = ?1");
    find.bindInt64(1, rowId);
    return find.next();
}

// An invalid time is stored as empty text, and timeOf turns empty text back into an invalid
// QDateTime, so an unsigned note's SignedAt round-trips as invalid.
QString timeText(const QDateTime &moment)
{
    return moment.isValid() ? text::isoDateTimeText(moment) : QString();
}

QDateTime timeOf(const QString &text)
{
    return text.isEmpty() ? QDateTime() : text::fromIsoDateTimeText(text);
}

// The column order here is the index order noteFrom reads by, so the two must change together; the
// trailing space lets a WHERE clause be appended directly.
constexpr const char *selectNote =
    "SELECT Id, RecordId, Kind, RecordedAt, Title, Body, Writer, SignedBy, SignedAt, "
    "CountersignedBy, CountersignedAt, ChangedAfterSigning, Version FROM CourseNotes ";

course::CourseNote noteFrom(const Statement &row)
{
    course::CourseNote note;
    note.id = row.int64(0);
    note.recordId = row.int64(1);
    note.kind = row.text(2);
    note.recordedAt = timeOf(row.text(3));
    note.title = row.text(4);
    note.body = row.text(5);
    note.writer = row.text(6);
    note.signedBy = row.text(7);
    note.signedAt = timeOf(row.text(8));
    note.countersignedBy = row.text(9);
    note.countersignedAt = timeOf(row.text(10));
    // The flag is stored as an integer; any non-zero value reads as true.
    note.changedAfterSigning = row.int64(11) != 0;
    note.version = row.int64(12);
    return note;
}

// The fields a writer edits, by the names the trail keeps them under, with their texts.
std::vector<std::pair<QString, QString>> editedFields(const course::CourseNote &note)
{
    // saveNote compares the stored and wanted lists pair by pair by position, so both must come
    // from this function in this order. RecordedAt is compared as its text, not as a QDateTime.
    return {{QStringLiteral("Kind"), note.kind},
            {QStringLiteral("RecordedAt"), timeText(note.recordedAt)},
            {QStringLiteral("Title"), note.title},
            {QStringLiteral("Body"), note.body}};
}

} // namespace

// Throws Refused, so a missing record is told to the doctor without the file path in front.
QString PatientStore::bedOf(qint64 recordId)
{
    Statement record(connection(), "SELECT Bed FROM PatientsData WHERE rowid = ?1");
    record.bindInt64(1, recordId);
    if (!record.next())
        throw Refused(tr("没有编号为 %1 的记录").arg(recordId));
    return record.text(0);
}

course::CourseNote PatientStore::storedNote(qint64 noteId)
{
    Statement find(connection(), QByteArray(selectNote) + "WHERE Id = ?1");
    find.bindInt64(1, noteId);
    if (!find.next())
        throw Refused(tr("这份病程记录（编号 %1）已不存在，可能已被删除。").arg(noteId));
    return noteFrom(find);
}

// On a version mismatch, the message names the operator and time of the newest trail row whose
// column matches noteTrailColumn(noteId, "%") under LIKE, that is, any field of this note. When
// the trail has none, generic words stand in.
course::CourseNote PatientStore::currentNote(qint64 noteId, qint64 version)
{
    course::CourseNote note = storedNote(noteId);
    if (note.version == version)
        return note;
    // Who stored the note last, and when, as the trail has it.
    Statement last(connection(), "SELECT Operator, ChangedAt FROM PatientsHistory WHERE ColumnName LIKE ?1 "
                                 "ORDER BY rowid DESC LIMIT 1");
    last.bindText(1, course::noteTrailColumn(noteId, QStringLiteral("%")));
    QString who = tr("他人");
    QString when = tr("此前");
    if (last.next()) {
        who = last.text(0);
        when = text::dateTimeText(timeOf(last.text(1)));
    }
    throw Refused(tr("该病程记录已被%1于%2修改并保存，本次修改未保存。").arg(who, when));
}

// Notes come ordered by their RecordedAt text, and notes with equal text by Id.
std::vector<course::CourseNote> PatientStore::loadNotes(qint64 recordId)
{
    try {
        Statement rows(connection(), QByteArray(selectNote) + "WHERE RecordId = ?1 ORDER BY RecordedAt, Id");
        rows.bindInt64(1, recordId);
        std::vector<course::CourseNote> notes;
        while (rows.next())
            notes.push_back(noteFrom(rows));
        return notes;
    } catch (const Error &error) {
        throw Error(tr("读取“%1”的病程记录时出错：%2").arg(m_path, error.message()));
    }
}

course::CourseNote PatientStore::saveNote(const course::CourseNote &note)
{
    // These checks run before the try block, so their messages are not prefixed with the file
    // path.
    if (!course::storedKinds().contains(note.kind))
        throw Error(tr("病程记录的种类“%1”不存在").arg(note.kind));
    if (!note.recordedAt.isValid())
        throw Error(tr("病程记录的日期时间无效"));
    sqlite3 *db = connection();
    // Read once, before the transaction, so every row this save writes carries the same operator.
    const QString by = operatorName();
    try {
        // Zero means a new note. After the insert it holds the new row id, and the trail lambda
        // captures it by reference, so trail columns are named for the new id.
        qint64 id = note.id;
        inTransaction(db, [&] {
            // One time for all trail rows of this save.
            const QString at = text::isoDateTimeText(text::currentDateTime());
            course::CourseNote wanted = note;
            // Cutting to the minute before both storing and comparing means a difference in
            // seconds alone is never counted as a change.
            wanted.recordedAt = course::toMinute(note.recordedAt);
            // Prepared once and reset before each row.
            Statement trail(db, storetrail::insertTrailSql);
            auto writeTrail = [&](qint64 recordId, const QString &bed, const QString &field,
                                  const QString &oldText, const QString &newText) {
                trail.reset();
                storetrail::bindTrailRow(
                    trail, {recordId, bed, course::noteTrailColumn(id, field), oldText, newText, by, at});
                trail.next();
            };
            if (id == 0) {
                const QString bed = bedOf(note.recordId);
                // A new note is judged against an empty note, so only the operator and the
                // archived state can refuse it.
                const QString refusal = course::editRefusal({}, by, archivedIn(db, note.recordId));
                if (!refusal.isEmpty())
                    throw Refused(refusal);
                Statement insert(db,
                                 "INSERT INTO CourseNotes (RecordId, Kind, RecordedAt, Title, Body, Writer) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
                insert.bindInt64(1, note.recordId);
                insert.bindText(2, wanted.kind);
                insert.bindText(3, timeText(wanted.recordedAt));
                insert.bindText(4, wanted.title);
                insert.bindText(5, wanted.body);
                insert.bindText(6, by);
                insert.next();
                id = sqlite3_last_insert_rowid(db);
                // Only filled fields get a trail row, with empty old text. For example, a note
                // with a kind and body but no title gives rows for Kind, RecordedAt and Body.
                // RecordedAt is always filled, because an invalid time was refused above.
                for (const auto &[field, value] : editedFields(wanted))
                    if (!value.isEmpty())
                        writeTrail(note.recordId, bed, field, QString(), value);
                return;
            }
            // The version check runs inside the transaction, so no other writer can store between
            // it and the update.
            const course::CourseNote stored = currentNote(id, note.version);
            const QString bed = bedOf(stored.recordId);
            const QString refusal = course::editRefusal(stored, by, archivedIn(db, stored.recordId));
            if (!refusal.isEmpty())
                throw Refused(refusal);
            const auto before = editedFields(stored);
            const auto after = editedFields(wanted);
            bool changed = false;
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i].second != after[i].second) {
                    writeTrail(stored.recordId, bed, before[i].first, before[i].second, after[i].second);
                    changed = true;
                }
            if (!changed) // nothing the writer edits differs: no new version, no trail
                return;
            // Once set, the mark stays set until signing clears it. Its trail row is written only
            // when an edit to a signed note sets it for the first time.
            const bool afterSigning = stored.changedAfterSigning || stored.isSigned();
            if (afterSigning && !stored.changedAfterSigning)
                writeTrail(stored.recordId, bed, QStringLiteral("ChangedAfterSigning"),
                           QStringLiteral("False"), QStringLiteral("True"));
            Statement update(db, "UPDATE CourseNotes SET Kind = ?2, RecordedAt = ?3, Title = ?4, Body = ?5, "
                                 "ChangedAfterSigning = ?6, Version = Version + 1 WHERE Id = ?1");
            update.bindInt64(1, id);
            update.bindText(2, wanted.kind);
            update.bindText(3, timeText(wanted.recordedAt));
            update.bindText(4, wanted.title);
            update.bindText(5, wanted.body);
            update.bindInt64(6, afterSigning ? 1 : 0);
            update.next();
        });
        // Read again after the commit so the caller gets the stored version and the minute-cut
        // time.
        return storedNote(id);
    } catch (const Refused &) {
        throw;
    } catch (const Error &error) {
        throw Error(tr("保存病程记录到“%1”时出错：%2").arg(m_path, error.message()));
    }
}

course::CourseNote PatientStore::signNote(qint64 noteId, qint64 version)
{
    sqlite3 *db = connection();
    const QString by = operatorName();
    try {
        inTransaction(db, [&] {
            // The version is checked before the rules, so a stale caller gets the stale-version
            // message even if the rules would also refuse.
            const course::CourseNote stored = currentNote(noteId, version);
            const QString refusal = course::signRefusal(stored, by, archivedIn(db, stored.recordId));
            if (!refusal.isEmpty())
                throw Refused(refusal);
            const QString bed = bedOf(stored.recordId);
            const QString at = text::isoDateTimeText(text::currentDateTime());
            // Signing clears ChangedAfterSigning and raises Version like an edit does.
            Statement sign(db,
                           "UPDATE CourseNotes SET SignedBy = ?2, SignedAt = ?3, ChangedAfterSigning = 0, "
                           "Version = Version + 1 WHERE Id = ?1");
            sign.bindInt64(1, noteId);
            sign.bindText(2, by);
            sign.bindText(3, at);
            sign.next();
            Statement trail(db, storetrail::insertTrailSql);
            // Old texts are the previous signer and time, empty on a first signing; new texts are
            // this operator and time.
            const std::pair<QString, std::pair<QString, QString>> rows[] = {
                {QStringLiteral("SignedBy"), {stored.signedBy, by}},
                {QStringLiteral("SignedAt"), {timeText(stored.signedAt), at}}};
            for (const auto &[field, texts] : rows) {
                trail.reset();
                storetrail::bindTrailRow(trail, {stored.recordId, bed, course::noteTrailColumn(noteId, field),
                                                 texts.first, texts.second, by, at});
                trail.next();
            }
        });
        return storedNote(noteId);
    } catch (const Refused &) {
        throw;
    } catch (const Error &error) {
        throw Error(tr("在“%1”中签名病程记录时出错：%2").arg(m_path, error.message()));
    }
}

// Both arguments are unused; the call always refuses, outside any transaction.
course::CourseNote PatientStore::countersignNote(qint64, qint64)
{
    throw Refused(
        tr("本机病历资料库不登记医师职称，无法判断审签者的职称是否高于书写者；审签请在病区服务器上进行。"));
}

void PatientStore::deleteNote(qint64 noteId, qint64 version)
{
    sqlite3 *db = connection();
    const QString by = operatorName();
    try {
        inTransaction(db, [&] {
            const course::CourseNote stored = currentNote(noteId, version);
            const QString refusal = course::deleteRefusal(stored, by, archivedIn(db, stored.recordId));
            if (!refusal.isEmpty())
                throw Refused(refusal);
            const QString bed = bedOf(stored.recordId);
            const QString at = text::isoDateTimeText(text::currentDateTime());
            Statement remove(db, "DELETE FROM CourseNotes WHERE Id = ?1");
            remove.bindInt64(1, noteId);
            remove.next();
            // The trail keeps what the note said.
            auto fields = editedFields(stored);
            // "False" is never empty, so the Deleted row is always written, even when every edited
            // field is empty.
            fields.emplace_back(QStringLiteral("Deleted"), QStringLiteral("False"));
            Statement trail(db, storetrail::insertTrailSql);
            for (const auto &[field, value] : fields) {
                if (value.isEmpty())
                    continue;
                trail.reset();
                // Each field row keeps the note's old text with empty new text; only Deleted gets
                // "True" as its new text.
                const QString after = field == QLatin1String("Deleted") ? QStringLiteral("True") : QString();
                storetrail::bindTrailRow(trail, {stored.recordId, bed, course::noteTrailColumn(noteId, field),
                                                 value, after, by, at});
                trail.next();
            }
        });
    } catch (const Refused &) {
        throw;
    } catch (const Error &error) {
        throw Error(tr("从“%1”中删除病程记录时出错：%2").arg(m_path, error.message()));
    }
}

std::vector<course::ConditionChange> PatientStore::conditionChanges(qint64 recordId)
{
    try {
        // Ordered by Id, that is, in the order the levels were stored.
        Statement rows(connection(), "SELECT RecordId, Level, ChangedAt, Operator FROM ConditionChanges "
                                     "WHERE RecordId = ?1 ORDER BY Id");
        rows.bindInt64(1, recordId);
        std::vector<course::ConditionChange> changes;
        while (rows.next())
            changes.push_back({rows.int64(0), rows.text(1), timeOf(rows.text(2)), rows.text(3)});
        return changes;
    } catch (const Error &error) {
        throw Error(tr("读取“%1”的病情记录时出错：%2").arg(m_path, error.message()));
    }
}

void PatientStore::setCondition(qint64 recordId, const QString &level)
{
    // Checked before any database work, so this message carries no file path.
    if (!course::conditionLevels().contains(level))
        throw Error(
            tr("病情“%1”不在可选的病情（%2）之中").arg(level, course::conditionLevels().join(tr("、"))));
    sqlite3 *db = connection();
    const QString by = operatorName();
    try {
        inTransaction(db, [&] {
            // bedOf runs first, so a missing record is refused before the archived check.
            const QString bed = bedOf(recordId);
            if (archivedIn(db, recordId))
                throw Refused(course::editRefusal({}, by, true));
            // Stays empty when the record has no level yet, which becomes the old text of the
            // first trail row.
            QString current;
            {
                Statement last(
                    db, "SELECT Level FROM ConditionChanges WHERE RecordId = ?1 ORDER BY Id DESC LIMIT 1");
                last.bindInt64(1, recordId);
                if (last.next())
                    current = last.text(0);
            }
            // Setting the level already in force writes nothing, not even a trail row.
            if (current == level)
                return;
            const QString at = text::isoDateTimeText(text::currentDateTime());
            Statement insert(db, "INSERT INTO ConditionChanges (RecordId, Level, ChangedAt, Operator) "
                                 "VALUES (?1, ?2, ?3, ?4)");
            insert.bindInt64(1, recordId);
            insert.bindText(2, level);
            insert.bindText(3, at);
            insert.bindText(4, by);
            insert.next();
            insertTrailRow({recordId, bed, course::conditionTrailColumn(), current, level, by, at});
        });
    } catch (const Refused &) {
        throw;
    } catch (const Error &error) {
        throw Error(tr("在“%1”中保存病情时出错：%2").arg(m_path, error.message()));
    }
}

course::PrintMark PatientStore::printMark(qint64 recordId)
{
    try {
        Statement find(connection(), "SELECT NoteId, Page, YMm FROM CoursePrintMarks WHERE RecordId = ?1");
        find.bindInt64(1, recordId);
        // No stored mark gives a default-made PrintMark; a stored one is returned with its last
        // field set to true.
        if (!find.next())
            return {};
        // YMm is read through the raw handle as a double, since Statement is used here only for
        // integers and text.
        return {find.int64(0), int(find.int64(1)), sqlite3_column_double(find.handle(), 2), true};
    } catch (const Error &error) {
        throw Error(tr("读取“%1”的续打位置时出错：%2").arg(m_path, error.message()));
    }
}

void PatientStore::setPrintMark(qint64 recordId, const course::PrintMark &mark)
{
    sqlite3 *db = connection();
    const QString by = operatorName();
    try {
        inTransaction(db, [&] {
            const QString bed = bedOf(recordId);
            // Old and new marks are compared by their texts, which are also the trail texts, so
            // only a change that alters the text is stored.
            const QString oldText = course::printMarkText(printMark(recordId));
            const QString newText = course::printMarkText(mark);
            if (oldText == newText)
                return;
            // A valid mark is written over any earlier one for the record; an invalid mark deletes
            // the stored one.
            if (mark.valid) {
                Statement keep(db, "INSERT OR REPLACE INTO CoursePrintMarks (RecordId, NoteId, Page, YMm) "
                                   "VALUES (?1, ?2, ?3, ?4)");
                keep.bindInt64(1, recordId);
                keep.bindInt64(2, mark.noteId);
                keep.bindInt64(3, mark.page);
                sqlite3_bind_double(keep.handle(), 4, mark.yMm);
                keep.next();
            } else {
                Statement forget(db, "DELETE FROM CoursePrintMarks WHERE RecordId = ?1");
                forget.bindInt64(1, recordId);
                forget.next();
            }
            insertTrailRow({recordId, bed, course::printMarkTrailColumn(), oldText, newText, by,
                            text::isoDateTimeText(text::currentDateTime())});
        });
    } catch (const Refused &) {
        throw;
    } catch (const Error &error) {
        throw Error(tr("在“%1”中保存续打位置时出错：%2").arg(m_path, error.message()));
    }
}
