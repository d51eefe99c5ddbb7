#define SQLITE_HAS_CODEC 1
// The patient store's members the record-quality checks read beside the notes.
#include "store/file/PatientStore.h"

#include "store/file/SqlCipher.h"
#include "text/Error.h"

#include <sqlcipher/sqlite3.h>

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
        throw Error(QString::fromUtf8("读取病历资料库“%1”时出错：%2").arg(m_path, error.message()));
    }
}
