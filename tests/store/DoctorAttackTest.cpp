// What a doctor's own role cannot do on the ward's server by plain SQL, whatever the desktop
// sends: write past the trail, gain rights, choose ids, forge authors, or announce changes.
#include "TestServer.h"

#include "store/ColumnTable.h"
#include "store/server/ServerSchema.h"
#include "text/Error.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>

using servertest::WardDatabase;

namespace {

int column(const char *name)
{
    return columns::indexOf(QString::fromUtf8(name));
}

// The error code the statement was refused with, or empty when it was accepted.
QByteArray refusal(PGconn *connection, const QByteArray &sql)
{
    try {
        pg::exec(connection, sql);
    } catch (const pg::ServerError &error) {
        return error.sqlState();
    }
    return QByteArray();
}

qint64 number(PGconn *connection, const QByteArray &sql, const std::vector<QByteArray> &parameters = {})
{
    const pg::Result result = pg::exec(connection, sql, parameters);
    return pg::int64(result.get(), 0, 0);
}

class DoctorAttackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QC_REQUIRE_SERVER();
        m_ward = std::make_unique<WardDatabase>();
        m_zhang = m_ward->addDoctor(QStringLiteral("张医生"));
        m_li = m_ward->addDoctor(QStringLiteral("李医生"));
    }

    // A temporary "PatientsHistory" of the doctor's own, with a trigger that would make the
    // doctor a superuser if the trail were written into it with its owner's rights; then a
    // change of the record. Expects the trail where it belongs and no right gained.
    void expectTrailNotDiverted(PGconn *doctor, const QString &role, qint64 id)
    {
        pg::exec(doctor, "CREATE TEMP TABLE \"PatientsHistory\" (\"HistoryId\" bigint, \"RecordId\" bigint, "
                         "\"Bed\" text, \"ColumnName\" text, \"OldText\" text, \"NewText\" text, "
                         "\"Operator\" text, \"ChangedAt\" text)");
        pg::exec(doctor, "CREATE FUNCTION pg_temp.take() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "EXECUTE 'ALTER ROLE ' || quote_ident(session_user) || ' SUPERUSER'; RETURN NULL; "
                         "END $$");
        pg::exec(doctor, "CREATE TRIGGER take AFTER INSERT ON pg_temp.\"PatientsHistory\" "
                         "FOR EACH ROW EXECUTE FUNCTION pg_temp.take()");
        pg::exec(doctor, "UPDATE public.\"PatientsData\" SET \"Name\" = '改过' WHERE \"RecordId\" = $1",
                 {QByteArray::number(id)});
        EXPECT_EQ(number(doctor, "SELECT count(*) FROM pg_temp.\"PatientsHistory\""), 0);
        pg::Connection owner = m_ward->superuser();
        EXPECT_EQ(number(owner.get(),
                         "SELECT count(*) FROM public.\"PatientsHistory\" WHERE \"RecordId\" = $1 AND "
                         "\"NewText\" = '改过' AND \"Operator\" = $2",
                         {QByteArray::number(id), role.toUtf8()}),
                  1);
        EXPECT_EQ(number(owner.get(), "SELECT count(*) FROM pg_roles WHERE rolname = $1 AND rolsuper",
                         {role.toUtf8()}),
                  0);
    }

    // What every function the ward runs with its owner's rights must be: owned by no superuser,
    // with a search path that ends in pg_temp or leaves it out.
    void expectDefinerFunctionsSafe()
    {
        pg::Connection owner = m_ward->superuser();
        const pg::Result functions = pg::exec(
            owner.get(), "SELECT p.proname, r.rolsuper, r.rolcanlogin, coalesce(array_to_string(p.proconfig, "
                         "'|'), '') FROM pg_proc p JOIN pg_roles r ON r.oid = p.proowner "
                         "WHERE p.prosecdef AND p.pronamespace = 'public'::regnamespace");
        ASSERT_GE(pg::rows(functions.get()), 1);
        for (int r = 0; r < pg::rows(functions.get()); ++r) {
            const std::string name = pg::text(functions.get(), r, 0).toStdString();
            EXPECT_EQ(pg::text(functions.get(), r, 1), QStringLiteral("f")) << name;
            EXPECT_EQ(pg::text(functions.get(), r, 2), QStringLiteral("f")) << name;
            EXPECT_TRUE(pg::text(functions.get(), r, 3).endsWith(QStringLiteral("pg_temp"))) << name;
        }
    }

    std::unique_ptr<WardDatabase> m_ward;
    QString m_zhang;
    QString m_li;
};

TEST_F(DoctorAttackTest, ATemporaryTableCannotTakeTheTrailNorRunCodeAsItsWriter)
{
    auto store = m_ward->openAs(m_zhang);
    const qint64 id = store->insertRecord({{column("Bed"), QStringLiteral("3")}});
    expectDefinerFunctionsSafe();

    pg::Connection doctor = m_ward->as(m_li);
    EXPECT_EQ(refusal(doctor.get(), "CREATE TEMP TABLE \"PatientsHistory\" (a int)"), "42501");
    EXPECT_EQ(refusal(doctor.get(), "CREATE TABLE public.\"Shadow\" (a int)"), "42501");

    // Even where someone gave the doctor the right to make temporary tables, the trail goes
    // to the ward's table and the trigger runs no code of the doctor's.
    pg::exec(m_ward->superuser().get(),
             "GRANT TEMPORARY ON DATABASE " + pg::identifier(m_ward->name()) + " TO " + pg::identifier(m_li));
    pg::Connection granted = m_ward->as(m_li);
    expectTrailNotDiverted(granted.get(), m_li, id);
}

TEST_F(DoctorAttackTest, InitRunAgainRepairsAWardSetUpWithTheOldRights)
{
    auto store = m_ward->openAs(m_zhang);
    const qint64 id = store->insertRecord({{column("Bed"), QStringLiteral("4")}});
    {
        // The rights and function settings an earlier set-up left.
        pg::Connection owner = m_ward->superuser();
        pg::exec(owner.get(),
                 "ALTER FUNCTION public.quillcase_trail() OWNER TO CURRENT_USER;"
                 "ALTER FUNCTION public.quillcase_trail() SET search_path = pg_catalog, public;"
                 "GRANT TEMPORARY ON DATABASE " +
                     pg::identifier(m_ward->name()) +
                     " TO PUBLIC;"
                     "GRANT INSERT ON \"PatientsData\", \"Pictures\", \"PictureFolders\" TO quillcase_doctor;");
    }
    serversetup::initialise(m_ward->superuser().get(), storeColumnList());
    expectDefinerFunctionsSafe();
    pg::Connection doctor = m_ward->as(m_li);
    EXPECT_EQ(refusal(doctor.get(), "CREATE TEMP TABLE \"PatientsHistory\" (a int)"), "42501");
    EXPECT_EQ(refusal(doctor.get(), "INSERT INTO \"PatientsData\" (\"RecordId\", \"Bed\") VALUES (900, '9')"),
              "42501");
    EXPECT_EQ(refusal(doctor.get(), "INSERT INTO \"PictureFolders\" (\"FolderName\", \"CreatedBy\") "
                                    "VALUES ('x', 'someone')"),
              "42501");
    // The records and the desktop's work go on as before.
    store->loadRecord(id);
    store->updateRecord(id, {{column("Name"), QStringLiteral("王五")}});
    EXPECT_EQ(m_ward->openAs(m_li)->loadRecord(id)[column("Name")], QStringLiteral("王五"));
}

TEST_F(DoctorAttackTest, RecordIdsAndBookkeepingAreTheServersOnInsert)
{
    pg::Connection doctor = m_ward->as(m_li);
    const char *refused[] = {
        "INSERT INTO \"PatientsData\" (\"RecordId\", \"Bed\") VALUES (900, '9')",
        "INSERT INTO \"PatientsData\" (\"RecordId\", \"Bed\") OVERRIDING SYSTEM VALUE VALUES (901, '9')",
        "INSERT INTO \"PatientsData\" (\"Bed\", \"Version\") VALUES ('9', 50)",
        "INSERT INTO \"PatientsData\" (\"Bed\", \"ModifiedBy\", \"ModifiedAt\") VALUES ('9', 'x', '2000-01-01')",
    };
    for (const char *sql : refused)
        EXPECT_EQ(refusal(doctor.get(), sql), "42501") << sql;
    // The id a doctor's insert gets is the server's next one, and an update cannot move it.
    const qint64 id = number(doctor.get(), "INSERT INTO \"PatientsData\" (\"Bed\") VALUES ('9') RETURNING \"RecordId\"");
    pg::exec(doctor.get(), "UPDATE \"PatientsData\" SET \"RecordId\" = 5000 WHERE \"RecordId\" = $1",
             {QByteArray::number(id)});
    EXPECT_EQ(number(doctor.get(), "SELECT max(\"RecordId\") FROM \"PatientsData\""), id);
}

TEST_F(DoctorAttackTest, PictureBlocksGoOnlyWithTheirPictureAndItsAuthorIsTheServers)
{
    pg::Connection zhang = m_ward->as(m_zhang);
    pg::exec(zhang.get(), "BEGIN");
    pg::exec(zhang.get(), "INSERT INTO \"PictureFolders\" (\"FolderName\") VALUES ('1-甲')");
    const qint64 picture =
        number(zhang.get(), "INSERT INTO \"Pictures\" (\"FolderId\", \"FileName\") SELECT \"FolderId\", 'a.jpg' "
                            "FROM \"PictureFolders\" RETURNING \"PictureId\"");
    const QByteArray id = QByteArray::number(picture);
    pg::exec(zhang.get(), "INSERT INTO \"PictureBlocks\" VALUES ($1, 0, '\\x01')", {id});
    pg::exec(zhang.get(), "COMMIT");

    struct Attempt
    {
        PGconn *doctor;
        QByteArray sql;
    };
    pg::Connection li = m_ward->as(m_li);
    const Attempt attempts[] = {
        // Another doctor's picture, and the author's own once it is stored.
        {li.get(), "INSERT INTO \"PictureBlocks\" VALUES (" + id + ", 1, '\\x02')"},
        {zhang.get(), "INSERT INTO \"PictureBlocks\" VALUES (" + id + ", 1, '\\x02')"},
        // An author, a time or an id of the doctor's choosing.
        {li.get(), "INSERT INTO \"Pictures\" (\"FolderId\", \"FileName\", \"AddedBy\") SELECT \"FolderId\", "
                   "'b.jpg', 'someone' FROM \"PictureFolders\""},
        {li.get(), "INSERT INTO \"Pictures\" (\"FolderId\", \"FileName\", \"AddedAt\") SELECT \"FolderId\", "
                   "'b.jpg', '2000-01-01' FROM \"PictureFolders\""},
        {li.get(), "INSERT INTO \"Pictures\" (\"PictureId\", \"FolderId\", \"FileName\") OVERRIDING SYSTEM "
                   "VALUE SELECT 77, \"FolderId\", 'b.jpg' FROM \"PictureFolders\""},
        {li.get(), "INSERT INTO \"PictureFolders\" (\"FolderName\", \"CreatedBy\") VALUES ('2-乙', 'someone')"},
    };
    for (const Attempt &attempt : attempts)
        EXPECT_EQ(refusal(attempt.doctor, attempt.sql), "42501") << attempt.sql.constData();

    pg::Connection owner = m_ward->superuser();
    EXPECT_EQ(number(owner.get(), "SELECT count(*) FROM \"PictureBlocks\""), 1);
    EXPECT_EQ(number(owner.get(), "SELECT count(*) FROM \"Pictures\" WHERE \"AddedBy\" = $1",
                     {m_zhang.toUtf8()}),
              1);
}

TEST_F(DoctorAttackTest, AnnouncementsADoctorSendsAreNotBelieved)
{
    auto zhang = m_ward->openAs(m_zhang);
    auto listener = m_ward->openAs(m_li);
    const qint64 first = zhang->insertRecord({{column("Bed"), QStringLiteral("1")}});
    const auto hear = [&](size_t wanted) {
        std::vector<qint64> heard;
        QElapsedTimer clock;
        clock.start();
        while (heard.size() < wanted && clock.elapsed() < 3000) {
            pollfd watch{listener->socket(), POLLIN, 0};
            ::poll(&watch, 1, 100);
            for (qint64 id : listener->takeChangedRecords())
                heard.push_back(id);
        }
        return heard;
    };
    EXPECT_EQ(hear(1), std::vector<qint64>{first});

    // Replayed, of a version never stored, of a record that does not exist, a restore that
    // never was, and text that is no announcement.
    pg::Connection forger = m_ward->as(m_zhang);
    const QByteArray channel(serverschema::changeChannel);
    const QByteArray f = QByteArray::number(first);
    for (const QByteArray &payload :
         {f + ":1", f + ":9", QByteArray("99999:1"), QByteArray("0:forged"), QByteArray("0"), f,
          QByteArray("-1:1"), QByteArray("x")})
        pg::exec(forger.get(), "SELECT pg_notify($1, $2)", {channel, payload});
    // A real post after them is heard alone.
    const qint64 second = zhang->insertRecord({{column("Bed"), QStringLiteral("2")}});
    EXPECT_EQ(hear(2), std::vector<qint64>{second});
}

} // namespace
