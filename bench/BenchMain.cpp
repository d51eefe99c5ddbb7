// quillcase-bench [N]: builds a synthetic database of N records (100 000 by default) in a
// temporary folder and times what the program does with it: opening and loading the
// patient list, making a record current, posting a record, both backups and compaction,
// with the sqlcipher client's own export of the same file for comparison. The database
// carries a modification trail of a million rows (1000 of them for one record) throughout.
// quillcase-bench --server <connection> [N] [seconds]: the same against a PostgreSQL server
// (a scratch database is created there and dropped again), with twenty doctors posting at
// once for the given seconds (60 by default).
// quillcase-bench --quality [open] [notes] [N]: only the record-quality checks: a ward of `open`
// records (60 by default) with `notes` notes each (300), and N records (100 000) 99 % archived, each
// also after a change (a note signed, a setting stored).
// quillcase-bench --search [N]: only the pinyin search, over a phrase file of 10 000 lines and the
// list rows of N synthetic records (100 000 by default), without a database.
// quillcase-bench --course: the course record of records with 300 notes each (see CourseBench.h).
// quillcase-bench --decade [N] [open]: a decade of admissions, N records (1 000 000) of which `open`
// (60) are not archived: the start, its peak memory, the search and moving (see DecadeBench.h);
// --decade-server <connection> [N] [open]: the same on a PostgreSQL server.
#include "bench/CourseBench.h"
#include "bench/DecadeBench.h"
#include "bench/QualityBench.h"
#include "bench/RestoreBench.h"
#include "bench/SearchBench.h"
#include "bench/ServerBench.h"
#include "bench/SyntheticRecords.h"
#include "records/HistoryView.h"
#include "store/ColumnTable.h"
#include "store/file/Compaction.h"
#include "store/file/PatientStore.h"
#include "text/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds as a fraction, taken from the steady clock, so a change of the system time during a run
// does not distort a figure.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The largest resident size of this process so far, in megabytes; ru_maxrss never goes down, so a
// later reading is never smaller than an earlier one.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

// Binary megabytes with one decimal; for example 1 572 864 bytes give "1.5 MB".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString secondsText(double seconds)
{
    if (seconds < 0.001)
        return QString::number(seconds * 1e6, 'f', 0) + QStringLiteral(" µs");
    return seconds < 1.0 ? QString::number(seconds * 1000.0, 'f', 1) + QStringLiteral(" ms")
                         : QString::number(seconds, 'f', 2) + QStringLiteral(" s");
}

// One line of the printed table: the step measured, its figure, and the target or a note, which
// may be empty.
struct Row
{
    QString step;
    QString figure;
    QString target;
};

// The first two columns are padded to their longest text, at least as wide as the headings "step"
// (4) and "figure" (6); the last column is not padded.
void printTable(const std::vector<Row> &rows)
{
    int stepWidth = 4, figureWidth = 6;
    for (const Row &row : rows) {
        stepWidth = std::max(stepWidth, int(row.step.size()));
        figureWidth = std::max(figureWidth, int(row.figure.size()));
    }
    const auto line = [&](const QString &a, const QString &b, const QString &c) {
        std::printf("| %s | %s | %s |\n", qPrintable(a.leftJustified(stepWidth)),
                    qPrintable(b.leftJustified(figureWidth)), qPrintable(c));
    };
    line(QStringLiteral("step"), QStringLiteral("figure"), QStringLiteral("target"));
    // The separator has as many dashes as each padded column is wide.
    line(QString(stepWidth, u'-'), QString(figureWidth, u'-'), QStringLiteral("------"));
    for (const Row &row : rows)
        line(row.step, row.figure, row.target);
}

// The client's export of the same file into a scratch copy, as a yardstick for compaction.
std::optional<double> clientExport(const QString &database, const QString &scratch)
{
    // Without a sqlcipher client on the path there is no comparison, and the compaction row says
    // so.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        return std::nullopt;
    // The program's own password opens the database and keys the scratch copy, so both sides do
    // the same work as compaction.
    const QString key = QString::fromLatin1(PatientStore::password);
    // The attached scratch database gets the same key, and sqlcipher_export copies the whole
    // content into it.
    const QString script = QStringLiteral("PRAGMA key = '%1';\n"
                                          "ATTACH DATABASE '%2' AS compact KEY '%1';\n"
                                          "SELECT sqlcipher_export('compact');\n"
                                          "DETACH DATABASE compact;\n")
                               .arg(key, scratch);
    QProcess process;
    const Clock::time_point start = Clock::now();
    process.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), database});
    process.waitForStarted();
    // The script goes in on standard input; closing the write channel ends the input so the client
    // finishes.
    process.write(script.toUtf8());
    process.closeWriteChannel();
    // A timeout of -1 waits however long the export takes.
    process.waitForFinished(-1);
    const double elapsed = secondsSince(start);
    // Any output on standard error counts as a failure even with exit code 0, so a wrong key or
    // path gives no figure.
    if (process.exitCode() != 0 || !process.readAllStandardError().isEmpty())
        return std::nullopt;
    // Only a successful export removes its copy; after a failure the copy stays in the temporary
    // folder, which is removed at its end.
    QFile::remove(scratch);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    // The course record's figures need widgets, and so an application of their own.
    if (argc > 1 && QByteArray(argv[1]) == "--course")
        return runCourseBench(argc, argv);
    // Every form below runs without widgets, so a core application is enough; the course form made
    // its own above.
    QCoreApplication application(argc, argv);
    // A form with exactly one argument, checked before the others; it is not in any usage text.
    if (argc == 3 && QByteArray(argv[1]) == "--decade-start")
        return runDecadeStart(QString::fromLocal8Bit(argv[2]));
    if (argc > 1 && (QByteArray(argv[1]) == "--decade" || QByteArray(argv[1]) == "--decade-server")) {
        const bool server = QByteArray(argv[1]) == "--decade-server";
        // The server form has its connection at argv[2], so its counts begin one argument later;
        // for example "--decade 5000 10" gives 5000 records with 10 open.
        const int first = server ? 3 : 2;
        const qint64 records = argc > first ? QByteArray(argv[first]).toLongLong() : 1000000;
        const int open = argc > first + 1 ? QByteArray(argv[first + 1]).toInt() : 60;
        // Text that is not a number reads as 0 and is refused here, as are more open records than
        // records.
        if ((server && argc < 3) || records < 1 || open < 1 || open > records) {
            std::fprintf(stderr, "usage: quillcase-bench --decade [number of records] [open records]\n"
                                 "       quillcase-bench --decade-server <connection> [number of records] [open]\n");
            return 2;
        }
        // The folder and everything in it is removed when dir goes out of scope at the end of this
        // branch.
        QTemporaryDir dir;
        std::vector<Row> rows;
        try {
            const QString program = QCoreApplication::applicationFilePath();
            const std::vector<BenchFigure> figures =
                server ? benchDecadeOnServer(QString::fromLocal8Bit(argv[2]), program, records, open)
                       : benchDecade(dir.path() + QLatin1Char('/'), program, records, open);
            for (const BenchFigure &figure : figures)
                rows.push_back({figure.step, figure.figure, figure.target});
        } catch (const Error &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 1;
        }
        printTable(rows);
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--server") {
        // The connection is argv[2]; the record count and seconds follow it as argv[3] and
        // argv[4].
        const qint64 records = argc > 3 ? QByteArray(argv[3]).toLongLong() : 100000;
        const int seconds = argc > 4 ? QByteArray(argv[4]).toInt() : 60;
        if (argc < 3 || records < 1 || seconds < 1) {
            std::fprintf(stderr,
                         "usage: quillcase-bench --server <connection> [number of records] [seconds]\n");
            return 2;
        }
        return runServerBench(QString::fromLocal8Bit(argv[2]), records, seconds);
    }
    if (argc > 1 && QByteArray(argv[1]) == "--quality") {
        const int open = argc > 2 ? QByteArray(argv[2]).toInt() : 60;
        const int notes = argc > 3 ? QByteArray(argv[3]).toInt() : 300;
        const qint64 total = argc > 4 ? QByteArray(argv[4]).toLongLong() : 100000;
        QTemporaryDir dir;
        // Fewer than 100 records, or no temporary folder, also gives the usage text.
        if (open < 1 || notes < 1 || total < 100 || !dir.isValid()) {
            std::fprintf(stderr, "usage: quillcase-bench --quality [open records] [notes each] [number of records]\n");
            return 2;
        }
        std::vector<Row> rows;
        try {
            for (const BenchFigure &figure : benchQuality(dir.path() + QLatin1Char('/'), open, notes, total))
                rows.push_back({figure.step, figure.figure, figure.target});
        } catch (const Error &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 1;
        }
        printTable(rows);
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--search") {
        const qint64 records = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
        if (records < 1) {
            std::fprintf(stderr, "usage: quillcase-bench --search [number of records]\n");
            return 2;
        }
        std::vector<Row> rows;
        // Runs on synthetic list rows only; no database is created in this form.
        for (const BenchFigure &figure : benchPinyinSearch(syntheticListRows(records)))
            rows.push_back({figure.step, figure.figure, figure.target});
        printTable(rows);
        return 0;
    }
    qint64 count = 100000;
    if (argc > 1) {
        bool ok = false;
        // Unlike the other forms, text that is not a number is refused here through the ok flag,
        // not only through the range check.
        count = QString::fromLocal8Bit(argv[1]).toLongLong(&ok);
        if (!ok || count < 1) {
            std::fprintf(stderr, "usage: quillcase-bench [number of records]\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    // The database goes into a data subfolder under the name Quillcase.dat, the folder that
    // compaction is given later.
    const QString folder = dir.filePath(QStringLiteral("data/"));
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("Quillcase.dat");
    std::vector<Row> rows;

    try {
        Clock::time_point start = Clock::now();
        // The empty database is created first, then filled with the synthetic records.
        PatientStore::create(database);
        SyntheticRecords().fill(database, count);
        rows.push_back({QStringLiteral("generate %1 records").arg(count), secondsText(secondsSince(start)),
                        QStringLiteral("database %1").arg(megabytes(QFileInfo(database).size()))});
        // The list once before the trail exists, to compare with the figures below (which
        // carry the trail): the trail must not slow the list down.
        {
            // Each of the three runs opens a fresh store; plain is destroyed at the end of each
            // iteration, so no open store carries over.
            double bestBefore = 1e9;
            for (int run = 0; run < 3; ++run) {
                start = Clock::now();
                auto plain = PatientStore::open(database);
                const std::vector<ListRow> plainList = plain->loadList();
                bestBefore = std::min(bestBefore, secondsSince(start));
            }
            rows.push_back({QStringLiteral("open and load the list with an empty trail, best of 3"),
                            secondsText(bestBefore),
                            {}});
        }
        // 999 000 rows spread over all records plus 1000 on one record make the million rows of
        // the trail.
        const qint64 trailRows = 1000000;
        const int focusChanges = 1000;
        // The record in the middle: 100 000 records give id 50 000, a single record gives id 1.
        const qint64 focusId = (count + 1) / 2;
        start = Clock::now();
        SyntheticRecords().fillTrail(database, trailRows - focusChanges, count, focusId, focusChanges);
        rows.push_back({QStringLiteral("generate %1 trail rows").arg(trailRows),
                        secondsText(secondsSince(start)),
                        QStringLiteral("database %1").arg(megabytes(QFileInfo(database).size()))});

        // Opening and loading the list five times: the first run and the best one, since on a
        // shared machine single figures wander.
        std::unique_ptr<PatientStore> store;
        std::vector<ListRow> list;
        double firstOpen = 0, bestOpen = 1e9, firstList = 0, bestList = 1e9;
        for (int run = 0; run < 5; ++run) {
            // The list and the store are released before each reopening, so a run never measures
            // an open made while the previous store is still open.
            list = {};
            store.reset();
            start = Clock::now();
            store = PatientStore::open(database);
            const double openTime = secondsSince(start);
            list = store->loadList();
            // Counted from the same start, so this figure includes the open.
            const double openAndList = secondsSince(start);
            if (run == 0) {
                firstOpen = openTime;
                firstList = openAndList;
            }
            bestOpen = std::min(bestOpen, openTime);
            bestList = std::min(bestList, openAndList);
        }
        rows.push_back({QStringLiteral("open (key derivation included), first / best of 5"),
                        secondsText(firstOpen) + QStringLiteral(" / ") + secondsText(bestOpen),
                        {}});
        rows.push_back(
            {QStringLiteral("open and load the list (%1 rows), first / best of 5").arg(list.size()),
             secondsText(firstList) + QStringLiteral(" / ") + secondsText(bestList),
             QStringLiteral("< 0.5 s")});
        // Taken before the search and the later steps, so it shows the memory of the list alone.
        const long peakAfterList = peakMegabytes();
        for (const BenchFigure &figure : benchPinyinSearch(list))
            rows.push_back({figure.step, figure.figure, figure.target});

        // A fixed seed picks the same records in every run, so figures of two runs compare.
        std::mt19937 random(7);
        std::uniform_int_distribution<size_t> anyRow(0, list.size() - 1);
        std::vector<double> times;
        // After sorting, element 500 of the 1000 times is the median and element 990 the 99th
        // percentile.
        for (int i = 0; i < 1000; ++i) {
            const qint64 id = list[anyRow(random)].rowId;
            const Clock::time_point one = Clock::now();
            const QStringList values = store->loadRecord(id);
            times.push_back(secondsSince(one));
        }
        std::sort(times.begin(), times.end());
        rows.push_back({QStringLiteral("loadRecord median (1000 random rows)"), secondsText(times[500]),
                        QStringLiteral("< 1 ms")});
        rows.push_back({QStringLiteral("loadRecord p99"), secondsText(times[990]), {}});

        // Posts with the trail: the old texts read, the record and one trail row per column
        // written, in one transaction each.
        {
            times.clear();
            // Columns are found by name, so the bench follows the column table.
            const int age = columns::indexOf(QStringLiteral("age"));
            const int complaint = columns::indexOf(QStringLiteral("complaint"));
            for (int i = 0; i < 50; ++i) {
                const qint64 id = list[anyRow(random)].rowId;
                const Clock::time_point one = Clock::now();
                // The values change with i, so every post writes different texts: i = 0 gives age
                // 20 and 2 days, i = 49 gives age 69 and 51 days.
                store->updateRecord(id, {{age, QString::number(20 + i)},
                                         {complaint, QStringLiteral("咳嗽、咳痰%1天").arg(i + 2)}});
                times.push_back(secondsSince(one));
            }
            std::sort(times.begin(), times.end());
            // Element 25 of the 50 sorted times is the median, the last one the maximum.
            rows.push_back({QStringLiteral("post with the trail, median / max of 50 (2 columns)"),
                            secondsText(times[25]) + QStringLiteral(" / ") + secondsText(times.back()),
                            QStringLiteral("< 5 ms")});
            start = Clock::now();
            // The history of the record that carries 1000 trail rows, plus any of the 50 posts
            // above that chose it.
            const std::vector<TrailEntry> entries = store->history(focusId);
            const double query = secondsSince(start);
            const QString html = historyview::historyHtml(entries, QStringLiteral("床号 12"));
            // Counted from the same start, so the second figure includes the query.
            const double composed = secondsSince(start);
            rows.push_back(
                {QStringLiteral("trail window: query / query and list text (%1 changes)").arg(entries.size()),
                 secondsText(query) + QStringLiteral(" / ") + secondsText(composed),
                 QStringLiteral("< 100 ms")});
            start = Clock::now();
            const QString latest = store->latestChangeTime();
            // Only the time of the call is measured; the value itself is not used.
            Q_UNUSED(latest);
            rows.push_back({QStringLiteral("newest trail time (the clock check at start)"),
                            secondsText(secondsSince(start)),
                            {}});
        }

        const qint64 changedId = list[anyRow(random)].rowId;
        const QStringList before = store->loadRecord(changedId);
        const int illness = columns::indexOf(QStringLiteral("PresentIllness"));
        const int name = columns::indexOf(QStringLiteral("Name"));
        start = Clock::now();
        // Text is appended to two columns, so both differ from what was read and the post has real
        // changes to write.
        store->updateRecord(changedId,
                            {{illness, before.at(illness) + QStringLiteral("\r\n补充：入院后复查体温正常。")},
                             {name, before.at(name) + QStringLiteral("甲")}});
        rows.push_back({QStringLiteral("post one changed record"), secondsText(secondsSince(start)), {}});

        const QString xml = dir.filePath(QStringLiteral("backup.xml"));
        start = Clock::now();
        // The XML backup also writes a trail file and an archive file beside it; all three are
        // removed once measured.
        store->backup(xml);
        rows.push_back({QStringLiteral("backup to XML (records, trail and archive files)"),
                        secondsText(secondsSince(start)),
                        QStringLiteral("file %1, trail %2")
                            .arg(megabytes(QFileInfo(xml).size()),
                                 megabytes(QFileInfo(PatientStore::historyBackupPath(xml)).size()))});
        QFile::remove(xml);
        QFile::remove(PatientStore::historyBackupPath(xml));
        QFile::remove(PatientStore::archiveBackupPath(xml));

        const QString copy = dir.filePath(QStringLiteral("backup.dat"));
        start = Clock::now();
        // This encrypted copy is the one the restore, rekey and safety-copy figures work on; it is
        // removed afterwards.
        store->backup(copy);
        const double backupSeconds = secondsSince(start);
        rows.push_back({QStringLiteral("backup to encrypted copy"), secondsText(backupSeconds),
                        QStringLiteral("file %1").arg(megabytes(QFileInfo(copy).size()))});
        for (const BenchFigure &figure : benchRestoreRekeyAndSafetyCopy(*store, folder, copy, backupSeconds))
            rows.push_back({figure.step, figure.figure, figure.target});
        QFile::remove(copy);

        // The program closes the store before compaction.
        list = {};
        // Compaction works on the database file with no store open on it.
        store.reset();
        // The client export runs on the closed file, before compaction changes it.
        const std::optional<double> client =
            clientExport(database, dir.filePath(QStringLiteral("client.dat")));

        start = Clock::now();
        compactDatabase(folder, QDateTime::currentDateTime());
        const double compaction = secondsSince(start);
        // The ratio compares compaction with the client; for example 3 s against 2.5 s prints 1.20
        // x.
        rows.push_back({QStringLiteral("compaction"), secondsText(compaction),
                        client ? QStringLiteral("<= 1.5 x client: %1 x").arg(compaction / *client, 0, 'f', 2)
                               : QStringLiteral("(no sqlcipher client to compare)")});
        if (client)
            rows.push_back({QStringLiteral("sqlcipher client's sqlcipher_export"), secondsText(*client), {}});
        rows.push_back({QStringLiteral("peak memory after loading the list"),
                        QStringLiteral("%1 MB").arg(peakAfterList), QStringLiteral("< 150 MB")});
        // Read after every step including compaction, so this is the peak of the whole run.
        rows.push_back({QStringLiteral("peak memory, whole run (ru_maxrss)"),
                        QStringLiteral("%1 MB").arg(peakMegabytes()), QStringLiteral("< 150 MB")});
    } catch (const Error &error) {
        // An error at any step prints only the message and no table, and ends with 1.
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    printTable(rows);
    return 0;
}
