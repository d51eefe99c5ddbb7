// Keeps three things beside the records: the change trail in PatientsHistory, the archive marks in
// PatientsArchive and name/value pairs in QuillcaseSettings. prepareTrailTables must run first,
// because it makes any missing trail tables and loads the display name and account that
// operatorName and completed use to sign trail rows. writeTrail and insertTrailRow add trail rows
// inside a transaction the caller already holds. setArchived runs its own transaction, so an
// archive mark never changes without its trail row. Engine errors are rethrown with the file path
// in the message.
#define SQLITE_HAS_CODEC 1
// The patient store's members over the trail, the archive marks and the settings.
#include "store/file/PatientStore.h"

#include "store/ColumnTable.h"
#include "store/file/FileSchema.h"
#include "store/file/SqlCipher.h"
#include "text/Clock.h"
#include "text/Error.h"

#include <sqlcipher/sqlite3.h>

using storedb::Statement;

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs `work` inside BEGIN IMMEDIATE … COMMIT; rolls back on any failure.
template <typename Work> void inTransaction(sqlite3 *db, Work work)
{
    // IMMEDIATE takes the write lock before the work starts, so another writer is turned away here
    // rather than partway through the work.
    storedb::exec(db, "BEGIN IMMEDIATE");
    try {
        work();
        storedb::exec(db, "COMMIT");
    } catch (...) {
        // The rollback's own result is ignored so that the first failure, of any exception type,
        // is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool archivedIn(sqlite3 *db, qint64 rowId)
{
    Statement find(db, "SELECT 1 FROM PatientsArchive WHERE RecordId = ?1");
    find.bindInt64(1, rowId);
    return find.next();
}

const QString displayNameSetting = QStringLiteral("DisplayName");

} // namespace

void PatientStore::prepareTrailTables()
{
    sqlite3 *db = connection();
    // A table that is there but damaged is refused before anything is added beside it.
    storetrail::checkTables(db, true);
    if (storetrail::tablesMissing(db))
        inTransaction(db, [db] { storetrail::createMissingTables(db); });
    // Checked again after any creation, so newly made tables pass a check before use.
    storetrail::checkTables(db, false);
    Statement name(db, "SELECT Value FROM QuillcaseSettings WHERE Name = ?1");
    name.bindText(1, displayNameSetting);
    // With no DisplayName row the name stays empty, and operatorName falls back on what
    // trail::operatorText makes of the account.
    m_displayName = name.next() ? name.text(0) : QString();
    m_account = trail::accountName();
}

// Fills only what the stamp lacks: a stamp with an operator and a valid time comes back unchanged,
// and an empty one gets this store's operator and the current time.
TrailStamp PatientStore::completed(const TrailStamp &stamp) const
{
    TrailStamp result = stamp;
    if (result.operatorName.isEmpty())
        result.operatorName = operatorName();
    if (!result.at.isValid())
        result.at = text::currentDateTime();
    return result;
}

QString PatientStore::operatorName() const
{
    return trail::operatorText(m_displayName, m_account);
}

void PatientStore::insertTrailRow(const TrailEntry &entry)
{
    // Opens no transaction of its own; setArchived calls it inside one, and its errors pass up
    // unwrapped.
    Statement insert(connection(), storetrail::insertTrailSql);
    storetrail::bindTrailRow(insert, entry);
    insert.next();
}

// indexes[i] pairs with oldValues[i] by position and with values by column index; a missing entry
// reads as empty text. For example, indexes {3,7}, oldValues {"A","B"} and values {3:"A",7:"C"}
// add one row, for column 7, from B to C. The stamp is used as given, without completed.
void PatientStore::writeTrail(qint64 rowId, const QString &bed, const std::vector<int> &indexes,
                              const QStringList &oldValues, const QHash<int, QString> &values,
                              const TrailStamp &stamp)
{
    std::optional<Statement> insert;
    const QString at = text::isoDateTimeText(stamp.at);
    for (size_t i = 0; i < indexes.size(); ++i) {
        const QString oldText = oldValues.value(int(i));
        const QString newText = values.value(indexes[i]);
        if (oldText == newText) // a fill that left the text as it was is no change
            continue;
        // The statement is prepared only when the first changed value appears, then reset and
        // reused; if nothing changed, no statement is made.
        if (!insert)
            insert.emplace(connection(), storetrail::insertTrailSql);
        else
            insert->reset();
        // Each index must be a valid position in columns::all(); it is not checked.
        const QString column = QString::fromLatin1(columns::all()[size_t(indexes[i])].name);
        storetrail::bindTrailRow(*insert, {rowId, bed, column, oldText, newText, stamp.operatorName, at});
        insert->next();
    }
}

std::vector<TrailEntry> PatientStore::history(qint64 rowId)
{
    sqlite3 *db = connection();
    try {
        // Newest first, since rowid grows with each insert.
        Statement rows(db, "SELECT RecordId, Bed, ColumnName, OldText, NewText, Operator, ChangedAt "
                           "FROM PatientsHistory WHERE RecordId = ?1 ORDER BY rowid DESC");
        rows.bindInt64(1, rowId);
        std::vector<TrailEntry> entries;
        while (rows.next())
            entries.push_back({rows.int64(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4),
                               rows.text(5), rows.text(6)});
        return entries;
    } catch (const Error &error) {
        throw Error(tr("读取“%1”的修改痕迹时出错：%2").arg(m_path, error.message()));
    }
}

QString PatientStore::latestChangeTime()
{
    sqlite3 *db = connection();
    try {
        // Looks at the newest row across all records; an empty trail gives an empty string.
        Statement last(db, "SELECT ChangedAt FROM PatientsHistory ORDER BY rowid DESC LIMIT 1");
        return last.next() ? last.text(0) : QString();
    } catch (const Error &error) {
        throw Error(tr("读取“%1”的修改痕迹时出错：%2").arg(m_path, error.message()));
    }
}

bool PatientStore::isArchived(qint64 rowId)
{
    sqlite3 *db = connection();
    try {
        return archivedIn(db, rowId);
    } catch (const Error &error) {
        throw Error(tr("读取病历资料库“%1”时出错：%2").arg(m_path, error.message()));
    }
}

void PatientStore::setArchived(qint64 rowId, bool archived, const TrailStamp &stamp)
{
    sqlite3 *db = connection();
    try {
        // Completed once, so the archive row and the trail row carry the same operator and time.
        const TrailStamp by = completed(stamp);
        inTransaction(db, [&] {
            // Checked inside the transaction so the check and the change see the same state; a
            // record already in the wanted state gets no trail row.
            if (archivedIn(db, rowId) == archived)
                return;
            QString bed;
            {
                Statement record(db, "SELECT Bed FROM PatientsData WHERE rowid = ?1");
                record.bindInt64(1, rowId);
                // An unknown row id throws inside the transaction, which rolls back.
                if (!record.next())
                    throw Error(tr("没有编号为 %1 的记录").arg(rowId));
                bed = record.text(0);
            }
            const QString at = text::isoDateTimeText(by.at);
            if (archived) {
                Statement mark(db, storetrail::insertArchiveSql);
                storetrail::bindArchiveMark(mark, rowId, at, by.operatorName);
                mark.next();
            } else {
                Statement unmark(db, "DELETE FROM PatientsArchive WHERE RecordId = ?1");
                unmark.bindInt64(1, rowId);
                unmark.next();
            }
            const QString before = archived ? QStringLiteral("False") : QStringLiteral("True");
            const QString after = archived ? QStringLiteral("True") : QStringLiteral("False");
            insertTrailRow({rowId, bed, trail::archivedColumn(), before, after, by.operatorName, at});
        });
    } catch (const Error &error) {
        throw Error(
            tr("在“%1”中%2时出错：%3").arg(m_path, archived ? tr("归档") : tr("取消归档"), error.message()));
    }
}

QString PatientStore::setting(const QString &name)
{
    // Errors pass up unwrapped; a missing setting and an empty stored value both give an empty
    // string.
    Statement read(connection(), "SELECT Value FROM QuillcaseSettings WHERE Name = ?1");
    read.bindText(1, name);
    return read.next() ? read.text(0) : QString();
}

void PatientStore::setSetting(const QString &name, const QString &value)
{
    try {
        Statement save(connection(), "INSERT OR REPLACE INTO QuillcaseSettings (Name, Value) VALUES (?1, ?2)");
        save.bindText(1, name);
        save.bindText(2, value);
        save.next();
    } catch (const Error &error) {
        throw Error(tr("保存设置到“%1”时出错：%2").arg(m_path, error.message()));
    }
}

void PatientStore::setDisplayName(const QString &name)
{
    // The untrimmed name is validated, but the trimmed one is stored.
    const QString problem = trail::displayNameProblem(name);
    if (!problem.isEmpty())
        throw Error(problem);
    sqlite3 *db = connection();
    const QString trimmed = name.trimmed();
    try {
        Statement save(db, "INSERT OR REPLACE INTO QuillcaseSettings (Name, Value) VALUES (?1, ?2)");
        save.bindText(1, displayNameSetting);
        save.bindText(2, trimmed);
        save.next();
    } catch (const Error &error) {
        throw Error(tr("保存医师签名到“%1”时出错：%2").arg(m_path, error.message()));
    }
    // The in-memory name changes only after the save succeeds, so a failed save leaves it as it
    // was.
    m_displayName = trimmed;
}
