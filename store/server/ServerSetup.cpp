/*
 * Sets up and checks a ward database over one libpq connection. inTransaction wraps a step in
 * BEGIN and COMMIT and rolls back on any exception. storedVersion reads the layout version from
 * the settings table, and otherVersion builds the refusal for a mismatch. initialise refuses a
 * database not encoded in UTF8, one holding other tables, or one with another version; it then
 * runs the role, schema and ownership scripts and records the version. checkSchema is the gate
 * before use, and addDoctor runs it before creating or updating a doctor's role and row.
 */
#include "store/server/ServerSetup.h"

#include "store/CourseTypes.h"
#include "store/server/PgConnection.h"
#include "store/server/ServerSchema.h"

namespace serversetup {

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// Rethrows whatever work threw once ROLLBACK has been tried. A failing rollback is swallowed so
// that the caller sees the first error.
template <typename Work> void inTransaction(PGconn *connection, Work work)
{
    pg::exec(connection, "BEGIN");
    try {
        work();
        pg::exec(connection, "COMMIT");
    } catch (...) {
        try {
            pg::exec(connection, "ROLLBACK");
        } catch (const Error &) {
            // The connection is gone: the server has rolled the transaction back itself.
        }
        throw;
    }
}

// The layout version recorded in the database, or empty when the settings table is missing.
QString storedVersion(PGconn *connection)
{
    // to_regclass gives null instead of failing when the table is missing, so this query also
    // works on an empty database.
    const pg::Result present =
        pg::exec(connection, "SELECT to_regclass('public.\"QuillcaseSettings\"') IS NOT NULL");
    if (pg::text(present.get(), 0, 0) != QStringLiteral("t"))
        return QString();
    const pg::Result version =
        pg::exec(connection, "SELECT \"Value\" FROM \"QuillcaseSettings\" WHERE \"Name\" = 'SchemaVersion'");
    // A settings table without a SchemaVersion row gives "?", which equals no version number. Such
    // a database is refused as another layout instead of being treated as empty.
    return pg::rows(version.get()) ? pg::text(version.get(), 0, 0) : QStringLiteral("?");
}

Error otherVersion(const QString &found)
{
    return Error(tr("病区服务器上的病历资料结构是第 %1 版，本程序使用第 %2 版，不能使用它")
                     .arg(found)
                     .arg(serverschema::version));
}

} // namespace

void initialise(PGconn *connection, const StoreColumns &columns)
{
    try {
        const pg::Result encoding = pg::exec(connection, "SHOW server_encoding");
        if (pg::text(encoding.get(), 0, 0) != QStringLiteral("UTF8"))
            throw Error(
                tr("数据库的编码是 %1，病区数据库须以 UTF8 编码创建").arg(pg::text(encoding.get(), 0, 0)));
        // The version check and every script run inside one transaction, so a refusal thrown from
        // inside leaves the server unchanged.
        inTransaction(connection, [&] {
            // Two set-ups of the same database wait for each other.
            pg::exec(connection, "SELECT pg_advisory_xact_lock(7714001)");
            // The version is read after the lock is held, so a second set-up sees the version the
            // first one recorded.
            const QString found = storedVersion(connection);
            // With no settings table, the database must have no public tables at all, so a
            // database already used for something else is never altered.
            if (found.isEmpty()) {
                const pg::Result tables =
                    pg::exec(connection, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'");
                if (pg::int64(tables.get(), 0, 0) != 0)
                    throw Error(tr("数据库中已有其他的表，病区数据库须建在一个空的数据库中"));
            } else if (found != QString::number(serverschema::version)) {
                throw otherVersion(found);
            }
            pg::exec(connection, serverschema::rolesSql());
            pg::exec(connection, serverschema::schemaSql(columns));
            pg::exec(connection, serverschema::ownershipSql());
            // DO NOTHING keeps the version row that is already there when the scripts run again on
            // a ward of the same version.
            pg::exec(connection,
                     "INSERT INTO \"QuillcaseSettings\" (\"Name\", \"Value\") VALUES ('SchemaVersion', $1) "
                     "ON CONFLICT (\"Name\") DO NOTHING",
                     {QByteArray::number(serverschema::version)});
        });
    } catch (const Error &error) {
        throw Error(tr("无法建立病区数据库：%1").arg(error.message()), error.details());
    }
}

void checkSchema(PGconn *connection)
{
    QString found;
    try {
        found = storedVersion(connection);
    } catch (const pg::ServerError &error) {
        // 42501 is PostgreSQL's insufficient-privilege code: the role could connect but may not
        // read the settings table, and the message asks for it to be added as a doctor.
        if (error.sqlState() == "42501")
            throw Error(tr("病区服务器拒绝了本角色读取病历资料（没有权限），请让管理员把本角色加为医生"));
        // Any other server error passes through unchanged.
        throw;
    }
    if (found.isEmpty())
        throw Error(tr("病区服务器上没有病历资料，请先用 quillcase-ward init 建立病区数据库"));
    if (found != QString::number(serverschema::version))
        throw otherVersion(found);
}

void addDoctor(PGconn *connection, const QString &role, const QString &displayName, bool administrator,
               const QString &title)
{
    try {
        if (role.trimmed().isEmpty() || displayName.trimmed().isEmpty())
            throw Error(tr("角色名和医生姓名都不能为空"));
        // An empty title skips this check. Any other title must have a rank of at least 0.
        if (!title.isEmpty() && course::titleRank(title) < 0)
            throw Error(
                tr("职称“%1”不在可选的职称（%2）之中").arg(title, course::doctorTitles().join(tr("、"))));
        checkSchema(connection);
        // The role is quoted as an identifier for CREATE ROLE and GRANT, which take no parameters.
        // The pg_roles lookup passes the raw name as a parameter instead.
        const QByteArray name = pg::roleIdentifier(connection, role);
        inTransaction(connection, [&] {
            const pg::Result exists =
                pg::exec(connection, "SELECT 1 FROM pg_roles WHERE rolname = $1", {role.toUtf8()});
            if (pg::rows(exists.get()) == 0)
                pg::exec(connection, "CREATE ROLE " + name + " LOGIN");
            pg::exec(connection,
                     "GRANT " +
                         QByteArray(administrator ? serverschema::adminRole : serverschema::doctorRole) +
                         " TO " + name);
            // An empty title is sent as a null QByteArray, so the coalesce keeps the title already
            // recorded. A second call for the same role updates the display name rather than
            // failing on the key.
            pg::exec(
                connection,
                "INSERT INTO \"QuillcaseDoctors\" (\"Role\", \"DisplayName\", \"Title\") VALUES ($1, $2, "
                "$3) ON CONFLICT (\"Role\") DO UPDATE SET \"DisplayName\" = EXCLUDED.\"DisplayName\", "
                "\"Title\" = coalesce(EXCLUDED.\"Title\", \"QuillcaseDoctors\".\"Title\")",
                {role.toUtf8(), displayName.toUtf8(), title.isEmpty() ? QByteArray() : title.toUtf8()});
        });
    } catch (const Error &error) {
        throw Error(tr("无法添加医生“%1”：%2").arg(role, error.message()), error.details());
    }
}

} // namespace serversetup
