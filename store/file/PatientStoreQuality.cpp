#define SQLITE_HAS_CODEC 1
// The patient store's members the record-quality checks read beside the notes.
#include "store/file/PatientStore.h"

#include "store/file/SqlCipher.h"
#include "text/Error.h"

#include <sqlcipher/sqlite3.h>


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
        // The triggers keep the open records' ids apart, however many archived ones there are.
        storedb::Statement open(db, "SELECT RecordId FROM PatientsOpen");
        std::vector<qint64> ids;
        while (open.next())
            ids.push_back(open.int64(0));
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
