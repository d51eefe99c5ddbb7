// What only the ward server does: versions, the trail by trigger, rights, announcements, set-up.
#include "TestServer.h"

#include "store/ColumnTable.h"
#include "store/server/ServerSchema.h"
#include "text/Error.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <functional>

using servertest::WardDatabase;

namespace {

// Index of a named column in the column table, in the form the stores take it.
int column(const char *name)
{
    return columns::indexOf(QString::fromUtf8(name));
}

// Returns the message of the Error that work throws, or a marker text when it throws none, so an
// accepted call fails the comparisons plainly.
QString messageOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

class ServerStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QC_REQUIRE_SERVER();
        m_ward = std::make_unique<WardDatabase>();
        // addDoctor returns the role name, and its argument is the display name, as the role and
        // display-name test shows.
        m_zhang = m_ward->addDoctor(QStringLiteral("张医生"));
        m_li = m_ward->addDoctor(QStringLiteral("李医生"));
    }

    std::unique_ptr<WardDatabase> m_ward;
    QString m_zhang;
    QString m_li;
};

TEST_F(ServerStoreTest, StalePostIsRefusedNamingTheOtherDoctorAndTheTime)
{
    auto zhang = m_ward->openAs(m_zhang);
    auto li = m_ward->openAs(m_li);
    const qint64 id =
        zhang->insertRecord({{column("Bed"), QStringLiteral("7")}, {column("Name"), QStringLiteral("赵六")}});
    // Both desktops load the record, so each holds its current version.
    zhang->loadRecord(id);
    li->loadRecord(id);

    // The first desktop's post moves the stored version past the one the second desktop loaded.
    zhang->updateRecord(id, {{column("complaint"), QStringLiteral("张医生写的主诉")}});
    // Looking at the record (as the quality checks do) shows the newer text but does not make
    // the older edit current.
    EXPECT_EQ(li->peekRecord(id)[column("complaint")], QStringLiteral("张医生写的主诉"));
    // The refusal names the other doctor and the time of the change, in the form the expression
    // matches.
    const QString refused = messageOf([&] {
        li->updateRecord(id, {{column("complaint"), QStringLiteral("李医生写的")}});
    });
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^该病历已被 张医生 于 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                          "修改并保存，本次修改未保存。$"))
            .match(refused)
            .hasMatch())
        << refused.toStdString();
    // The refused post changed nothing that was stored.
    EXPECT_EQ(zhang->loadRecord(id)[column("complaint")], QStringLiteral("张医生写的主诉"));

    // Refused again until the newer version is loaded; then the post goes through.
    EXPECT_THROW(li->updateRecord(id, {{column("complaint"), QStringLiteral("李医生写的")}}), Error);
    // Reloading takes the newer version, after which the same post is accepted.
    li->loadRecord(id);
    li->updateRecord(id, {{column("complaint"), QStringLiteral("李医生写的")}});
    // Each desktop's own posts move its version along: a second post needs no reload.
    li->updateRecord(id, {{column("T"), QStringLiteral("36.5")}});
    EXPECT_EQ(zhang->loadRecord(id)[column("complaint")], QStringLiteral("李医生写的"));
    // An id that names no record is refused as well.
    EXPECT_THROW(li->updateRecord(id + 99, {{column("T"), QStringLiteral("1")}}), Error);
}

TEST_F(ServerStoreTest, AChangeOfTheSameRoleElsewhereIsNotNamedAsAnotherDoctors)
{
    auto here = m_ward->openAs(m_zhang);
    // Two stores signed in as the same role, as on two desktops.
    auto elsewhere = m_ward->openAs(m_zhang);
    const qint64 id = here->insertRecord({{column("Bed"), QStringLiteral("7")}});
    elsewhere->loadRecord(id);
    here->updateRecord(id, {{column("complaint"), QStringLiteral("这里写的")}});
    // Here the refusal says the change was made by this role elsewhere, instead of naming a
    // doctor.
    const QString refused =
        messageOf([&] { elsewhere->updateRecord(id, {{column("complaint"), QStringLiteral("别处写的")}}); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("该病历已于 ")) && refused.contains(QStringLiteral("由本角色在另一处")))
        << refused.toStdString();
    // The same text sent from elsewhere is no conflict: it is what is stored.
    elsewhere->updateRecord(id, {{column("complaint"), QStringLiteral("这里写的")}});
}

TEST_F(ServerStoreTest, ABedHoldsOneRecordNotArchived)
{
    auto store = m_ward->openAs(m_zhang);
    const qint64 first = store->insertRecord({{column("Bed"), QStringLiteral("7")}});
    const qint64 other = store->insertRecord({{column("Bed"), QStringLiteral("8")}});
    const QString exists = QStringLiteral("床号7已经存在，继续编辑或删除重建！");
    // A second open record in bed 7 is refused, whether it is inserted or moved there by an
    // update.
    EXPECT_EQ(messageOf([&] { store->insertRecord({{column("Bed"), QStringLiteral("7")}}); }), exists);
    store->loadRecord(other);
    EXPECT_EQ(messageOf([&] { store->updateRecord(other, {{column("Bed"), QStringLiteral("7")}}); }), exists);
    // The record moved by the refused update keeps bed 8.
    EXPECT_EQ(store->loadRecord(other)[column("Bed")], QStringLiteral("8"));
    // The refused post left the version alone: the next one is accepted.
    store->updateRecord(other, {{column("Name"), QStringLiteral("钱七")}});

    // Archiving the first record frees bed 7.
    store->archiveRecord(first);
    EXPECT_TRUE(store->isArchived(first));
    const qint64 second = store->insertRecord({{column("Bed"), QStringLiteral("7")}});
    // findBed returns the open record, not the archived one.
    EXPECT_EQ(store->findBed(QStringLiteral("7")), second);
    // The count includes the archived record: first, other and second make 3.
    EXPECT_EQ(store->recordCount(), 3);
}

TEST_F(ServerStoreTest, ArchivedRecordsAreReadOnlyOnTheServer)
{
    auto store = m_ward->openAs(m_zhang);
    const qint64 id =
        store->insertRecord({{column("Bed"), QStringLiteral("3")}, {column("Name"), QStringLiteral("孙八")}});
    // The record is archived and then loaded, so the refusal is for the archive and not for a
    // stale version.
    store->archiveRecord(id);
    store->loadRecord(id);
    EXPECT_EQ(messageOf([&] {
                  store->updateRecord(id, {{column("Name"), QStringLiteral("改")}});
              }),
              QStringLiteral("该病历已归档，只能查看，不能修改。"));
    // Not only the program: the doctor's role itself cannot change it, nor lift the flag.
    pg::Connection raw = m_ward->as(m_li);
    // Plain SQL as another doctor, touching every row, is refused with the archived state, and so
    // is clearing ArchivedAt.
    for (const char *sql : {"UPDATE \"PatientsData\" SET \"Name\" = 'x'",
                            "UPDATE \"PatientsData\" SET \"ArchivedAt\" = NULL"}) {
        try {
            pg::exec(raw.get(), sql);
            ADD_FAILURE() << sql << " was accepted";
        } catch (const pg::ServerError &error) {
            EXPECT_EQ(error.sqlState(), serverschema::archivedState) << sql;
        }
    }
    // The name is still the one inserted.
    EXPECT_EQ(store->loadRecord(id)[column("Name")], QStringLiteral("孙八"));
}

TEST_F(ServerStoreTest, TrailIsWrittenByTheServerAndADoctorCannotForgeOrDeleteIt)
{
    auto store = m_ward->openAs(m_zhang);
    const qint64 id =
        store->insertRecord({{column("Bed"), QStringLiteral("5")}, {column("Name"), QStringLiteral("周九")}});
    // Name changes and age goes from empty to 40, while sex is sent as empty but was already
    // empty.
    store->updateRecord(id, {{column("Name"), QStringLiteral("周玖")},
                             {column("age"), QStringLiteral("40")},
                             {column("sex"), QString()}});

    pg::Connection doctor = m_ward->as(m_li);
    const pg::Result trail =
        pg::exec(doctor.get(), "SELECT \"RecordId\", \"Bed\", \"ColumnName\", \"OldText\", \"NewText\", "
                               "\"Operator\", \"ChangedAt\" FROM \"PatientsHistory\" ORDER BY \"HistoryId\"");
    ASSERT_EQ(pg::rows(trail.get()), 4); // Bed and Name on insert, Name and age on update; sex stayed empty
    // ChangedAt reads back as ISO text with a UTC offset.
    const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
    // Each row is written as column|old|new; an insert has no old text.
    const QStringList expected = {QStringLiteral("Bed||5"), QStringLiteral("Name||周九"),
                                  QStringLiteral("Name|周九|周玖"), QStringLiteral("age||40")};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(pg::int64(trail.get(), r, 0), id);
        // Every row carries the record's bed, 5, as it was at the time of the change.
        EXPECT_EQ(pg::text(trail.get(), r, 1), QStringLiteral("5"));
        EXPECT_EQ(QStringList(
                      {pg::text(trail.get(), r, 2), pg::text(trail.get(), r, 3), pg::text(trail.get(), r, 4)})
                      .join(QLatin1Char('|')),
                  expected[r]);
        // The operator is the role that made the change, although the rows are read by the other
        // doctor's role.
        EXPECT_EQ(pg::text(trail.get(), r, 5), m_zhang);
        EXPECT_TRUE(iso.match(pg::text(trail.get(), r, 6)).hasMatch())
            << pg::text(trail.get(), r, 6).toStdString();
    }

    // What a doctor's role may not do, whatever the desktop sends.
    const char *refused[] = {
        "INSERT INTO \"PatientsHistory\" (\"RecordId\", \"ColumnName\", \"Operator\", \"ChangedAt\") "
        "VALUES (1, 'Name', 'someone', '2000-01-01T00:00:00+00:00')",
        "UPDATE \"PatientsHistory\" SET \"Operator\" = 'someone'",
        "DELETE FROM \"PatientsHistory\"",
        "TRUNCATE \"PatientsHistory\"",
        "DELETE FROM \"PatientsData\"",
        "TRUNCATE \"PatientsData\"",
        "ALTER TABLE \"PatientsData\" DISABLE TRIGGER \"PatientsTrail\"",
        "INSERT INTO \"QuillcaseDoctors\" VALUES ('x', 'y')",
        "UPDATE \"QuillcaseSettings\" SET \"Value\" = '2'",
    };
    // Each statement must fail with 42501, PostgreSQL's insufficient-privilege code, not merely
    // fail.
    for (const char *sql : refused) {
        try {
            pg::exec(doctor.get(), sql);
            ADD_FAILURE() << sql << " was accepted";
        } catch (const pg::ServerError &error) {
            EXPECT_TRUE(error.sqlState() == "42501") << sql << ": " << error.sqlState().constData();
        }
    }
    // The bookkeeping columns are the server's: a version, an author and a time sent along are replaced.
    pg::exec(doctor.get(), "UPDATE \"PatientsData\" SET \"Version\" = 100, \"ModifiedBy\" = 'someone', "
                           "\"ModifiedAt\" = '2000-01-01', \"Name\" = '周久'");
    const pg::Result row =
        pg::exec(doctor.get(), "SELECT \"Version\", \"ModifiedBy\", \"ModifiedAt\" > now() - "
                               "interval '1 hour' FROM \"PatientsData\"");
    // The version is 1 after the insert, 2 after the first doctor's update and 3 after this
    // statement; the 100 that was sent is ignored.
    EXPECT_EQ(pg::int64(row.get(), 0, 0), 3);
    // ModifiedBy is the role that ran the statement rather than the name sent, and ModifiedAt is
    // recent rather than the old time sent.
    EXPECT_EQ(pg::text(row.get(), 0, 1), m_li);
    EXPECT_EQ(pg::text(row.get(), 0, 2), QStringLiteral("t"));
    // Ordering by a comparison puts false before true, so the second doctor's group is row 1.
    const pg::Result last = pg::exec(doctor.get(),
                                     "SELECT \"Operator\", count(*) FROM \"PatientsHistory\" "
                                     "GROUP BY \"Operator\" ORDER BY \"Operator\" = $1",
                                     {m_li.toUtf8()});
    ASSERT_EQ(pg::rows(last.get()), 2);
    EXPECT_EQ(pg::text(last.get(), 1, 0), m_li);
    // This statement left a single trail row, for the Name change; the bookkeeping columns added
    // none.
    EXPECT_EQ(pg::int64(last.get(), 1, 1), 1);
}

TEST_F(ServerStoreTest, OtherDesktopsHearOfEveryStoredRecord)
{
    auto zhang = m_ward->openAs(m_zhang);
    auto li = m_ward->openAs(m_li);
    // Nothing is pending before the first desktop writes.
    EXPECT_TRUE(li->takeChangedRecords().empty());
    const qint64 added = zhang->insertRecord({{column("Bed"), QStringLiteral("1")}});
    const qint64 other = zhang->insertRecord({{column("Bed"), QStringLiteral("2")}});
    zhang->updateRecord(added, {{column("Name"), QStringLiteral("吴十")}});
    zhang->archiveRecord(other);

    std::vector<qint64> heard;
    QElapsedTimer clock;
    clock.start();
    // Polls the socket in 100 ms steps for up to two seconds until two distinct ids are heard,
    // keeping each id once in the order it was first heard.
    while (heard.size() < 2 && clock.elapsed() < 2000) {
        pollfd watch{li->socket(), POLLIN, 0};
        ::poll(&watch, 1, 100);
        for (qint64 id : li->takeChangedRecords())
            if (std::find(heard.begin(), heard.end(), id) == heard.end())
                heard.push_back(id);
    }
    // Two inserts, an update and an archive collapse to the two ids, added before other.
    EXPECT_EQ(heard, (std::vector<qint64>{added, other}));
    // A desktop is not told of its own posts.
    EXPECT_TRUE(zhang->takeChangedRecords().empty());
}

TEST_F(ServerStoreTest, TheServersOwnBedOrderAgreesWithTheDesktops)
{
    auto store = m_ward->openAs(m_zhang);
    // Beds that stress ordering: leading zeros of several lengths, a leading space, the empty
    // text, letters of both cases, characters beyond plain ASCII, and two numbers too large for 64
    // bits.
    for (const char *bed : {"10", "2", "02", "002", "0", "00", "加1", " 3", "12a", "", "𠀀", "\uE000", "3",
                            "a", "B", "99999999999999999999", "100000000000000000000"})
        store->insertRecord({{column("Bed"), QString::fromUtf8(bed)}});
    StoreColumns serverOrder = storeColumnList();
    // With orderList cleared, this store's list comes in the order the server sorts, while the
    // first store keeps the desktop's ordering; both must give the same row ids.
    serverOrder.orderList = nullptr;
    auto bySql = ServerStore::open(m_ward->connectionString(m_zhang), serverOrder);
    std::vector<qint64> desktop, server;
    for (const ListRow &row : store->loadList())
        desktop.push_back(row.rowId);
    for (const ListRow &row : bySql->loadList())
        server.push_back(row.rowId);
    EXPECT_EQ(server, desktop);
}

TEST_F(ServerStoreTest, SignedInRoleAndItsDisplayName)
{
    auto store = m_ward->openAs(m_zhang);
    // The role is the login name, and the display name is the one given to addDoctor.
    EXPECT_EQ(store->role(), m_zhang);
    EXPECT_EQ(store->displayName(), QStringLiteral("张医生"));
}

TEST_F(ServerStoreTest, TheClockThatStampsTheTrailIsTheServers)
{
    auto store = m_ward->openAs(m_zhang);
    // stampingClock gives the server's time, which must be present for a ward store.
    const std::optional<QDateTime> server = store->stampingClock();
    ASSERT_TRUE(server.has_value());
    // The test cluster runs on this machine: one clock.
    EXPECT_LE(std::abs(server->secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(ServerStoreTest, SeveralHostsWithTheFirstDownConnectToTheSecond)
{
    const int closedPort = 1; // nobody listens there: the connection is refused at once
    const QString cluster = servertest::clusterConnection();
    // The cluster's port is taken from its connection string.
    const QString port = QRegularExpression(QStringLiteral("port=(\\d+)")).match(cluster).captured(1);
    // Two hosts with the closed port first; target_session_attrs=read-write makes libpq settle
    // only on a writable server.
    const QString hosts =
        QStringLiteral("host=127.0.0.1,127.0.0.1 port=%1,%2 target_session_attrs=read-write "
                       "connect_timeout=5 user=%3 dbname=%4")
            .arg(closedPort)
            .arg(port, m_zhang, m_ward->name());
    auto store = ServerStore::open(hosts, storeColumnList());
    // The store's path names the second port, so the first host was passed over.
    EXPECT_TRUE(store->path().contains(QStringLiteral(":") + port + QStringLiteral("/")))
        << store->path().toStdString();
    // The fresh ward holds no records.
    EXPECT_EQ(store->recordCount(), 0);
}

TEST_F(ServerStoreTest, UnusableServersAreRefusedWithClearMessages)
{
    const QString unreachable = messageOf([&] {
        ServerStore::open(QStringLiteral("host=127.0.0.1 port=1 connect_timeout=5 dbname=x"),
                          storeColumnList());
    });
    EXPECT_TRUE(unreachable.startsWith(QStringLiteral("无法连接病区服务器……"))) << unreachable.toStdString();
    // A port that is not a number fails before any connection, with the same opening message.
    EXPECT_TRUE(messageOf([&] {
                    ServerStore::open(QStringLiteral("host=127.0.0.1 port=notaport"), storeColumnList());
                }).startsWith(QStringLiteral("无法连接病区服务器……")));

    // A role the ward never made a doctor.
    const QString stranger = servertest::uniqueName("qcstranger");
    // A login role created outside the ward's doctor setup.
    pg::exec(m_ward->superuser().get(), "CREATE ROLE " + pg::identifier(stranger) + " LOGIN");
    EXPECT_TRUE(messageOf([&] { m_ward->openAs(stranger); }).contains(QStringLiteral("没有权限")));

    // A database without the ward's tables, and one of another layout version.
    pg::Connection admin = pg::connect(servertest::clusterConnection());
    const QString bare = servertest::uniqueName("qcbare");
    // Using template0 with UTF8 gives an empty database whatever template1 holds.
    pg::exec(admin.get(), "CREATE DATABASE " + pg::identifier(bare) + " TEMPLATE template0 ENCODING 'UTF8'");
    const QString bareConnection = servertest::clusterConnection() + QStringLiteral(" dbname=") + bare;
    EXPECT_TRUE(messageOf([&] {
                    ServerStore::open(bareConnection, storeColumnList());
                }).contains(QStringLiteral("quillcase-ward init")));
    // The bare database is dropped once its refusal has been checked.
    pg::exec(admin.get(), "DROP DATABASE " + pg::identifier(bare));

    // Sets a schema version beyond the one this program works with.
    pg::exec(m_ward->superuser().get(),
             "UPDATE \"QuillcaseSettings\" SET \"Value\" = '99' WHERE \"Name\" = 'SchemaVersion'");
    // Both opening and initialising refuse, and both name version 99.
    EXPECT_TRUE(messageOf([&] { m_ward->openAs(m_zhang); }).contains(QStringLiteral("第 99 版")));
    EXPECT_TRUE(messageOf([&] {
                    serversetup::initialise(m_ward->superuser().get(), storeColumnList());
                }).contains(QStringLiteral("第 99 版")));
}

TEST_F(ServerStoreTest, InitIsRepeatableAndRefusesADatabaseHoldingOtherTables)
{
    auto store = m_ward->openAs(m_zhang);
    const qint64 id = store->insertRecord({{column("Bed"), QStringLiteral("9")}});
    // Initialising a ward in use keeps its records, and the store's next post is still accepted.
    serversetup::initialise(m_ward->superuser().get(), storeColumnList());
    EXPECT_EQ(store->loadRecord(id)[column("Bed")], QStringLiteral("9"));
    store->updateRecord(id, {{column("Name"), QStringLiteral("郑一")}});

    pg::Connection admin = pg::connect(servertest::clusterConnection());
    const QString other = servertest::uniqueName("qcother");
    pg::exec(admin.get(), "CREATE DATABASE " + pg::identifier(other) + " TEMPLATE template0 ENCODING 'UTF8'");
    {
        // Scoped so this connection closes before the database is dropped, since PostgreSQL
        // refuses DROP DATABASE while sessions are connected to it.
        pg::Connection foreign =
            pg::connect(servertest::clusterConnection() + QStringLiteral(" dbname=") + other);
        pg::exec(foreign.get(), "CREATE TABLE payroll (a int)");
        // Initialisation refuses a database holding tables of its own and leaves it with its one
        // table, having created nothing.
        EXPECT_THROW(serversetup::initialise(foreign.get(), storeColumnList()), Error);
        const pg::Result tables =
            pg::exec(foreign.get(), "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'");
        EXPECT_EQ(pg::int64(tables.get(), 0, 0), 1);
    }
    pg::exec(admin.get(), "DROP DATABASE " + pg::identifier(other));
}

} // namespace
