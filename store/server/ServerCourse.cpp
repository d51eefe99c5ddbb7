// The ward server's side of the course record: the notes, the condition levels and the print
// marks. The server's rules and triggers make the writer, the signers and their times its own,
// refuse what the course rules refuse whatever program writes, write the trail and announce
// each change; this side asks the same rules first so that a refusal reads as on the desktop.
#include "store/server/ServerStore.h"

#include "store/CourseRules.h"
#include "store/server/CourseSchema.h"
#include "store/server/ServerNoteRows.h"
#include "store/server/ServerSchema.h"
#include "text/Clock.h"
#include "text/Error.h"

#include <libpq-fe.h>

using servernotes::noteColumnCount;
using servernotes::noteFrom;
using servernotes::timeOf;

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// A refusal by the course rules or by the version check: its text reaches the doctor as it is,
// while a failure of the server is told together with the server it happened on.
class Refused : public Error
{
public:
    using Error::Error;
};

constexpr const char *undefinedTable = "42P01";
constexpr const char *missingRecord = "23503";

template <typename Work> auto inTransaction(PGconn *db, Work work)
{
    pg::exec(db, "BEGIN");
    try {
        auto result = work();
        pg::exec(db, "COMMIT");
        return result;
    } catch (...) {
        try {
            pg::exec(db, "ROLLBACK");
        } catch (const Error &) {
            // The connection is gone: the server has rolled the transaction back itself.
        }
        throw;
    }
}

QByteArray timeText(const QDateTime &moment)
{
    return pg::textValue(moment.isValid() ? text::isoDateTimeText(moment) : QString());
}

QByteArray id(qint64 value)
{
    return QByteArray::number(value);
}

// A note as stored, locked until the transaction ends, with what the rules need besides: whether
// its record is archived, the signed-in role, and the titles of that role and of the writer.
struct LockedNote
{
    course::CourseNote note;
    bool archived = false;
    QString role;
    QString roleTitle;
    QString writerTitle;
};

LockedNote lockNote(PGconn *db, qint64 noteId)
{
    const pg::Result found = pg::exec(
        db,
        "SELECT " + servernotes::noteColumns() +
            ", d.\"ArchivedAt\" IS NOT NULL, session_user, coalesce((SELECT \"Title\" FROM "
            "\"QuillcaseDoctors\" WHERE \"Role\" = session_user), ''), coalesce((SELECT \"Title\" FROM "
            "\"QuillcaseDoctors\" WHERE \"Role\" = n.\"Writer\"), '') FROM \"CourseNotes\" n JOIN "
            "\"PatientsData\" "
            "d USING (\"RecordId\") WHERE n.\"Id\" = $1 FOR UPDATE OF n",
        {id(noteId)});
    if (pg::rows(found.get()) != 1)
        throw Refused(tr("这份病程记录（编号 %1）已不存在，可能已被删除。").arg(noteId));
    LockedNote locked;
    locked.note = noteFrom(found.get(), 0);
    locked.archived = pg::text(found.get(), 0, noteColumnCount) == QLatin1String("t");
    locked.role = pg::text(found.get(), 0, noteColumnCount + 1);
    locked.roleTitle = pg::text(found.get(), 0, noteColumnCount + 2);
    locked.writerTitle = pg::text(found.get(), 0, noteColumnCount + 3);
    return locked;
}

// Refuses a change over a version other than the stored one, naming who stored the note last
// and when, as the trail has it.
void checkVersion(PGconn *db, const course::CourseNote &stored, qint64 version)
{
    if (stored.version == version)
        return;
    const pg::Result last = pg::exec(
        db,
        "SELECT \"Operator\", \"ChangedAt\" FROM \"PatientsHistory\" WHERE \"RecordId\" = $1 AND "
        "\"ColumnName\" LIKE $2 ORDER BY \"HistoryId\" DESC LIMIT 1",
        {id(stored.recordId), pg::textValue(course::noteTrailColumn(stored.id, QStringLiteral("%")))});
    QString who = tr("他人");
    QString when = tr("此前");
    if (pg::rows(last.get()) == 1) {
        who = pg::text(last.get(), 0, 0);
        when = text::dateTimeText(timeOf(pg::text(last.get(), 0, 1)));
    }
    throw Refused(tr("该病程记录已被%1于%2修改并保存，本次修改未保存。").arg(who, when));
}

void refuseIf(const QString &refusal)
{
    if (!refusal.isEmpty())
        throw Refused(refusal);
}

bool sameText(const course::CourseNote &a, const course::CourseNote &b)
{
    return a.kind == b.kind && a.recordedAt == b.recordedAt && a.title == b.title && a.body == b.body;
}

} // namespace

// Runs one change of the course record, telling a refusal as it is and any other failure with
// the server's name; a ward set up before the course record was kept is told how to gain it.
template <typename Work> auto ServerStore::courseChange(const char *what, Work work)
{
    try {
        return work();
    } catch (const Refused &) {
        throw;
    } catch (const pg::ServerError &error) {
        if (error.sqlState() == undefinedTable)
            throw Error(
                tr("病区服务器“%1”尚未建立病程记录的表，请病区管理员用 quillcase-ward init 更新病区数据库")
                    .arg(m_description));
        if (error.sqlState() == serverschema::archivedState)
            throw Error(course::editRefusal({}, QString(), true));
        if (error.sqlState() == serverschema::courseRuleState)
            throw Error(error.message(), error.details());
        throw Error(tr("%1到病区服务器“%2”时出错：%3").arg(tr(what), m_description, error.message()),
                    error.details());
    }
}

std::vector<course::CourseNote> ServerStore::loadNotes(qint64 recordId)
{
    try {
        const pg::Result rows = pg::exec(connection(),
                                         "SELECT " + servernotes::noteColumns() +
                                             " FROM \"CourseNotes\" n WHERE n.\"RecordId\" = $1 "
                                             "ORDER BY n.\"RecordedAt\", n.\"Id\"",
                                         {id(recordId)});
        std::vector<course::CourseNote> notes;
        const int count = pg::rows(rows.get());
        notes.reserve(size_t(count));
        for (int r = 0; r < count; ++r)
            notes.push_back(noteFrom(rows.get(), r));
        return notes;
    } catch (const pg::ServerError &error) {
        if (error.sqlState() == undefinedTable) // a ward set up before it kept notes has none
            return {};
        throw Error(tr("读取病区服务器“%1”上的病程记录时出错：%2").arg(m_description, error.message()),
                    error.details());
    }
}

course::CourseNote ServerStore::saveNote(const course::CourseNote &note)
{
    if (!course::storedKinds().contains(note.kind))
        throw Error(tr("病程记录的种类“%1”不存在").arg(note.kind));
    if (!note.recordedAt.isValid())
        throw Error(tr("病程记录的日期时间无效"));
    course::CourseNote wanted = note;
    wanted.recordedAt = course::toMinute(note.recordedAt);
    PGconn *db = connection();
    return courseChange("保存病程记录", [&] {
        if (note.id == 0) {
            try {
                const pg::Result stored =
                    pg::exec(db,
                             "INSERT INTO \"CourseNotes\" AS n (\"RecordId\", \"Kind\", \"RecordedAt\", "
                             "\"Title\", \"Body\") "
                             "VALUES ($1, $2, $3, $4, $5) RETURNING " +
                                 servernotes::noteColumns(),
                             {id(note.recordId), pg::textValue(wanted.kind), timeText(wanted.recordedAt),
                              pg::textValue(wanted.title), pg::textValue(wanted.body)});
                return noteFrom(stored.get(), 0);
            } catch (const pg::ServerError &error) {
                if (error.sqlState() == missingRecord)
                    throw Refused(tr("没有编号为 %1 的记录").arg(note.recordId));
                throw;
            }
        }
        return inTransaction(db, [&] {
            const LockedNote locked = lockNote(db, note.id);
            checkVersion(db, locked.note, note.version);
            refuseIf(course::editRefusal(locked.note, locked.role, locked.archived));
            if (sameText(locked.note, wanted)) // nothing the writer edits differs: no new version
                return locked.note;
            const pg::Result stored =
                pg::exec(db,
                         "UPDATE \"CourseNotes\" AS n SET \"Kind\" = $2, \"RecordedAt\" = $3, "
                         "\"Title\" = $4, \"Body\" = $5 WHERE n.\"Id\" = $1 RETURNING " +
                             servernotes::noteColumns(),
                         {id(note.id), pg::textValue(wanted.kind), timeText(wanted.recordedAt),
                          pg::textValue(wanted.title), pg::textValue(wanted.body)});
            return noteFrom(stored.get(), 0);
        });
    });
}

course::CourseNote ServerStore::signNote(qint64 noteId, qint64 version)
{
    PGconn *db = connection();
    return courseChange("签名病程记录", [&] {
        return inTransaction(db, [&] {
            const LockedNote locked = lockNote(db, noteId);
            checkVersion(db, locked.note, version);
            refuseIf(course::signRefusal(locked.note, locked.role, locked.archived));
            // The server's rule stamps the signer and the time.
            const pg::Result stored =
                pg::exec(db,
                         "UPDATE \"CourseNotes\" AS n SET \"SignedBy\" = session_user, "
                         "\"ChangedAfterSigning\" = false WHERE n.\"Id\" = $1 RETURNING " +
                             servernotes::noteColumns(),
                         {id(noteId)});
            return noteFrom(stored.get(), 0);
        });
    });
}

course::CourseNote ServerStore::countersignNote(qint64 noteId, qint64 version)
{
    PGconn *db = connection();
    return courseChange("审签病程记录", [&] {
        return inTransaction(db, [&] {
            const LockedNote locked = lockNote(db, noteId);
            checkVersion(db, locked.note, version);
            refuseIf(course::countersignRefusal(locked.note, locked.role, locked.roleTitle,
                                                locked.writerTitle, locked.archived));
            const pg::Result stored =
                pg::exec(db,
                         "UPDATE \"CourseNotes\" AS n SET \"CountersignedBy\" = session_user "
                         "WHERE n.\"Id\" = $1 RETURNING " +
                             servernotes::noteColumns(),
                         {id(noteId)});
            return noteFrom(stored.get(), 0);
        });
    });
}

void ServerStore::deleteNote(qint64 noteId, qint64 version)
{
    PGconn *db = connection();
    courseChange("删除病程记录", [&] {
        return inTransaction(db, [&] {
            const LockedNote locked = lockNote(db, noteId);
            checkVersion(db, locked.note, version);
            refuseIf(course::deleteRefusal(locked.note, locked.role, locked.archived));
            // The server's trigger keeps the note's text in the trail.
            pg::exec(db, "DELETE FROM \"CourseNotes\" WHERE \"Id\" = $1", {id(noteId)});
            return 0;
        });
    });
}

std::vector<course::ConditionChange> ServerStore::conditionChanges(qint64 recordId)
{
    try {
        const pg::Result rows = pg::exec(connection(),
                                         "SELECT \"RecordId\", \"Level\", \"ChangedAt\", \"Operator\" FROM "
                                         "\"ConditionChanges\" WHERE \"RecordId\" = $1 ORDER BY \"Id\"",
                                         {id(recordId)});
        std::vector<course::ConditionChange> changes;
        for (int r = 0; r < pg::rows(rows.get()); ++r)
            changes.push_back({pg::int64(rows.get(), r, 0), pg::text(rows.get(), r, 1),
                               timeOf(pg::text(rows.get(), r, 2)), pg::text(rows.get(), r, 3)});
        return changes;
    } catch (const pg::ServerError &error) {
        if (error.sqlState() == undefinedTable)
            return {};
        throw Error(tr("读取病区服务器“%1”上的病情记录时出错：%2").arg(m_description, error.message()),
                    error.details());
    }
}

void ServerStore::setCondition(qint64 recordId, const QString &level)
{
    if (!course::conditionLevels().contains(level))
        throw Error(
            tr("病情“%1”不在可选的病情（%2）之中").arg(level, course::conditionLevels().join(tr("、"))));
    PGconn *db = connection();
    courseChange("保存病情", [&] {
        try {
            // The server keeps the operator and its time, and stores nothing when the level is
            // already in force.
            pg::exec(db, "INSERT INTO \"ConditionChanges\" (\"RecordId\", \"Level\") VALUES ($1, $2)",
                     {id(recordId), pg::textValue(level)});
        } catch (const pg::ServerError &error) {
            if (error.sqlState() == missingRecord)
                throw Refused(tr("没有编号为 %1 的记录").arg(recordId));
            throw;
        }
        return 0;
    });
}

course::PrintMark ServerStore::printMark(qint64 recordId)
{
    try {
        const pg::Result found =
            pg::exec(connection(),
                     "SELECT \"NoteId\", \"Page\", \"YMm\" FROM \"CoursePrintMarks\" WHERE \"RecordId\" = $1",
                     {id(recordId)});
        if (pg::rows(found.get()) != 1)
            return {};
        return {pg::int64(found.get(), 0, 0), int(pg::int64(found.get(), 0, 1)),
                pg::text(found.get(), 0, 2).toDouble(), true};
    } catch (const pg::ServerError &error) {
        if (error.sqlState() == undefinedTable)
            return {};
        throw Error(tr("读取病区服务器“%1”上的续打位置时出错：%2").arg(m_description, error.message()),
                    error.details());
    }
}

void ServerStore::setPrintMark(qint64 recordId, const course::PrintMark &mark)
{
    PGconn *db = connection();
    courseChange("保存续打位置", [&] {
        if (!mark.valid) {
            pg::exec(db, "DELETE FROM \"CoursePrintMarks\" WHERE \"RecordId\" = $1", {id(recordId)});
            return 0;
        }
        try {
            // An unchanged mark is left alone: no trail row.
            pg::exec(db,
                     "INSERT INTO \"CoursePrintMarks\" AS m (\"RecordId\", \"NoteId\", \"Page\", \"YMm\") "
                     "VALUES ($1, $2, $3, $4) ON CONFLICT (\"RecordId\") DO UPDATE SET \"NoteId\" = "
                     "EXCLUDED.\"NoteId\", \"Page\" = EXCLUDED.\"Page\", \"YMm\" = EXCLUDED.\"YMm\" WHERE "
                     "(m.\"NoteId\", m.\"Page\", m.\"YMm\") IS DISTINCT FROM (EXCLUDED.\"NoteId\", "
                     "EXCLUDED.\"Page\", EXCLUDED.\"YMm\")",
                     {id(recordId), id(mark.noteId), QByteArray::number(mark.page),
                      QByteArray::number(mark.yMm, 'g', 17)});
        } catch (const pg::ServerError &error) {
            if (error.sqlState() == missingRecord)
                throw Refused(tr("没有编号为 %1 的记录").arg(recordId));
            throw;
        }
        return 0;
    });
}
