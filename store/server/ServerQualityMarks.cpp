// The ward server's mark of a record for the record-quality checks.
#include "store/server/ServerStore.h"

#include "store/server/PgConnection.h"

QString ServerStore::recordMark(qint64 recordId)
{
    try {
        // Every change of a record's values, notes or condition levels adds trail rows, written by
        // the server's triggers in the change's own transaction, and trail rows are never changed or
        // removed: their count, unlike the newest row's id, also moves when an older transaction
        // commits after a newer one. The archive mark is no trail row but raises the record's version.
        const pg::Result count = pg::exec(
            connection(),
            "SELECT (SELECT count(*) FROM \"PatientsHistory\" WHERE \"RecordId\" = $1) || '/' || "
            "coalesce((SELECT \"Version\" FROM \"PatientsData\" WHERE \"RecordId\" = $1), 0)",
            {QByteArray::number(recordId)});
        return pg::text(count.get(), 0, 0);
    } catch (const Error &error) {
        throw Error(QString::fromUtf8("读取病区服务器“%1”上的病历时出错：%2").arg(description(), error.message()),
                    error.details());
    }
}
