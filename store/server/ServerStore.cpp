/*
 * Keeps a ward's records in PostgreSQL for one desktop, over one libpq connection that is made
 * again whenever it is found lost. Each save is an optimistic update checked against the version
 * read for editing, which m_versions holds per record. When a connection breaks during a save,
 * ownStoredVersion and ownNewRecord look on the server for the post before the save is refused.
 * The connection LISTENs on the change channel, and takeChangedRecords, polled by the caller,
 * turns announcements into changed record ids only after checking them against the stored data.
 * Statements run under a 10 s answer limit and a 9 s server timeout, lifted only inside
 * withoutAnswerLimit.
 */
#include "store/server/ServerStore.h"

#include "store/server/ServerSchema.h"
#include "store/server/ServerSetup.h"

#include <QDateTime>

#include <libpq-fe.h>

#include <algorithm>
#include <limits>

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// Name of the prepared statement that reads one record. Prepared statements belong to a
// connection, so connect prepares it again on every new connection.
const char *const selectRecord = "quillcase_record";

// How long a desktop waits for the server's answer to one statement.
constexpr int answerLimit = 10000;

// Each name is quoted by pg::identifier, so column names from StoreColumns enter the SQL as
// identifiers, never as literal text.
QByteArray columnList(const QStringList &names)
{
    QByteArrayList quoted;
    for (const QString &name : names)
        quoted << pg::identifier(name);
    return quoted.join(", ");
}

// Builds a placeholder: place 3 gives "$3". Places count from 1, as libpq parameters do.
QByteArray parameter(qsizetype place)
{
    return "$" + QByteArray::number(place);
}

// The time of a stored change as this desktop shows times.
QString localTime(double secondsSinceEpoch)
{
    // The server sends seconds since the epoch as a float; they become milliseconds and are shown
    // in local time. For example, 1.5 becomes 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(secondsSinceEpoch * 1000.0))
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// The bed column is the list's first column. indexOf gives -1 when that name is not among the
// columns, and ownNewRecord treats a negative m_bedColumn as having no bed to search by.
ServerStore::ServerStore(const QString &connectionString, const StoreColumns &columns, const pg::SignIn &signIn)
    : m_connectionString(connectionString), m_signIn(signIn), m_columns(columns)
{
    if (!columns.listNames.isEmpty())
        m_bedColumn = int(columns.names.indexOf(columns.listNames.front()));
}

ServerStore::~ServerStore()
{
    close();
}

// Construction and connection are separate steps. If connect throws, the unique_ptr frees the
// half-made store.
std::unique_ptr<ServerStore> ServerStore::open(const QString &connectionString, const StoreColumns &columns,
                                               const pg::SignIn &signIn)
{
    std::unique_ptr<ServerStore> store(new ServerStore(connectionString, columns, signIn));
    store->connect();
    return store;
}

// All steps run on a local connection. m_connection and m_description are set only after every
// step has succeeded, so a failed connect leaves no half-prepared connection in use.
void ServerStore::connect()
{
    pg::Connection connection = pg::connect(m_connectionString, m_signIn);
    const QString description = pg::describe(connection.get());
    try {
        serversetup::checkSchema(connection.get());
        pg::prepare(connection.get(), selectRecord,
                    "SELECT \"Version\", " + columnList(m_columns.names) +
                        " FROM \"PatientsData\" WHERE \"RecordId\" = $1");
        pg::exec(connection.get(), QByteArray("LISTEN ") + serverschema::changeChannel);
        // m_listeningSince takes the server's clock, not the desktop's, because the believed*
        // queries compare it with times the server stamped, less ten minutes.
        const pg::Result since = pg::exec(connection.get(), "SELECT now()::text");
        m_listeningSince = pg::text(since.get(), 0, 0).toUtf8();
        // A statement the server has not done in 9 s it cancels itself (unless the hospital set a
        // limit of its own); one not answered in 10 s, a hung server or a lost network, is given
        // up here. Either fails with the edits kept in the window.
        pg::exec(connection.get(), "SELECT pg_catalog.set_config('statement_timeout', '9s', false) "
                                   "WHERE pg_catalog.current_setting('statement_timeout') = '0'");
        // While a withoutAnswerLimit block is running (m_unlimited above 0), a connection made
        // again inside it keeps both limits off.
        pg::setAnswerLimit(connection.get(), m_unlimited ? 0 : answerLimit);
        if (m_unlimited)
            pg::exec(connection.get(), "SET statement_timeout = 0");
    } catch (const Error &error) {
        throw Error(tr("无法打开病区服务器“%1”上的病历资料：%2").arg(description, error.message()), error.details());
    }
    m_connection = std::move(connection);
    m_description = description;
}

// Nested calls are counted in m_unlimited, and only the outermost one turns the limits off and
// back on. Example: the outer call goes 0→1 and turns them off; an inner call goes 1→2 and back to
// 1 without touching them; the outer call returns to 0 and turns them on again. If turning them
// off fails, the count is restored before the error is rethrown.
void ServerStore::withoutAnswerLimit(const std::function<void()> &work)
{
    const auto limit = [this](bool on) {
        PGconn *db = connection();
        pg::setAnswerLimit(db, on ? answerLimit : 0);
        pg::exec(db, on ? QByteArray("SELECT pg_catalog.set_config('statement_timeout', '9s', false) WHERE "
                                     "pg_catalog.current_setting('statement_timeout') = '0'")
                        : QByteArray("SET statement_timeout = 0"));
    };
    if (m_unlimited++ == 0) {
        try {
            limit(false);
        } catch (...) {
            --m_unlimited;
            throw;
        }
    }
    try {
        work();
    } catch (...) {
        // After a failure, the limits are restored only on a live connection. A failing restore is
        // swallowed, so the caller gets the work's own error.
        if (--m_unlimited == 0 && m_connection && PQstatus(m_connection.get()) == CONNECTION_OK) {
            try {
                limit(true);
            } catch (const Error &) {
                // A connection made again afterwards has its limits from the start.
            }
        }
        throw;
    }
    if (--m_unlimited == 0)
        limit(true);
}

// Throws once close() has been called. Otherwise it returns a connection in CONNECTION_OK,
// reconnecting first if needed; a reconnect replaces the connection, so a pointer from an earlier
// call may no longer be current.
PGconn *ServerStore::connection()
{
    if (m_closed)
        throw Error(tr("病区服务器“%1”的连接已关闭").arg(m_description));
    // A connection lost earlier is made again, so that a post refused while the server was
    // away succeeds once it is back.
    if (!m_connection || PQstatus(m_connection.get()) != CONNECTION_OK)
        reconnect();
    return m_connection.get();
}

void ServerStore::reconnect()
{
    // The old connection is dropped before connecting. If connect throws, m_connection stays
    // empty, and the next connection() call tries again.
    m_connection.reset();
    connect();
    // Nothing was heard while the connection was down.
    m_missedAnnouncements = true;
}

// Throws on any index outside the columns. The indexes are sorted because QHash iteration order is
// arbitrary; the SQL built here and the columns ownStoredVersion reads back then follow the same
// ascending order.
std::vector<int> ServerStore::checkedIndexes(const QHash<int, QString> &values) const
{
    std::vector<int> indexes;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() < 0 || it.key() >= m_columns.names.size())
            throw Error(tr("字段编号 %1 不存在").arg(it.key()));
        indexes.push_back(it.key());
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

Error ServerStore::bedExists(const QString &bed) const
{
    return Error(tr("床号") + bed + tr("已经存在，继续编辑或删除重建！"));
}

// Each result row holds the record id, the archived flag, then the list columns. Every column
// after the first two goes to ListRow::setUtf8Values as raw bytes with their lengths, and the two
// scratch arrays are reused for each row.
std::vector<ListRow> ServerStore::readList(const QByteArray &sql, const std::vector<QByteArray> &parameters)
{
    PGconn *db = connection();
    try {
        const pg::Result list = parameters.empty() ? pg::exec(db, sql) : pg::exec(db, sql, parameters);
        const int rows = pg::rows(list.get());
        // count is the number of list columns after the two leading ones. Clamping at 0 keeps the
        // array sizes valid if a result has fewer fields.
        const int count = PQnfields(list.get()) - 2;
        std::vector<ListRow> result;
        result.reserve(size_t(rows));
        std::vector<const char *> data(size_t(std::max(count, 0)));
        std::vector<int> bytes(size_t(std::max(count, 0)));
        for (int r = 0; r < rows; ++r) {
            ListRow row;
            row.rowId = pg::int64(list.get(), r, 0);
            // A boolean in text form starts with 't' for true.
            row.archived = *PQgetvalue(list.get(), r, 1) == 't';
            for (int c = 0; c < count; ++c) {
                data[size_t(c)] = PQgetvalue(list.get(), r, c + 2);
                bytes[size_t(c)] = PQgetlength(list.get(), r, c + 2);
            }
            row.setUtf8Values(data.data(), bytes.data(), count);
            result.push_back(std::move(row));
        }
        return result;
    } catch (const Error &error) {
        throw Error(tr("读取病区服务器“%1”上的病历时出错：%2").arg(m_description, error.message()), error.details());
    }
}

// Without a caller's order, the server sorts by bed in one query. With a caller's order, pages are
// read by record id and the whole list is sorted here once at the end.
std::vector<ListRow> ServerStore::loadList()
{
    const QByteArray columns = columnList(m_columns.listNames);
    if (!m_columns.orderList)
        return readList("SELECT \"RecordId\", \"ArchivedAt\" IS NOT NULL, " + columns + " FROM \"PatientsData\" " +
                        serverschema::bedOrderSql());
    // Read in pages by record id, so that a decade of records never sits in one answer beside
    // the rows made of it; the caller's own bed order is quicker than the server's, and the same.
    constexpr int pageSize = 50000;
    std::vector<ListRow> rows;
    for (;;) {
        // Keyset paging: each page starts after the last id read, and the first page starts after
        // the smallest qint64. Example with 120000 records: pages of 50000, 50000 and 20000, and
        // the short third page ends the loop. If the last page holds exactly 50000, one more,
        // empty, query ends it.
        std::vector<ListRow> page =
            readList("SELECT \"RecordId\", \"ArchivedAt\" IS NOT NULL, " + columns +
                         " FROM \"PatientsData\" WHERE \"RecordId\" > $1 ORDER BY \"RecordId\" LIMIT $2",
                     {QByteArray::number(rows.empty() ? std::numeric_limits<qint64>::min() : rows.back().rowId),
                      QByteArray::number(pageSize)});
        const bool last = page.size() < size_t(pageSize);
        rows.insert(rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        if (last)
            break;
    }
    m_columns.orderList(rows);
    return rows;
}

std::vector<ListRow> ServerStore::loadOpenList()
{
    // The server sorts only when there is no caller's order; otherwise the rows come unordered and
    // orderList sorts them.
    const QByteArray order = m_columns.orderList ? QByteArray() : serverschema::bedOrderSql();
    std::vector<ListRow> rows = readList("SELECT \"RecordId\", false, " + columnList(m_columns.listNames) +
                                         " FROM \"PatientsData\" WHERE \"ArchivedAt\" IS NULL " + order);
    if (m_columns.orderList)
        m_columns.orderList(rows);
    return rows;
}

bool ServerStore::hasArchived()
{
    try {
        const pg::Result any =
            pg::exec(connection(), "SELECT EXISTS (SELECT 1 FROM \"PatientsData\" WHERE \"ArchivedAt\" IS NOT NULL)");
        return pg::text(any.get(), 0, 0) == QLatin1String("t");
    } catch (const Error &error) {
        throw Error(tr("读取病区服务器“%1”上的病历时出错：%2").arg(m_description, error.message()), error.details());
    }
}

std::vector<ListRow> ServerStore::loadSearchRows()
{
    // The search columns are named directly, whatever columns StoreColumns holds, and every record
    // is read, archived or not.
    return readList("SELECT \"RecordId\", \"ArchivedAt\" IS NOT NULL, \"Bed\", \"ID\", \"Name\" "
                    "FROM \"PatientsData\"");
}

QStringList ServerStore::loadRecord(qint64 rowId)
{
    return readRecord(rowId, true);
}

QStringList ServerStore::peekRecord(qint64 rowId)
{
    return readRecord(rowId, false);
}

// Column 0 of the prepared select is Version; the values follow in m_columns.names order, so
// reading starts at column 1.
QStringList ServerStore::readRecord(qint64 rowId, bool forEditing)
{
    PGconn *db = connection();
    try {
        const pg::Result record = pg::execPrepared(db, selectRecord, {QByteArray::number(rowId)});
        if (pg::rows(record.get()) != 1)
            throw Error(tr("没有编号为 %1 的记录").arg(rowId));
        // The version a save of the record is checked against is the one read for editing.
        if (forEditing)
            m_versions.insert(rowId, pg::int64(record.get(), 0, 0));
        QStringList values;
        values.reserve(m_columns.names.size());
        for (int c = 1; c <= m_columns.names.size(); ++c)
            values << pg::text(record.get(), 0, c);
        return values;
    } catch (const Error &error) {
        throw Error(tr("读取病区服务器“%1”上的病历时出错：%2").arg(m_description, error.message()), error.details());
    }
}

// Optimistic save: the UPDATE matches the record only at the version read for editing and returns
// the new version, which becomes the next check. Parameters are the values in column order, then
// the id and the version as the last two. Example: values for columns 2 and 5 give SET c2 = $1, c5
// = $2 WHERE "RecordId" = $3 AND "Version" = $4.
void ServerStore::updateRecord(qint64 rowId, const QHash<int, QString> &values, const TrailStamp &)
{
    const auto fail = [this](const QString &reason) {
        return Error(tr("保存病历到病区服务器“%1”时出错：%2").arg(m_description, reason));
    };
    const std::vector<int> indexes = checkedIndexes(values);
    // With no values, nothing is sent and the known version stays as it is.
    if (indexes.empty())
        return;
    const auto version = m_versions.constFind(rowId);
    // A save is refused for a record not read for editing since connecting, because there is no
    // version to check it against.
    if (version == m_versions.cend())
        throw fail(tr("编号为 %1 的记录尚未读取").arg(rowId));
    PGconn *db = connection();
    QByteArrayList assignments;
    std::vector<QByteArray> parameters;
    for (int index : indexes) {
        parameters.push_back(pg::textValue(values.value(index)));
        assignments << pg::identifier(m_columns.names.at(index)) + " = " +
                           parameter(qsizetype(parameters.size()));
    }
    parameters.push_back(QByteArray::number(rowId));
    parameters.push_back(QByteArray::number(*version));
    const QByteArray sql = "UPDATE \"PatientsData\" SET " + assignments.join(", ") +
                           " WHERE \"RecordId\" = " + parameter(qsizetype(parameters.size() - 1)) +
                           " AND \"Version\" = " + parameter(qsizetype(parameters.size())) +
                           " RETURNING \"Version\"";
    pg::Result stored;
    try {
        stored = pg::exec(db, sql, parameters);
    } catch (const pg::ServerError &error) {
        // The connection broke: the server may have stored the post before its answer was lost.
        if (error.connectionLost() && error.sqlState() != pg::noAnswerState && takeOwnPost(rowId, values, error))
            return;
        // refuseUpdate throws in every case, so the code after this catch runs only with a result
        // in hand.
        refuseUpdate(rowId, &error, values);
    }
    // Zero rows means no record had this id at the loaded version.
    if (pg::rows(stored.get()) != 1) {
        // A post of this desktop's that arrived although its answer did not, retried.
        if (const std::optional<qint64> own = ownStoredVersion(rowId, values)) {
            m_versions.insert(rowId, *own);
            return;
        }
        refuseUpdate(rowId, nullptr, values);
    }
    m_versions.insert(rowId, pg::int64(stored.get(), 0, 0));
}

// Decides whether the server's record holds this post. The last change must have been made by this
// session's role, and every sent column must now hold exactly the sent text. If both hold, the
// record's current version is returned.
std::optional<qint64> ServerStore::ownStoredVersion(qint64 rowId, const QHash<int, QString> &values)
{
    const std::vector<int> indexes = checkedIndexes(values);
    QByteArrayList names;
    for (int index : indexes)
        names << pg::identifier(m_columns.names.at(index));
    const pg::Result current =
        pg::exec(connection(),
                 "SELECT \"Version\", \"ModifiedBy\" = session_user" +
                     (names.isEmpty() ? QByteArray() : ", " + names.join(", ")) +
                     " FROM \"PatientsData\" WHERE \"RecordId\" = $1",
                 {QByteArray::number(rowId)});
    // Column 1 is the role comparison, 't' only when ModifiedBy equals session_user.
    if (pg::rows(current.get()) != 1 || pg::text(current.get(), 0, 1) != QStringLiteral("t"))
        return std::nullopt;
    // The sent values are read from column 2 onward, in the sorted order checkedIndexes gives.
    for (size_t i = 0; i < indexes.size(); ++i)
        if (pg::text(current.get(), 0, int(i) + 2) != values.value(indexes[i]))
            return std::nullopt;
    return pg::int64(current.get(), 0, 0);
}

// The version found must be newer than the one loaded. Otherwise a record that already held these
// values before the save would pass as stored. If the check itself fails because the server is
// still away, the original lost-connection error is thrown instead of the check's own error.
bool ServerStore::takeOwnPost(qint64 rowId, const QHash<int, QString> &values, const pg::ServerError &lost)
{
    try {
        if (const std::optional<qint64> own = ownStoredVersion(rowId, values)) {
            const auto loaded = m_versions.constFind(rowId);
            if (loaded == m_versions.cend() || *own > *loaded) {
                m_versions.insert(rowId, *own);
                return true;
            }
        }
    } catch (const Error &) {
        // Still away: the post fails as a lost connection, and a later one finds out.
        throw Error(tr("保存病历到病区服务器“%1”时出错：%2").arg(m_description, lost.message()), lost.details());
    }
    return false;
}

// After a lost insert, the candidates are open records of the same bed, at version 1 and last
// changed by this role. Those already in m_versions are skipped, and the first one whose values
// all match is taken, with its version recorded. Without a bed value, nothing is searched.
std::optional<qint64> ServerStore::ownNewRecord(const QHash<int, QString> &values)
{
    if (m_bedColumn < 0 || !values.contains(m_bedColumn))
        return std::nullopt;
    const pg::Result candidates =
        pg::exec(connection(),
                 "SELECT \"RecordId\" FROM \"PatientsData\" WHERE \"Bed\" = $1 AND \"ArchivedAt\" IS NULL "
                 "AND \"Version\" = 1 AND \"ModifiedBy\" = session_user",
                 {pg::textValue(values.value(m_bedColumn))});
    for (int r = 0; r < pg::rows(candidates.get()); ++r) {
        const qint64 id = pg::int64(candidates.get(), r, 0);
        if (m_versions.contains(id))
            continue; // a record this desktop already knows is not the one just sent
        if (const std::optional<qint64> version = ownStoredVersion(id, values)) {
            m_versions.insert(id, *version);
            return id;
        }
    }
    return std::nullopt;
}

// Always throws. With a server error, its code picks the message; without one, the record's
// current state does.
void ServerStore::refuseUpdate(qint64 rowId, const pg::ServerError *cause, const QHash<int, QString> &values)
{
    const auto fail = [this](const QString &reason) {
        return Error(tr("保存病历到病区服务器“%1”时出错：%2").arg(m_description, reason));
    };
    if (cause) {
        // 23505 is PostgreSQL's unique violation. On the open-bed index it means another open
        // record already has this bed.
        if (cause->sqlState() == "23505" && cause->constraint() == serverschema::openBedIndex)
            throw bedExists(values.value(m_bedColumn));
        if (cause->sqlState() == serverschema::archivedState)
            throw Error(tr("该病历已归档，只能查看，不能修改。"));
        if (cause->sqlState() == "42501")
            throw fail(tr("本角色没有修改病历的权限"));
        throw fail(cause->message());
    }
    // No row had the loaded version: find out why, to say so.
    pg::Result current;
    try {
        current = pg::exec(
            connection(),
            "SELECT p.\"Version\", coalesce(d.\"DisplayName\", p.\"ModifiedBy\"), "
            "extract(epoch FROM p.\"ModifiedAt\")::float8, p.\"ArchivedAt\" IS NOT NULL, "
            "p.\"ModifiedBy\" = session_user FROM \"PatientsData\" p LEFT JOIN \"QuillcaseDoctors\" d ON d.\"Role\" = p.\"ModifiedBy\" "
            "WHERE p.\"RecordId\" = $1",
            {QByteArray::number(rowId)});
    } catch (const Error &error) {
        throw fail(error.message());
    }
    if (pg::rows(current.get()) == 0)
        throw fail(tr("没有编号为 %1 的记录").arg(rowId));
    // Column 3 is the archived flag and column 4 is whether this same role made the last change.
    if (pg::text(current.get(), 0, 3) == QStringLiteral("t"))
        throw Error(tr("该病历已归档，只能查看，不能修改。"));
    // The last change came from this same role: the save lost out to one made elsewhere under the
    // same sign-in.
    if (pg::text(current.get(), 0, 4) == QStringLiteral("t"))
        throw Error(tr("该病历已于 %1 由本角色在另一处修改并保存，本次修改未保存。")
                        .arg(localTime(pg::text(current.get(), 0, 2).toDouble())));
    throw Error(tr("该病历已被 %1 于 %2 修改并保存，本次修改未保存。")
                    .arg(pg::text(current.get(), 0, 1), localTime(pg::text(current.get(), 0, 2).toDouble())));
}

// RETURNING gives both the new id and its first version, so the new record can be saved again
// without first being read.
qint64 ServerStore::insertRecord(const QHash<int, QString> &values, const TrailStamp &)
{
    const std::vector<int> indexes = checkedIndexes(values);
    PGconn *db = connection();
    QByteArray sql;
    std::vector<QByteArray> parameters;
    // DEFAULT VALUES covers an insert without values, because an empty column list is not valid
    // SQL.
    if (indexes.empty()) {
        sql = "INSERT INTO \"PatientsData\" DEFAULT VALUES";
    } else {
        QByteArrayList names, places;
        for (int index : indexes) {
            parameters.push_back(pg::textValue(values.value(index)));
            names << pg::identifier(m_columns.names.at(index));
            places << parameter(qsizetype(parameters.size()));
        }
        sql = "INSERT INTO \"PatientsData\" (" + names.join(", ") + ") VALUES (" + places.join(", ") + ")";
    }
    try {
        const pg::Result stored = pg::exec(db, sql + " RETURNING \"RecordId\", \"Version\"", parameters);
        const qint64 rowId = pg::int64(stored.get(), 0, 0);
        m_versions.insert(rowId, pg::int64(stored.get(), 0, 1));
        return rowId;
    } catch (const pg::ServerError &error) {
        // The new record may have been stored before the answer was lost (found now, or when
        // the post is sent again and its bed is taken by it).
        const bool bedTaken = error.sqlState() == "23505" && error.constraint() == serverschema::openBedIndex;
        // A taken bed may be this desktop's own earlier insert, stored before its answer was lost
        // and now met on the resend. ownNewRecord tells the two cases apart.
        if ((error.connectionLost() && error.sqlState() != pg::noAnswerState) || bedTaken) {
            try {
                if (const std::optional<qint64> own = ownNewRecord(values))
                    return *own;
            } catch (const Error &) {
                // Still away: the post fails as below.
            }
        }
        // Only when no own record was found is the bed reported as taken by someone else.
        if (bedTaken)
            throw bedExists(values.value(m_bedColumn));
        throw Error(tr("保存病历到病区服务器“%1”时出错：%2").arg(m_description, error.message()), error.details());
    }
}

std::optional<qint64> ServerStore::findBed(const QString &bed)
{
    PGconn *db = connection();
    try {
        // ORDER BY with LIMIT 1 returns the lowest record id among the open records of that bed,
        // so the answer is the same on every call.
        const pg::Result found = pg::exec(db,
                                          "SELECT \"RecordId\" FROM \"PatientsData\" WHERE \"Bed\" = $1 "
                                          "AND \"ArchivedAt\" IS NULL ORDER BY \"RecordId\" LIMIT 1",
                                          {pg::textValue(bed)});
        if (pg::rows(found.get()) == 0)
            return std::nullopt;
        return pg::int64(found.get(), 0, 0);
    } catch (const Error &error) {
        throw Error(tr("读取病区服务器“%1”上的病历时出错：%2").arg(m_description, error.message()), error.details());
    }
}

int ServerStore::recordCount()
{
    PGconn *db = connection();
    try {
        const pg::Result count = pg::exec(db, "SELECT count(*) FROM \"PatientsData\"");
        // The count comes back as a 64-bit value and is narrowed to int.
        return int(pg::int64(count.get(), 0, 0));
    } catch (const Error &error) {
        throw Error(tr("读取病区服务器“%1”上的病历时出错：%2").arg(m_description, error.message()), error.details());
    }
}

void ServerStore::backupXml(const QString &path)
{
    backup(path);
}

void ServerStore::backupEncrypted(const QString &path)
{
    backup(path);
}

// Both backup forms end here and always throw.
void ServerStore::backup(const QString &path)
{
    throw Error(tr("无法备份到“%1”：病区服务器上的病历暂时只能由管理员在服务器上备份（pg_dump）").arg(path));
}

// After close, connection() throws instead of reconnecting, socket() gives -1 and
// takeChangedRecords returns nothing.
void ServerStore::close()
{
    m_connection.reset();
    m_closed = true;
}

QString ServerStore::role()
{
    const pg::Result role = pg::exec(connection(), "SELECT session_user");
    return pg::text(role.get(), 0, 0);
}

// const_cast is needed because connection() may reconnect, which changes the store.
QString ServerStore::displayName() const
{
    const pg::Result name =
        pg::exec(const_cast<ServerStore *>(this)->connection(), "SELECT coalesce((SELECT \"DisplayName\" FROM \"QuillcaseDoctors\" "
                               "WHERE \"Role\" = session_user), session_user)");
    return pg::text(name.get(), 0, 0);
}

// The IS NULL test makes archiving an already archived record a no-op: no row comes back,
// m_versions is left alone and no error is raised. Otherwise the returned version becomes the one
// later saves are checked against.
void ServerStore::archiveRecord(qint64 rowId)
{
    try {
        const pg::Result archived =
            pg::exec(connection(),
                     "UPDATE \"PatientsData\" SET \"ArchivedAt\" = quillcase_stamp(), "
                     "\"ArchivedBy\" = session_user WHERE \"RecordId\" = $1 "
                     "AND \"ArchivedAt\" IS NULL RETURNING \"Version\"",
                     {QByteArray::number(rowId)});
        if (pg::rows(archived.get()) == 1)
            m_versions.insert(rowId, pg::int64(archived.get(), 0, 0));
    } catch (const Error &error) {
        throw Error(tr("无法归档编号为 %1 的病历：%2").arg(rowId).arg(error.message()), error.details());
    }
}

// A record that does not exist reads as not archived.
bool ServerStore::isArchived(qint64 rowId)
{
    const pg::Result archived = pg::exec(
        connection(), "SELECT \"ArchivedAt\" IS NOT NULL FROM \"PatientsData\" WHERE \"RecordId\" = $1",
        {QByteArray::number(rowId)});
    return pg::rows(archived.get()) == 1 && pg::text(archived.get(), 0, 0) == QStringLiteral("t");
}

std::vector<qint64> ServerStore::openRecordIds()
{
    const pg::Result open =
        pg::exec(connection(), "SELECT \"RecordId\" FROM \"PatientsData\" WHERE \"ArchivedAt\" IS NULL");
    std::vector<qint64> ids;
    for (int row = 0; row < pg::rows(open.get()); ++row)
        ids.push_back(pg::int64(open.get(), row, 0));
    return ids;
}

int ServerStore::socket() const
{
    // -1 stands for no socket, both after close and while disconnected.
    return m_connection ? PQsocket(m_connection.get()) : -1;
}

// Reads pending notifications without blocking and returns record ids. anyRecord stands for
// "reload everything" and is added after a reconnect, whose gap may have dropped announcements, or
// after a believed restore.
std::vector<qint64> ServerStore::takeChangedRecords()
{
    std::vector<qint64> changed;
    // Asked by a timer while a statement waits for the server: the next call reads them.
    if (m_closed || pg::waiting())
        return changed;
    // A connection the server closed is made again here too, so that a desktop left idle
    // hears the other desktops again (throws while the server is away). While it stays away,
    // this asks at most every 15 s: each attempt holds the doctor's keys and clicks back.
    const auto reconnectQuietly = [this] {
        // Within 15 s of a failed attempt, it throws at once without trying.
        if (m_quietRetry.isValid() && m_quietRetry.elapsed() < 15000)
            throw Error(pg::unreachable());
        try {
            reconnect();
            m_quietRetry.invalidate();
        } catch (const Error &) {
            m_quietRetry.start();
            throw;
        }
    };
    if (!m_connection || PQstatus(m_connection.get()) != CONNECTION_OK)
        reconnectQuietly();
    PGconn *db = m_connection.get();
    // PQconsumeInput reads whatever the socket holds. A failure with the status no longer OK means
    // the server closed the connection.
    if (!PQconsumeInput(db) && PQstatus(db) != CONNECTION_OK)
        reconnectQuietly();
    db = m_connection.get();
    if (m_missedAnnouncements) {
        m_missedAnnouncements = false;
        changed.push_back(anyRecord);
    }
    // Any role signed in to the database may send on the channel, so an announcement is only
    // believed when the server bears it out (see believedAnnouncements).
    std::vector<std::pair<qint64, qint64>> announced, course;
    QByteArray restore;
    while (PGnotify *notice = PQnotifies(db)) {
        // Announcements from this connection's own backend are this desktop's own saves and are
        // skipped.
        if (notice->be_pid != PQbackendPID(db)) {
            // Payloads take three forms: "0:<value>" for a restore, "<id>:c<trail row>" naming a
            // trail row, and "<id>:<version>" for a saved record. Example: "42:c1007" gives record
            // 42 and trail row 1007, while "42:7" gives record 42 at version 7. A payload that
            // fits none of these is ignored.
            const QByteArray payload(notice->extra);
            const qsizetype colon = payload.indexOf(':');
            bool idOk = false, versionOk = false;
            const qint64 id = colon > 0 ? payload.left(colon).toLongLong(&idOk) : 0;
            const QByteArray after = colon > 0 ? payload.mid(colon + 1) : QByteArray();
            const qint64 version = after.toLongLong(&versionOk);
            bool trailOk = false;
            const qint64 trailRow = after.startsWith('c') ? after.mid(1).toLongLong(&trailOk) : 0;
            if (idOk && id == 0 && !after.isEmpty())
                restore = after;
            else if (idOk && trailOk && id > 0 && trailRow > 0)
                course.emplace_back(id, trailRow);
            else if (idOk && versionOk && id > 0 && version > 0)
                announced.emplace_back(id, version);
        }
        // Each notice is freed, whatever its form.
        PQfreemem(notice);
    }
    if (!announced.empty() || !restore.isEmpty())
        for (qint64 id : believedAnnouncements(announced, restore))
            changed.push_back(id);
    // A record both announced by version and named by a trail row is listed once.
    if (!course.empty())
        for (qint64 id : believedCourseChanges(course))
            if (std::find(changed.begin(), changed.end(), id) == changed.end())
                changed.push_back(id);
    return changed;
}

// A trail row counts only when it exists, belongs to the announced record, is recent, and is newer
// than the last row already believed for that record. The same announcement heard twice therefore
// counts once.
std::vector<qint64> ServerStore::believedCourseChanges(const std::vector<std::pair<qint64, qint64>> &announced)
{
    QByteArrayList rows;
    for (const auto &[id, trailRow] : announced)
        rows << QByteArray::number(trailRow);
    // Only the triggers write the trail: a trail row of that record, written since this desktop
    // began to listen (or shortly before), bears the announcement out. A row whose time is not in
    // the trail's own form (one imported from elsewhere) bears nothing out and fails nothing.
    const pg::Result found = pg::exec(m_connection.get(),
                                      "SELECT \"HistoryId\", \"RecordId\" FROM \"PatientsHistory\" "
                                      "WHERE \"HistoryId\" = ANY($1::bigint[]) "
                                      "AND CASE WHEN \"ChangedAt\" ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"
                                      "[+-][0-9]{2}:[0-9]{2}$' THEN \"ChangedAt\"::timestamptz >= $2::timestamptz - "
                                      "interval '10 minutes' ELSE false END",
                                      {"{" + rows.join(",") + "}", m_listeningSince});
    // Maps each trail row found to its record.
    QHash<qint64, qint64> recordOf;
    for (int r = 0; r < pg::rows(found.get()); ++r)
        recordOf.insert(pg::int64(found.get(), r, 0), pg::int64(found.get(), r, 1));
    std::vector<qint64> believed;
    for (const auto &[id, trailRow] : announced) {
        // value() gives 0 for a row not found, which never matches an announced id, since ids are
        // above 0.
        if (recordOf.value(trailRow, 0) != id || m_heardTrail.value(id, 0) >= trailRow)
            continue;
        m_heardTrail.insert(id, trailRow);
        if (std::find(believed.begin(), believed.end(), id) == believed.end())
            believed.push_back(id);
    }
    return believed;
}

// A restore is believed only when its value differs from the last one believed and equals the
// value the settings table holds now.
std::vector<qint64> ServerStore::believedAnnouncements(const std::vector<std::pair<qint64, qint64>> &announced,
                                                      const QByteArray &restore)
{
    std::vector<qint64> believed;
    PGconn *db = m_connection.get();
    if (!restore.isEmpty() && restore != m_lastRestore) {
        const pg::Result last = pg::exec(db, "SELECT \"Value\" FROM \"QuillcaseSettings\" WHERE \"Name\" = $1",
                                         {QByteArray(serverschema::lastRestoreSetting)});
        if (pg::rows(last.get()) == 1 && pg::text(last.get(), 0, 0).toUtf8() == restore) {
            m_lastRestore = restore;
            believed.push_back(anyRecord);
        }
    }
    if (announced.empty())
        return believed;
    // A record counts when the server holds it at the announced version or a later one, stored
    // since this desktop began to listen (or shortly before, for a post under way then), and
    // this desktop has not yet heard of that version.
    QByteArrayList ids;
    for (const auto &[id, version] : announced)
        ids << QByteArray::number(id);
    // ModifiedAt is compared with the listening time less ten minutes, so a post still under way
    // when this desktop began to listen still counts.
    const pg::Result current = pg::exec(db,
                                        "SELECT \"RecordId\", \"Version\" FROM \"PatientsData\" "
                                        "WHERE \"RecordId\" = ANY($1::bigint[]) "
                                        "AND \"ModifiedAt\" >= $2::timestamptz - interval '10 minutes'",
                                        {"{" + ids.join(",") + "}", m_listeningSince});
    QHash<qint64, qint64> stored;
    for (int r = 0; r < pg::rows(current.get()); ++r)
        stored.insert(pg::int64(current.get(), r, 0), pg::int64(current.get(), r, 1));
    for (const auto &[id, version] : announced) {
        const auto found = stored.constFind(id);
        // A stored version below the announced one, a record missing or too old, or a version
        // already heard means the announcement is not believed. Example: announced (42, 7), stored
        // 8, heard 6 → believed, and heard becomes 7.
        if (found == stored.cend() || *found < version || m_heard.value(id, 0) >= version)
            continue;
        m_heard.insert(id, version);
        if (std::find(believed.begin(), believed.end(), id) == believed.end())
            believed.push_back(id);
    }
    return believed;
}

std::vector<TrailEntry> ServerStore::history(qint64 rowId)
{
    try {
        // Newest first, by trail row id. Null bed and text columns come back as empty text.
        const pg::Result rows = pg::exec(
            connection(),
            "SELECT \"RecordId\", coalesce(\"Bed\", ''), \"ColumnName\", coalesce(\"OldText\", ''), "
            "coalesce(\"NewText\", ''), \"Operator\", \"ChangedAt\" FROM \"PatientsHistory\" "
            "WHERE \"RecordId\" = $1 ORDER BY \"HistoryId\" DESC",
            {QByteArray::number(rowId)});
        std::vector<TrailEntry> entries;
        const int count = pg::rows(rows.get());
        entries.reserve(size_t(count));
        for (int r = 0; r < count; ++r)
            entries.push_back({pg::int64(rows.get(), r, 0), pg::text(rows.get(), r, 1), pg::text(rows.get(), r, 2),
                               pg::text(rows.get(), r, 3), pg::text(rows.get(), r, 4), pg::text(rows.get(), r, 5),
                               pg::text(rows.get(), r, 6)});
        return entries;
    } catch (const Error &error) {
        throw Error(tr("读取病区服务器“%1”上的修改痕迹时出错：%2").arg(m_description, error.message()), error.details());
    }
}

QString ServerStore::latestChangeTime()
{
    // Empty text when the trail has no rows.
    const pg::Result latest = pg::exec(connection(), "SELECT coalesce((SELECT \"ChangedAt\" FROM "
                                                     "\"PatientsHistory\" ORDER BY \"HistoryId\" DESC LIMIT 1), '')");
    return pg::text(latest.get(), 0, 0);
}

std::optional<QDateTime> ServerStore::stampingClock()
{
    // clock_timestamp, unlike now(), gives the moment of the call rather than the start of the
    // transaction. It is returned as milliseconds in UTC.
    const pg::Result now =
        pg::exec(connection(), "SELECT (extract(epoch FROM pg_catalog.clock_timestamp()) * 1000)::bigint");
    return QDateTime::fromMSecsSinceEpoch(pg::int64(now.get(), 0, 0), Qt::UTC);
}

void ServerStore::setArchived(qint64 rowId, bool archived, const TrailStamp &)
{
    // Archiving is delegated to archiveRecord; the other branch lifts the mark.
    if (archived) {
        archiveRecord(rowId);
        return;
    }
    // As with archiving, a record that is not archived gives no row, leaving m_versions untouched
    // and raising no error.
    try {
        const pg::Result unarchived =
            pg::exec(connection(),
                     "UPDATE \"PatientsData\" SET \"ArchivedAt\" = NULL, \"ArchivedBy\" = NULL "
                     "WHERE \"RecordId\" = $1 AND \"ArchivedAt\" IS NOT NULL RETURNING \"Version\"",
                     {QByteArray::number(rowId)});
        if (pg::rows(unarchived.get()) == 1)
            m_versions.insert(rowId, pg::int64(unarchived.get(), 0, 0));
    } catch (const Error &error) {
        throw Error(tr("无法取消归档编号为 %1 的病历：%2").arg(rowId).arg(error.message()), error.details());
    }
}

QString ServerStore::setting(const QString &name)
{
    // A ward set up before it kept settings has no such table yet: nothing is set there.
    const pg::Result present =
        pg::exec(connection(), "SELECT to_regclass('public.\"QuillcaseWardSettings\"') IS NOT NULL");
    // The table check runs first, so a missing table reads as an unset setting instead of failing.
    if (pg::text(present.get(), 0, 0) != QLatin1String("t"))
        return QString();
    const pg::Result value = pg::exec(
        connection(), "SELECT \"Value\" FROM \"QuillcaseWardSettings\" WHERE \"Name\" = $1", {pg::textValue(name)});
    return pg::rows(value.get()) == 1 ? pg::text(value.get(), 0, 0) : QString();
}

void ServerStore::setSetting(const QString &name, const QString &value)
{
    try {
        // An upsert, so setting a name again replaces its value. It fails where the table is
        // missing, and the message then points to updating the server.
        pg::exec(connection(),
                 "INSERT INTO \"QuillcaseWardSettings\" (\"Name\", \"Value\") VALUES ($1, $2) "
                 "ON CONFLICT (\"Name\") DO UPDATE SET \"Value\" = EXCLUDED.\"Value\"",
                 {pg::textValue(name), pg::textValue(value)});
    } catch (const Error &error) {
        throw Error(tr("无法把设置保存到病区服务器：%1（病区管理员可用 quillcase-ward init 更新服务器）")
                        .arg(error.message()));
    }
}

void ServerStore::setDisplayName(const QString &)
{
    throw Error(tr("病区服务器上的医师签名由病区管理员设置（quillcase-ward add-doctor）"));
}

bool ServerStore::isAdministrator()
{
    // pg_has_role with MEMBER also counts membership held through other roles.
    const pg::Result member = pg::exec(connection(), QByteArray("SELECT pg_has_role(session_user, '") +
                                                         serverschema::adminRole + "', 'MEMBER')");
    return pg::text(member.get(), 0, 0) == QStringLiteral("t");
}

namespace {

// Collects the warnings the server sends while a statement runs (VACUUM reports a table it
// skipped as a warning, not as an error).
void collectWarning(void *warnings, const PGresult *notice)
{
    // Only WARNING notices are kept. The non-localised severity is compared, so the server's
    // language does not matter.
    const char *severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity && QByteArray(severity) == "WARNING") {
        const char *message = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
        static_cast<QStringList *>(warnings)->append(QString::fromUtf8(message ? message : severity));
    }
}

} // namespace

// Checks for the administrators' role first. It then vacuums every public table in one statement
// with the limits lifted, collecting warnings through a notice receiver that is put back after the
// statement on both paths. Any warning turns a finished vacuum into an error listing them.
void ServerStore::vacuum()
{
    const auto fail = [this](const QString &reason) {
        return Error(tr("整理病区服务器“%1”上的病历资料库时出错：%2").arg(m_description, reason));
    };
    if (!isAdministrator())
        throw fail(tr("本角色不是病区管理员，不能整理病历资料库"));
    PGconn *db = connection();
    // format('%I.%I') quotes schema and table names as identifiers, so each name can join the
    // VACUUM list as it is.
    const pg::Result tables = pg::exec(db, "SELECT format('%I.%I', schemaname, tablename) FROM pg_tables "
                                           "WHERE schemaname = 'public' ORDER BY tablename");
    QByteArrayList names;
    for (int r = 0; r < pg::rows(tables.get()); ++r)
        names << pg::text(tables.get(), r, 0).toUtf8();
    if (names.isEmpty())
        throw fail(tr("没有找到病区的表"));
    QStringList warnings;
    const PQnoticeReceiver previous = PQsetNoticeReceiver(db, collectWarning, &warnings);
    try {
        // One statement outside a transaction block: VACUUM cannot run inside one.
        withoutAnswerLimit([&] { pg::exec(db, "VACUUM (ANALYZE) " + names.join(", ")); });
    } catch (const Error &error) {
        PQsetNoticeReceiver(db, previous, nullptr);
        throw fail(error.message());
    }
    PQsetNoticeReceiver(db, previous, nullptr);
    if (!warnings.isEmpty())
        throw fail(tr("服务器跳过了部分表（%1）；请用 quillcase-ward init 更新病区数据库的权限后再试")
                       .arg(warnings.join(tr("；"))));
}

QString ServerStore::operatorName() const
{
    // The operator recorded is the signed-in role, read from the server on each call.
    return const_cast<ServerStore *>(this)->role();
}
