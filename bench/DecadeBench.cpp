// Measures how a store of many records, most of them archived, starts, searches and switches,
// either in an encrypted SQLite file or on a PostgreSQL server. benchDecade creates and fills the
// file in one transaction, then startFigures runs this program again as a child with
// --decade-start three times, alternating with an outside client's scan of the same list columns.
// runDecadeStart is that child's side and prints its seconds, peak megabytes and rows. The search
// and record switches are then timed in process, every record is unarchived, and the start is
// measured again. benchDecadeOnServer does the same in a database of its own, which it drops
// afterwards even when a step throws.
#define SQLITE_HAS_CODEC 1
#include "bench/DecadeBench.h"

#include "records/RecordSession.h"
#include "search/PatientSearch.h"
#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"
#include "store/file/SqlCipher.h"
#include "store/server/PgConnection.h"
#include "store/server/ServerSetup.h"
#include "store/server/ServerStore.h"
#include "store/StoreColumnList.h"

#include "text/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString seconds(double value)
{
    // Under a second prints milliseconds, with two decimals under 10 ms: 0.0042 gives "4.20 ms",
    // 0.35 gives "350 ms" and 1.234 gives "1.23 s".
    return value < 1.0 ? QString::number(value * 1000.0, 'f', value < 0.01 ? 2 : 0) + QStringLiteral(" ms")
                       : QString::number(value, 'f', 2) + QStringLiteral(" s");
}

// fill picks from these arrays with i % 14, (i / 14) % 11 and i % 8, which match their sizes.
const char *const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱"};
const char *const givens[] = {"建国", "秀英", "志强", "桂兰", "海燕", "文博", "丽娟", "德明", "晓东", "春梅", "子涵"};
const char *const diagnoses[] = {"社区获得性肺炎", "2型糖尿病", "高血压病3级 很高危", "冠状动脉粥样硬化性心脏病",
                                 "慢性阻塞性肺疾病急性加重", "急性脑梗死", "上消化道出血", "慢性心力衰竭"};

// Fills the database with `records` records, each with the list columns and a history of about
// 4 200 characters (some 12.7 KB a record, as a ward's records are), and archives all but the
// `open` newest ones, in one transaction.
void fill(const QString &path, qint64 records, int open)
{
    sqlite3 *db = storedb::openKeyed(path);
    try {
        // All rows and the archiving go in one transaction; if a step throws, the connection is
        // closed before COMMIT, which SQLite treats as a rollback.
        storedb::exec(db, "BEGIN");
        storedb::Statement insert(db, "INSERT INTO PatientsData (Bed, ID, Name, sex, age, marriage, PriDiagnosis, "
                                      "PresentIllness) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        QString history;
        // The sentence is repeated until the text reaches at least 4200 characters, and every
        // record gets this same text.
        while (history.size() < 4200)
            history += QStringLiteral("患者于入院前3天受凉后出现咳嗽、咳痰，痰为白色黏液痰，伴发热，体温最高38.5℃，无胸痛、咯血。");
        for (qint64 i = 1; i <= records; ++i) {
            // Resets the statement so it can be bound and stepped again for the next row.
            insert.reset();
            // Beds cycle 1 to 60: i = 61 gives bed 2.
            insert.bindText(1, QString::number(1 + i % 60));
            insert.bindText(2, QString::number(20160000000LL + i));
            // i = 15 takes surname 1 and given name 1; the given name changes only every 14
            // records.
            insert.bindText(3, QString::fromUtf8(surnames[i % 14]) + QString::fromUtf8(givens[(i / 14) % 11]));
            insert.bindText(4, i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            // Ages run 18 to 97.
            insert.bindText(5, QString::number(18 + i % 80) + QStringLiteral("岁"));
            insert.bindText(6, QStringLiteral("已婚"));
            insert.bindText(7, QString::fromUtf8(diagnoses[i % 8]));
            insert.bindText(8, history);
            insert.next();
        }
        // Archives every row whose rowid is at most records − open. In the freshly created table
        // rowids run 1 to records, so with 100 000 records and 60 open, rowids 1 to 99 940 are
        // archived and the newest 60 stay open.
        storedb::Statement archive(db, "INSERT INTO PatientsArchive (RecordId, ArchivedAt, Operator) SELECT rowid, "
                                       "'2020-01-01 08:00:00', 'bench' FROM PatientsData WHERE rowid <= ?1");
        archive.bindInt64(1, records - open);
        archive.next();
        storedb::exec(db, "COMMIT");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

// Removing every archive row makes every record open for the second start measurement.
void unarchiveAll(const QString &path)
{
    sqlite3 *db = storedb::openKeyed(path);
    storedb::exec(db, "DELETE FROM PatientsArchive");
    sqlite3_close(db);
}

// psql's scan of the list columns of every record, its output thrown away.
std::optional<double> psqlScan(const QString &connection)
{
    // With no psql on the path there is no figure, and the start figure is then printed without a
    // comparison.
    if (QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty())
        return std::nullopt;
    QProcess process;
    const Clock::time_point start = Clock::now();
    // The connection string is psql's first argument; -qAtc runs the query quietly as unaligned
    // tuples only, and -o sends them to /dev/null. The span includes the process start.
    process.start(QStringLiteral("psql"),
                  {connection, QStringLiteral("-qAtc"),
                   QStringLiteral("SELECT \"RecordId\", \"Bed\", \"ID\", \"Name\", \"sex\", \"age\", "
                                  "\"marriage\", \"PriDiagnosis\" FROM \"PatientsData\""),
                   QStringLiteral("-o"), QStringLiteral("/dev/null")});
    process.waitForFinished(-1);
    // A nonzero exit gives no figure.
    return process.exitCode() == 0 ? std::optional<double>(since(start)) : std::nullopt;
}

// The sqlcipher client's scan of the list columns of every record, its output thrown away.
std::optional<double> clientScan(const QString &database)
{
    // A "server:" database goes to psql with the 7-character prefix cut off.
    if (database.startsWith(QStringLiteral("server:")))
        return psqlScan(database.mid(7));
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        return std::nullopt;
    QProcess process;
    // Output goes to the null device, so the parent never reads the rows back.
    process.setStandardOutputFile(QProcess::nullDevice());
    const Clock::time_point start = Clock::now();
    process.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), database});
    process.waitForStarted();
    // The key and the query are fed on stdin; closing the write channel gives the client the end
    // of its input, so it exits.
    process.write(QStringLiteral("PRAGMA key = '%1';\nSELECT rowid, Bed, ID, Name, sex, age, marriage, "
                                 "PriDiagnosis FROM PatientsData;\n")
                      .arg(QString::fromLatin1(PatientStore::password))
                      .toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.exitCode() == 0 ? std::optional<double>(since(start)) : std::nullopt;
}

struct Start
{
    double seconds = 0;
    long peakMegabytes = 0;
    qint64 rows = 0;
};

// Each start is a fresh process running --decade-start, so nothing the parent has opened or read
// is reused. Its stdout must hold the three fields runDecadeStart prints, such as "0.4123 87 60";
// any other output or a nonzero exit throws an Error carrying the child's stderr.
Start childStart(const QString &program, const QString &database)
{
    QProcess child;
    child.start(program, {QStringLiteral("--decade-start"), database});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || parts.size() != 3)
        throw Error(QStringLiteral("the measured start failed: ") + QString::fromLocal8Bit(child.readAllStandardError()));
    return {parts[0].toDouble(), parts[1].toLong(), parts[2].toLongLong()};
}

// Alternating runs of the start and the client's scan; the medians of three each.
void startFigures(std::vector<BenchFigure> &figures, const QString &program, const QString &database,
                  const QString &label, const QString &target)
{
    std::vector<double> starts, scans;
    long peak = 0;
    qint64 rows = 0;
    // Each of the three runs does a start and then a scan; the peak kept is the largest of the
    // three, and the rows come from the last run.
    for (int run = 0; run < 3; ++run) {
        const Start start = childStart(program, database);
        starts.push_back(start.seconds);
        peak = std::max(peak, start.peakMegabytes);
        rows = start.rows;
        if (const std::optional<double> scan = clientScan(database))
            scans.push_back(*scan);
    }
    // The median of three is element 1 of the sorted times. The ratio is start over scan: 0.40 s
    // against 1.60 s prints 0.25 ×.
    std::sort(starts.begin(), starts.end());
    std::sort(scans.begin(), scans.end());
    QString figure = seconds(starts[1]) + QStringLiteral(", peak %1 MB, %2 rows read").arg(peak).arg(rows);
    if (!scans.empty())
        figure += QStringLiteral("; the client's scan %1 (%2 ×)")
                      .arg(seconds(scans[1]))
                      .arg(starts[1] / scans[1], 0, 'f', 2);
    figures.push_back({label, figure, target});
}

// The patient search over every record, and moving between the records of the list.
void searchAndSwitch(std::vector<BenchFigure> &figures, PatientStoreInterface &store, qint64 records)
{
    {
        // The patient search over every record: the first keystroke reads the store's search rows and
        // indexes them, the later ones filter.
        store.hasArchived(); // a file's key is derived at the first read, as at every start
        // The first-use span covers reading the search rows and rebuilding the index; only the
        // first three values of each row are passed on.
        const Clock::time_point reading = Clock::now();
        std::vector<PatientSearch::Row> rows;
        for (const ListRow &row : store.loadSearchRows())
            rows.push_back({row.value(0), row.value(1), row.value(2)});
        PatientSearch search;
        search.rebuild(rows);
        const double first = since(reading);
        std::vector<double> keys;
        // Keystrokes run from length 2 to the full query: 2 for "wjg", 9 for the 10-character ID,
        // 2 for "zsh" and 2 for the three-character name, 15 timed filters in all.
        for (const QString &query : {QStringLiteral("wjg"), QStringLiteral("2016000012"), QStringLiteral("zsh"),
                                     QStringLiteral("王秀英")}) {
            // The search box looks through records the list does not show from the second character on.
            for (qsizetype length = 2; length <= query.size(); ++length) {
                const Clock::time_point key = Clock::now();
                search.filter(query.left(length));
                keys.push_back(since(key));
            }
            // Clearing the filter between queries is not timed.
            search.filter(QString());
        }
        std::sort(keys.begin(), keys.end());
        figures.push_back({QStringLiteral("patient search over %1: its first use (read and index)").arg(records),
                           seconds(first), QStringLiteral("≤ 100 ms")});
        // With 15 keys, the median is the sorted element at index 7.
        figures.push_back({QStringLiteral("patient search, keystrokes from the second character, median / max (%1 keys)")
                               .arg(keys.size()),
                           seconds(keys[keys.size() / 2]) + QStringLiteral(" / ") + seconds(keys.back()),
                           QStringLiteral("≤ 100 ms")});

        // Moving between the open records.
        RecordSession session(&store);
        session.open();
        std::vector<double> moves;
        for (int i = 0; i < 400; ++i) {
            const Clock::time_point move = Clock::now();
            // Steps through the rows seven at a time, wrapping by the row count; all 400 moves are
            // timed, and the p99 is sorted index 396.
            session.moveTo((i * 7) % session.rowCount());
            moves.push_back(since(move));
        }
        std::sort(moves.begin(), moves.end());
        figures.push_back({QStringLiteral("switch between records, p99"), seconds(moves[moves.size() * 99 / 100]),
                           QStringLiteral("< 16 ms")});
    }
}

} // namespace

int runDecadeStart(const QString &database)
{
    // The span covers opening the store and opening the session.
    const Clock::time_point start = Clock::now();
    const QString serverPrefix = QStringLiteral("server:");
    std::unique_ptr<PatientStoreInterface> store;
    // A "server:" database opens the server store on the rest of the string; anything else is
    // taken as a file path.
    if (database.startsWith(serverPrefix))
        store = ServerStore::open(database.mid(serverPrefix.size()), storeColumnList());
    else
        store = PatientStore::open(database);
    RecordSession session(store.get());
    session.open();
    const double elapsed = since(start);
    // The process's own high-water mark: getrusage's would carry over the parent's from the fork.
    long peakKilobytes = 0;
    // VmHWM is in kilobytes: "VmHWM:  123456 kB" gives 123456, printed as 120 MB after integer
    // division by 1024. Without a readable /proc the peak stays 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peakKilobytes = line.mid(6).trimmed().split(' ').value(0).toLong();
    // This line is what childStart parses: seconds, megabytes, rows.
    std::printf("%.4f %ld %d\n", elapsed, peakKilobytes / 1024, session.rowCount());
    return 0;
}

std::vector<BenchFigure> benchDecade(const QString &folder, const QString &program, qint64 records, int open)
{
    std::vector<BenchFigure> figures;
    // folder is joined without a separator, so it must end in one; an earlier file is removed so
    // that create starts from nothing.
    const QString database = folder + QStringLiteral("decade.dat");
    QFile::remove(database);
    PatientStore::create(database);
    const Clock::time_point filling = Clock::now();
    fill(database, records, open);
    figures.push_back({QStringLiteral("%1 records written, %2 open").arg(records).arg(open),
                       seconds(since(filling)) + QStringLiteral(", file %1 MB").arg(QFile(database).size() >> 20), {}});

    startFigures(figures, program, database, QStringLiteral("start, %1 open of %2").arg(open).arg(records),
                 QStringLiteral("≤ 0.5 s, ≤ 120 MB"));

    {
        // The store lives only in this block, so its connection is closed before the archive is
        // emptied and the next starts run.
        auto store = PatientStore::open(database);
        searchAndSwitch(figures, *store, records);
    }

    // QUILLCASE_BENCH_KEEP keeps a copy of the file as it was, for looking into a figure.
    const QString keep = qEnvironmentVariable("QUILLCASE_BENCH_KEEP");
    if (!keep.isEmpty())
        QFile::copy(database, keep);
    // From here every record is open, for the second start figure and its target measured against
    // the client's scan.
    unarchiveAll(database);
    startFigures(figures, program, database, QStringLiteral("start, none of %1 archived").arg(records),
                 QStringLiteral("≤ 1.5 s and ≤ 0.35 × the client's scan, ≤ 250 MB"));
    QFile::remove(database);
    return figures;
}

std::vector<BenchFigure> benchDecadeOnServer(const QString &connection, const QString &program, qint64 records,
                                             int open)
{
    std::vector<BenchFigure> figures;
    // The process ID keeps the database name apart from those of other runs.
    const QString database = QStringLiteral("quillcase_decade_%1").arg(::getpid());
    pg::Connection admin = pg::connect(connection);
    // template0 is used so the UTF8 encoding can be set whatever encoding template1 has.
    pg::exec(admin.get(), "CREATE DATABASE " + pg::identifier(database) + " ENCODING 'UTF8' TEMPLATE template0");
    // The ward connection is the admin one with this database appended.
    const QString ward = connection + QStringLiteral(" dbname=") + database;
    try {
        {
            // The setup connection closes at the end of the block, before the child processes
            // connect.
            pg::Connection setup = pg::connect(ward);
            serversetup::initialise(setup.get(), storeColumnList());
            const Clock::time_point filling = Clock::now();
            // Written by the administrator's bulk path: the trail's triggers stay out of it.
            pg::exec(setup.get(), "SET session_replication_role = replica");
            // generate_series numbers the rows 1 to records. Rows above records − open are open,
            // with beds 1 to open and no ArchivedAt; the rest get beds 1 + i % 60 and an archive
            // time. With 1000 records and 60 open, i = 941 gets bed 1, i = 1000 gets bed 60, and i
            // = 940 is archived. Names follow fill's scheme on 1-based arrays.
            pg::exec(setup.get(),
                     "INSERT INTO \"PatientsData\" (\"Bed\", \"ID\", \"Name\", \"sex\", \"age\", "
                     "\"marriage\", \"PriDiagnosis\", \"PresentIllness\", \"ArchivedAt\") "
                     "SELECT CASE WHEN i > $1::bigint - $2::bigint THEN (i - ($1::bigint - $2::bigint))::text ELSE (1 + i % 60)::text END, "
                     "(20160000000 + i)::text, (ARRAY['王','李','张','刘','陈','杨','黄','赵','吴','周','徐','孙','马',"
                     "'朱'])[1 + i % 14] || (ARRAY['建国','秀英','志强','桂兰','海燕','文博','丽娟','德明','晓东','春梅',"
                     "'子涵'])[1 + (i / 14) % 11], CASE WHEN i % 2 = 1 THEN '男' ELSE '女' END, (18 + i % 80) || '岁', "
                     "'已婚', '社区获得性肺炎', repeat('患者于入院前3天受凉后出现咳嗽、咳痰，伴发热。', 20), "
                     "CASE WHEN i <= $1::bigint - $2::bigint THEN '2020-01-01T08:00:00+08:00' END "
                     "FROM generate_series(1, $1::bigint) AS i",
                     {QByteArray::number(records), QByteArray::number(open)});
            // VACUUM ANALYZE runs inside the filling span, so the figure includes it, and it
            // leaves planner statistics current for the timed reads.
            pg::exec(setup.get(), "VACUUM (ANALYZE) \"PatientsData\"");
            figures.push_back({QStringLiteral("%1 records written on the ward server, %2 open").arg(records).arg(open),
                               seconds(since(filling)), {}});
        }
        // The "server:" prefix makes both the child and clientScan take the server path.
        startFigures(figures, program, QStringLiteral("server:") + ward,
                     QStringLiteral("start on the ward server (local), %1 open of %2").arg(open).arg(records),
                     QStringLiteral("≤ 0.7 s, ≤ 120 MB"));
        {
            // The store is closed at the block's end, before the database is dropped.
            auto store = ServerStore::open(ward, storeColumnList());
            searchAndSwitch(figures, *store, records);
        }
    } catch (...) {
        // On any exception the database is dropped through the admin connection, which stays open
        // for this, and the exception is rethrown.
        pg::exec(admin.get(), "DROP DATABASE IF EXISTS " + pg::identifier(database));
        throw;
    }
    pg::exec(admin.get(), "DROP DATABASE IF EXISTS " + pg::identifier(database));
    return figures;
}
