/*
 * Times the pinyin phrase filter and the patient-list search. Phrases come from the sentences of
 * synthetic records, and list rows come from the caller or from syntheticListRows. Every query is
 * replayed as its typed prefixes, three rounds over all of them. The median and the worst
 * wall-clock time are reported together with the median processor time of the thread. A running
 * count of hits is reported at the end as well.
 */
#include "bench/SearchBench.h"

#include "bench/SyntheticRecords.h"
#include "search/PatientSearch.h"
#include "search/PinyinIndex.h"
#include "store/ColumnTable.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of this thread, which a busy machine does not stretch as it does the wall clock.
double cpuMilliseconds()
{
    timespec now{};
    // A POSIX call that gives the processor time of this thread alone; time spent waiting or
    // preempted is not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QString ms(double milliseconds)
{
    return QString::number(milliseconds, 'f', milliseconds < 10 ? 2 : 1) + QStringLiteral(" ms");
}

// A phrase file's worth of ward sentences: the synthetic records' texts cut at their full stops.
QStringList phraseLines(int count)
{
    SyntheticRecords records(11);
    QStringList lines;
    while (lines.size() < count) {
        const QHash<int, QString> record = records.next();
        for (int column = 0; column < int(columns::all().size()); ++column) {
            const QString value = record.value(column);
            // Splitting drops the full stops, so each kept sentence gets its full stop back.
            // Sentences shorter than four characters are skipped.
            for (const QString &sentence : value.split(u'。', Qt::SkipEmptyParts)) {
                // The size check stops filling in the middle of a record once `count` lines are
                // reached.
                if (sentence.size() >= 4 && lines.size() < count)
                    lines << sentence + u'。';
            }
        }
    }
    return lines;
}

// Every prefix of each query, as the doctor types it.
QStringList keystrokes(std::initializer_list<const char *> queries)
{
    QStringList out;
    for (const char *query : queries) {
        const QString text = QString::fromUtf8(query);
        // "gxy" gives "g", "gx" and "gxy".
        for (int n = 1; n <= text.size(); ++n)
            out << text.left(n);
    }
    return out;
}

struct Timing
{
    double median;
    double max;
    double cpuMedian;
};

template <typename Filter> Timing timeKeystrokes(const QStringList &strokes, Filter filter)
{
    std::vector<double> times, cpu;
    // Three rounds over the same strokes, so later rounds find warm caches and the max catches any
    // outlier.
    for (int round = 0; round < 3; ++round) {
        for (const QString &stroke : strokes) {
            const Clock::time_point start = Clock::now();
            const double cpuStart = cpuMilliseconds();
            filter(stroke);
            cpu.push_back(cpuMilliseconds() - cpuStart);
            times.push_back(millisecondsSince(start));
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    // Takes the element at size/2 of each sorted list, which is the upper middle when the count is
    // even, and the largest wall-clock time as the max.
    return {times[times.size() / 2], times.back(), cpu[cpu.size() / 2]};
}

QString timingText(const Timing &timing)
{
    return ms(timing.median) + QStringLiteral(" / ") + ms(timing.max) + QStringLiteral(" (processor ") +
           ms(timing.cpuMedian) + QStringLiteral(")");
}

} // namespace

std::vector<BenchFigure> benchPinyinSearch(const std::vector<ListRow> &list)
{
    std::vector<BenchFigure> figures;

    const QStringList lines = phraseLines(10000);
    PinyinIndex index;
    // The index is rebuilt five times. Wall-clock and processor minima are tracked apart, so the
    // two best values can come from different runs.
    double bestBuild = 1e9, bestCpu = 1e9;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = cpuMilliseconds();
        index.rebuild(lines);
        bestCpu = std::min(bestCpu, cpuMilliseconds() - cpuStart);
        bestBuild = std::min(bestBuild, millisecondsSince(start));
    }
    figures.push_back({QStringLiteral("pinyin index of 10 000 phrase lines, best of 5"),
                       ms(bestBuild) + QStringLiteral(" (processor ") + ms(bestCpu) + QStringLiteral(")"),
                       QStringLiteral("< 50 ms")});

    const QStringList phraseStrokes =
        keystrokes({"gxy", "xuecg", "hxkd", "tnb", "fbtt", "mzf", "zxbjz", "高xy", "bg", "sz", "2"});
    // Hits from both searches are added up and reported, so the result of every filter call is
    // used.
    int found = 0;
    const Timing phrases =
        timeKeystrokes(phraseStrokes, [&](const QString &q) { found += index.filter(q).size(); });
    figures.push_back({QStringLiteral("filter 10 000 phrase lines per keystroke, median / max (%1 keys)")
                           .arg(phraseStrokes.size() * 3),
                       timingText(phrases), QStringLiteral("< 5 ms median")});

    std::vector<PatientSearch::Row> rows;
    rows.reserve(list.size());
    for (const ListRow &row : list)
        rows.push_back({row.value(0), row.value(1), row.value(2)});
    PatientSearch patients;
    Clock::time_point start = Clock::now();
    const double cpuStart = cpuMilliseconds();
    // This rebuild is timed once only, unlike the phrase index.
    patients.rebuild(rows);
    figures.push_back({QStringLiteral("patient search index of %1 list rows").arg(list.size()),
                       ms(millisecondsSince(start)) + QStringLiteral(" (processor ") +
                           ms(cpuMilliseconds() - cpuStart) + QStringLiteral(")"),
                       QStringLiteral("< 150 ms")});
    const QStringList patientStrokes = keystrokes({"12", "加3", "wxm", "lj", "zhang", "123456", "z", "9"});
    const Timing search =
        timeKeystrokes(patientStrokes, [&](const QString &q) { found += patients.filter(q).size(); });
    figures.push_back({QStringLiteral("patient search per keystroke, median / max (%1 keys)")
                           .arg(patientStrokes.size() * 3),
                       timingText(search), QStringLiteral("< 30 ms")});
    figures.push_back(
        {QStringLiteral("(lines and rows found in all keystrokes)"), QString::number(found), {}});
    return figures;
}

std::vector<ListRow> syntheticListRows(qint64 count)
{
    SyntheticRecords records;
    const int bed = columns::indexOf(QStringLiteral("Bed")), id = columns::indexOf(QStringLiteral("ID")),
              name = columns::indexOf(QStringLiteral("Name"));
    std::vector<ListRow> rows;
    rows.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const QHash<int, QString> record = records.next();
        // rowIds run from 1 to count, following the order in which the records were generated.
        rows.push_back({i + 1, {record.value(bed), record.value(id), record.value(name)}, false});
    }
    return rows;
}
