#define SQLITE_HAS_CODEC 1
// The patient store's members the record-quality checks read beside the notes.
#include "store/file/PatientStore.h"

#include "store/file/SqlCipher.h"
#include "text/Error.h"

#include <sqlcipher/sqlite3.h>

#include <limits>

namespace {

QString readError(const QString &path, const Error &error)
{
    return QString::fromUtf8("读取病历资料库“%1”时出错：%2").arg(path, error.message());
}

} // namespace

std::vector<qint64> PatientStore::openRecordIds()
{
    sqlite3 *db = connection();
    try {
        // The open records are few among many archived, and the records' rows are long, so the
        // records are never walked: the archive marks are read in id order, and only the id ranges
        // between them (and before the first and after the last) are looked up among the records,
        // by their row ids. Row ids may be anything, negative or with wide gaps.
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        storedb::Statement marks(db, "SELECT RecordId FROM PatientsArchive ORDER BY RecordId");
        storedb::Statement range(db, "SELECT rowid FROM PatientsData WHERE rowid >= ?1 AND rowid <= ?2");
        std::vector<qint64> ids;
        const auto between = [&](qint64 from, qint64 to) {
            range.reset();
            range.bindInt64(1, from);
            range.bindInt64(2, to);
            while (range.next())
                ids.push_back(range.int64(0));
        };
        qint64 from = lowest;
        bool more = true; // whether ids above the last archived one remain to be looked at
        while (marks.next()) {
            const qint64 archived = marks.int64(0);
            if (more && archived > from)
                between(from, archived - 1);
            more = archived < highest;
            if (more)
                from = archived + 1;
        }
        if (more)
            between(from, highest);
        return ids;
    } catch (const Error &error) {
        throw Error(readError(m_path, error));
    }
}

QString PatientStore::courseMark(qint64 recordId)
{
    sqlite3 *db = connection();
    try {
        // Every change of a note raises its version; a deleted note lowers the count, a new one
        // the highest id. Both counts come from the record's indexes.
        storedb::Statement mark(
            db,
            "SELECT (SELECT count(*) || '/' || coalesce(max(Id), 0) || '/' || coalesce(sum(Version), 0) "
            "FROM CourseNotes WHERE RecordId = ?1) || '|' || (SELECT count(*) || '/' || coalesce(max(Id), 0) "
            "FROM ConditionChanges WHERE RecordId = ?1)");
        mark.bindInt64(1, recordId);
        return mark.next() ? mark.text(0) : QString();
    } catch (const Error &error) {
        throw Error(readError(m_path, error));
    }
}

QString PatientStore::recordMark(qint64 recordId)
{
    sqlite3 *db = connection();
    try {
        // Every change of a record (its values, notes, condition levels, archive mark) adds trail
        // rows in its own transaction, and trail rows are never changed or removed: the newest
        // trail row of the record, found through the trail's index, moves with every change.
        storedb::Statement newest(
            db, "SELECT rowid FROM PatientsHistory WHERE RecordId = ?1 ORDER BY rowid DESC LIMIT 1");
        newest.bindInt64(1, recordId);
        return QString::number(newest.next() ? newest.int64(0) : 0);
    } catch (const Error &error) {
        throw Error(readError(m_path, error));
    }
}

QString PatientStore::changeMark()
{
    sqlite3 *db = connection();
    try {
        // The rows this connection changed, and the engine's count of what other connections
        // committed since it opened the file.
        storedb::Statement version(db, "PRAGMA data_version");
        const qint64 others = version.next() ? version.int64(0) : 0;
        return QStringLiteral("%1/%2").arg(sqlite3_total_changes(db)).arg(others);
    } catch (const Error &error) {
        throw Error(readError(m_path, error));
    }
}
