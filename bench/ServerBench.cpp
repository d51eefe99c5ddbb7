/*
 * Prints, as Markdown table rows, the timings of a ward held on a PostgreSQL server. It builds an
 * encrypted file of synthetic records and creates a scratch database named after this process. The
 * file is imported into that database, and then list loading, record reads and posts, note saves,
 * backups, concurrent posting, restore and vacuum are timed there in order. The scratch database
 * is dropped at the end, or dropped if it exists when an Error escapes. concurrentPosts checks for
 * lost updates by appending a unique token to a shared column on each accepted post and then
 * counting each token in the final values.
 */
#include "bench/ServerBench.h"

#include "bench/SyntheticRecords.h"
#include "store/ColumnTable.h"
#include "store/file/BackupCheck.h"
#include "store/file/PatientStore.h"
#include "store/file/SqlCipher.h"
#include "store/CourseTypes.h"
#include "store/server/PgConnection.h"
#include "store/server/ServerSetup.h"
#include "store/server/ServerStore.h"
#include "store/StoreColumnList.h"
#include "store/ward/WardImport.h"
#include "store/ward/WardStore.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString secondsText(double seconds)
{
    // 0.0004 s gives "400 µs", 0.0123 s gives "12.3 ms" and 2.5 s gives "2.50 s".
    if (seconds < 0.001)
        return QString::number(seconds * 1e6, 'f', 0) + QStringLiteral(" µs");
    return seconds < 1.0 ? QString::number(seconds * 1000.0, 'f', 1) + QStringLiteral(" ms")
                         : QString::number(seconds, 'f', 2) + QStringLiteral(" s");
}

void row(const QString &step, const QString &figure, const QString &target = {})
{
    std::printf("| %s | %s | %s |\n", qPrintable(step), qPrintable(figure), qPrintable(target));
}

// psql's own scan of the list columns, as the yardstick for the list.
std::optional<double> psqlScan(const QString &connection)
{
    // With no psql on the path, or any run that fails, there is no yardstick, and the list target
    // is printed without the ratio.
    if (QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty())
        return std::nullopt;
    QByteArrayList names;
    for (const QString &name : columns::listColumns())
        names << pg::identifier(name);
    const QString sql = QStringLiteral("SELECT \"RecordId\", %1 FROM \"PatientsData\"")
                            .arg(QString::fromUtf8(names.join(", ")));
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QProcess process;
        const Clock::time_point start = Clock::now();
        // The output goes to /dev/null, so the time covers starting psql, connecting and running
        // the scan, but no writing of rows.
        process.start(QStringLiteral("psql"), {connection, QStringLiteral("-qAtc"), sql, QStringLiteral("-o"),
                                               QStringLiteral("/dev/null")});
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            return std::nullopt;
        best = std::min(best, secondsSince(start));
    }
    return best;
}

// Twenty connections posting to a few hundred shared records; every accepted post appends
// its own token, so a lost update would show as a missing token.
void concurrentPosts(const QString &connection, const std::vector<qint64> &ids, int seconds)
{
    constexpr int doctors = 20;
    const int column = columns::indexOf(QStringLiteral("tmp20"));
    std::atomic<long> accepted{0}, refused{0}, failed{0};
    std::vector<std::vector<std::pair<qint64, QString>>> tokens(doctors);
    std::vector<std::thread> threads;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    for (int d = 0; d < doctors; ++d) {
        threads.emplace_back([&, d] {
            // Each thread seeds its generator from its own number, so the draws of record ids
            // repeat from run to run.
            std::mt19937 random(unsigned(d + 1));
            std::uniform_int_distribution<size_t> any(0, ids.size() - 1);
            std::unique_ptr<ServerStore> store;
            try {
                // Each thread uses a connection of its own. If opening fails, it counts once as
                // failed and that thread posts nothing.
                store = ServerStore::open(connection, storeColumnList());
            } catch (const Error &) {
                ++failed;
                return;
            }
            for (long n = 0; Clock::now() < end; ++n) {
                const qint64 id = ids[any(random)];
                const QString token = QStringLiteral(";%1-%2").arg(d).arg(n);
                try {
                    const QStringList values = store->loadRecord(id);
                    store->updateRecord(id, {{column, values.at(column) + token}});
                    // Each thread writes only its own token list, so no lock is needed; the lists
                    // are read only after every join.
                    tokens[size_t(d)].emplace_back(id, token);
                    ++accepted;
                } catch (const Error &error) {
                    // Errors whose message starts with the store's refusal text are counted as
                    // stale refusals; all other errors count as failures.
                    if (error.message().startsWith(QStringLiteral("该病历已被")))
                        ++refused;
                    else
                        ++failed;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    auto check = ServerStore::open(connection, storeColumnList());
    long lost = 0;
    QHash<qint64, QString> finals;
    for (const auto &list : tokens)
        for (const auto &[id, token] : list) {
            if (!finals.contains(id))
                finals.insert(id, check->loadRecord(id).at(column));
            // A token must appear followed by ';' or at the very end. Otherwise ";3-1" would also
            // match inside ";3-12". Anything other than exactly one match counts as lost.
            if (finals.value(id).count(token + QLatin1Char(';')) +
                    (finals.value(id).endsWith(token) ? 1 : 0) !=
                1)
                ++lost;
        }
    row(QStringLiteral("%1 doctors posting for %2 s: accepted posts per second").arg(doctors).arg(seconds),
        QString::number(double(accepted) / seconds, 'f', 0),
        QStringLiteral("refused as stale %1, failed %2").arg(long(refused)).arg(long(failed)));
    row(QStringLiteral("lost updates"), QString::number(lost), QStringLiteral("0"));
}

} // namespace

int runServerBench(const QString &connection, qint64 count, int concurrentSeconds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quillcase.dat"));
    // Naming the database after the process id keeps two runs on one server from using the same
    // scratch database.
    const QString database = QStringLiteral("quillcase_bench_%1").arg(::getpid());
    std::unique_ptr<pg::Connection> admin;
    try {
        admin = std::make_unique<pg::Connection>(pg::connect(connection));
        row(QStringLiteral("step"), QStringLiteral("figure"), QStringLiteral("target"));
        row(QStringLiteral("----"), QStringLiteral("------"), QStringLiteral("------"));
        Clock::time_point start = Clock::now();
        PatientStore::create(file);
        SyntheticRecords().fill(file, count);
        {
            // The server keeps one open record per bed: give every synthetic record its own.
            sqlite3 *db = storedb::openKeyed(file);
            storedb::exec(
                db, "UPDATE PatientsData SET Bed = CASE WHEN Bed GLOB '[0-9]*' THEN CAST(rowid AS TEXT) "
                    "ELSE Bed || '-' || rowid END");
            storedb::closeQuietly(db);
        }
        row(QStringLiteral("generate %1 records").arg(count), secondsText(secondsSince(start)));

        pg::exec(admin->get(),
                 "CREATE DATABASE " + pg::identifier(database) + " ENCODING 'UTF8' TEMPLATE template0");
        const QString ward = connection + QStringLiteral(" dbname=") + database;
        {
            pg::Connection setup = pg::connect(ward);
            serversetup::initialise(setup.get(), storeColumnList());
            start = Clock::now();
            wardimport::importFile(setup.get(), file);
            row(QStringLiteral("quillcase-ward import"), secondsText(secondsSince(start)));
            // Runs after the import and before the timings, so the planner has statistics for the
            // imported rows.
            pg::exec(setup.get(), "VACUUM (ANALYZE) \"PatientsData\"");
        }

        std::unique_ptr<ServerStore> store;
        std::vector<ListRow> list;
        double firstList = 0, bestList = 1e9;
        for (int run = 0; run < 5; ++run) {
            // The previous list and connection are released before the clock starts, so every run
            // pays for a new connection and a full load.
            list = {};
            store.reset();
            start = Clock::now();
            store = ServerStore::open(ward, storeColumnList());
            list = store->loadList();
            const double elapsed = secondsSince(start);
            if (run == 0)
                firstList = elapsed;
            bestList = std::min(bestList, elapsed);
        }
        const std::optional<double> psql = psqlScan(ward);
        row(QStringLiteral("connect and load the list (%1 rows), first / best of 5").arg(list.size()),
            secondsText(firstList) + QStringLiteral(" / ") + secondsText(bestList),
            psql ? QStringLiteral("< 1 s, <= 1.5 x psql: %1 x").arg(bestList / *psql, 0, 'f', 2)
                 : QStringLiteral("< 1 s"));
        if (psql)
            row(QStringLiteral("psql's scan of the list columns, best of 5"), secondsText(*psql));

        std::mt19937 random(7);
        // Needs a non-empty list; the same seed replays the same 1000 record ids each time.
        std::uniform_int_distribution<size_t> anyRow(0, list.size() - 1);
        std::vector<double> loads, posts;
        const int name = columns::indexOf(QStringLiteral("Name"));
        for (int i = 0; i < 1000; ++i) {
            const qint64 id = list[anyRow(random)].rowId;
            Clock::time_point one = Clock::now();
            const QStringList values = store->loadRecord(id);
            loads.push_back(secondsSince(one));
            // Every fifth read is followed by a post, which gives 200 posts, so posts[100] is
            // their median, as loads[500] is for the 1000 reads.
            if (i % 5 == 0) {
                one = Clock::now();
                store->updateRecord(id, {{name, values.at(name) + QStringLiteral("甲")}});
                posts.push_back(secondsSince(one));
            }
        }
        std::sort(loads.begin(), loads.end());
        std::sort(posts.begin(), posts.end());
        row(QStringLiteral("make a record current (loadRecord), median of 1000"), secondsText(loads[500]),
            QStringLiteral("< 5 ms"));
        row(QStringLiteral("post one changed record, median of 200"), secondsText(posts[100]),
            QStringLiteral("< 10 ms"));

        // A course note's save: a new note, then a change of it, with the server's rules and trail.
        course::CourseNote note;
        note.recordId = list.front().rowId;
        // Falls back to the first row if every record is archived.
        for (const ListRow &candidate : list)
            if (!store->isArchived(candidate.rowId)) {
                note.recordId = candidate.rowId;
                break;
            }
        note.kind = course::kDaily;
        note.recordedAt = QDateTime::currentDateTime();
        std::vector<double> noteSaves;
        for (int i = 0; i < 200; ++i) {
            // Even passes save a new note (id 0); odd passes change the note just returned, which
            // carries the id assigned by the server.
            if (i % 2 == 0) {
                note.id = 0;
                note.body = QStringLiteral("患者一般情况可，继续目前治疗。");
            } else {
                note.body += QStringLiteral("复查血常规。");
            }
            const Clock::time_point one = Clock::now();
            note = store->saveNote(note);
            noteSaves.push_back(secondsSince(one));
        }
        std::sort(noteSaves.begin(), noteSaves.end());
        row(QStringLiteral("save a course note (new or changed), median of 200"), secondsText(noteSaves[100]),
            QStringLiteral("< 10 ms"));
        store.reset();

        std::vector<qint64> shared;
        // Spreads up to 300 ids evenly over the list. With 1000 rows the stride is 3, giving ids
        // at rows 0, 3, … 897.
        for (size_t i = 0; i < list.size() && shared.size() < 300;
             i += std::max<size_t>(1, list.size() / 300))
            shared.push_back(list[i].rowId);
        {
            auto wardStore = WardStore::open(ward, storeColumnList());
            const QString copy = dir.filePath(QStringLiteral("ward.dat"));
            start = Clock::now();
            wardStore->backup(copy);
            row(QStringLiteral("Ctrl+B on the server: encrypted copy of %1 records").arg(list.size()),
                secondsText(secondsSince(start)));
            start = Clock::now();
            wardStore->backup(dir.filePath(QStringLiteral("ward.xml")));
            row(QStringLiteral("Ctrl+B on the server: the three XML files"), secondsText(secondsSince(start)));
            // Runs between the backup and the restore, so the restore overwrites the posts and has
            // to take a safety copy first.
            concurrentPosts(ward, shared, concurrentSeconds);
            start = Clock::now();
            wardStore->restore(backupcheck::check(copy, {storedb::defaultKey()}), dir.path(),
                               QDateTime::currentDateTime());
            row(QStringLiteral("restore the encrypted copy into the server after the posts (safety copy "
                               "included)"),
                secondsText(secondsSince(start)));
            start = Clock::now();
            wardStore->vacuum();
            row(QStringLiteral("VACUUM (ANALYZE) of the ward"), secondsText(secondsSince(start)));
        }
        // FORCE ends any connection still open to the scratch database so that the drop goes
        // through.
        pg::exec(admin->get(), "DROP DATABASE " + pg::identifier(database) + " WITH (FORCE)");
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        if (admin) {
            try {
                // Cleanup after a failure. Its own errors are ignored, so the first error stays
                // the one printed.
                pg::exec(admin->get(),
                         "DROP DATABASE IF EXISTS " + pg::identifier(database) + " WITH (FORCE)");
            } catch (const Error &) {
            }
        }
        return 1;
    }
    return 0;
}
