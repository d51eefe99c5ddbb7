/*
 * Fills an encrypted patient file in a temporary folder with six records of many course notes
 * each, timing every note's save and signing every second note, then times reading a record's
 * columns and notes and posting a record. It then opens a RecordSession with a CourseTab shown
 * offscreen and times record switches, both alternating and random, and the tab's refresh. Last,
 * it builds a CourseReport from the session's current record and times its print preview and its
 * PDF. Each figure is printed as a Markdown table row by line(); an Error anywhere ends the run
 * with its message and exit code 1.
 */
#include "bench/CourseBench.h"

#include "app/CoursePrinting.h"
#include "app/CourseTab.h"
#include "documents/CourseReport.h"
#include "records/RecordSession.h"
#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"
#include "text/Error.h"

#include <QApplication>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    // Milliseconds since start as a fraction, read from the steady clock so wall-clock changes do
    // not skew it.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString ms(double value)
{
    // Two decimals: 3.14159 gives "3.14 ms".
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

double at(std::vector<double> times, double fraction)
{
    std::sort(times.begin(), times.end());
    // Takes the vector by value and sorts the copy, then picks index floor(size × fraction)
    // clamped to the last: of 20 times, 0.5 picks index 10 and 1.0 picks index 19, the largest.
    return times[std::min(times.size() - 1, size_t(double(times.size()) * fraction))];
}

// A progress note of about a dozen printed lines.
QString noteBody(int n)
{
    QStringList lines;
    lines << QStringLiteral(
                 "患者今日一般情况可，神志清，精神可，饮食、睡眠可，二便如常。无发热，无胸闷、气促。第%1天。")
                 .arg(n);
    lines << QStringLiteral(
        "查体：T 36.5℃，P 78次/分，R 18次/分，BP 128/76mmHg。双肺呼吸音清，未闻及干、湿性啰音。");
    lines << QStringLiteral(
        "心率78次/分，律齐，各瓣膜听诊区未闻及病理性杂音。腹软，无压痛及反跳痛。双下肢无水肿。");
    lines << QStringLiteral("辅助检查：血常规：WBC 6.2×10^9/L，N 65%，Hb 128g/L，PLT 210×10^9/L。");
    lines << QStringLiteral(
        "病情分析：患者经抗感染治疗后症状逐渐好转，体温正常，咳嗽减轻，继续目前治疗方案。");
    lines << QStringLiteral("处理：继续目前治疗，密切观察病情变化，复查血常规及C反应蛋白。");
    // Lines are joined with CRLF and closed by one more; n only changes the first line, so each
    // note's body differs.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void line(const QString &step, const QString &figure, const QString &target)
{
    // One Markdown table row; an empty target prints an empty cell.
    std::printf("| %s | %s | %s |\n", qPrintable(step), qPrintable(figure), qPrintable(target));
}

} // namespace

int runCourseBench(int argc, char **argv)
{
    // An unset platform falls back to offscreen so the tab and the preview run without a display;
    // a platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The database and the PDF live here and go when the folder is removed at return.
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Quillcase.dat"));
    const int records = 6;
    // The third argument sets notes per record; without it each record gets 300.
    const int notesPerRecord = argc > 2 ? QByteArray(argv[2]).toInt() : 300;
    try {
        PatientStore::create(database);
        auto store = PatientStore::open(database);
        std::vector<double> saves;
        for (int r = 0; r < records; ++r) {
            QHash<int, QString> values;
            values.insert(columns::indexOf(QStringLiteral("Bed")), QString::number(r + 1));
            values.insert(columns::indexOf(QStringLiteral("Name")), QStringLiteral("病人%1").arg(r + 1));
            values.insert(columns::indexOf(QStringLiteral("ID")),
                          QStringLiteral("2026%1").arg(r + 1, 4, 10, QLatin1Char('0')));
            values.insert(columns::indexOf(QStringLiteral("DoA")), QStringLiteral("2026-01-01 08:00:00"));
            values.insert(columns::indexOf(QStringLiteral("tmp18")), QStringLiteral("2026-01-01 10:00"));
            values.insert(columns::indexOf(QStringLiteral("Pripro1")), noteBody(0));
            const qint64 id = store->insertRecord(values);
            for (int n = 0; n < notesPerRecord; ++n) {
                course::CourseNote note;
                note.recordId = id;
                // Every tenth note (n = 9, 19, ...) is a rounds note with a title, 30 of 300; the
                // rest are daily notes with an empty title.
                note.kind = n % 10 == 9 ? course::kRounds : course::kDaily;
                note.title =
                    note.kind == course::kRounds ? QStringLiteral("王建国主治医师查房记录") : QString();
                // Three notes a day at 8:30, 12:30 and 16:30: n = 4 falls on the second day at
                // 12:30.
                note.recordedAt = QDateTime(QDate(2026, 1, 1).addDays(n / 3), QTime(8 + (n % 3) * 4, 30));
                note.body = noteBody(n + 1);
                // Only saveNote is timed; signing stays outside the measured span.
                const Clock::time_point start = Clock::now();
                const course::CourseNote saved = store->saveNote(note);
                saves.push_back(msSince(start));
                // Even n are signed with the version saveNote returned, so half the notes end up
                // signed.
                if (n % 2 == 0)
                    store->signNote(saved.id, saved.version);
            }
        }
        line(QStringLiteral("step"), QStringLiteral("figure"), QStringLiteral("target"));
        line(QStringLiteral("----"), QStringLiteral("------"), QStringLiteral("------"));
        // The default run gives 6 × 300 = 1800 saves, so the p99 is the value at sorted index
        // 1782.
        line(QStringLiteral("note save (file), median / p99 of %1").arg(saves.size()),
             ms(at(saves, 0.5)) + QStringLiteral(" / ") + ms(at(saves, 0.99)), QStringLiteral("< 5 ms"));

        // The parts of a switch: the record's columns and its notes as the store reads them.
        {
            const qint64 id = store->loadList().front().rowId;
            std::vector<double> records, notes;
            for (int run = 0; run < 50; ++run) {
                Clock::time_point start = Clock::now();
                const QStringList values = store->loadRecord(id);
                records.push_back(msSince(start));
                start = Clock::now();
                const std::vector<course::CourseNote> loaded = store->loadNotes(id);
                notes.push_back(msSince(start));
            }
            line(QStringLiteral("loadRecord / loadNotes (%1 notes), median of 50").arg(notesPerRecord),
                 ms(at(records, 0.5)) + QStringLiteral(" / ") + ms(at(notes, 0.5)), {});
            std::vector<double> posts;
            const int complaint = columns::indexOf(QStringLiteral("complaint"));
            for (int run = 0; run < 20; ++run) {
                const Clock::time_point start = Clock::now();
                // Each post writes a different complaint text, so every update changes the stored
                // value.
                store->updateRecord(id, {{complaint, QStringLiteral("咳嗽%1天").arg(run)}});
                posts.push_back(msSince(start));
            }
            line(QStringLiteral("yardstick on this disk: a record's post, median of 20"), ms(at(posts, 0.5)),
                 {});
        }

        RecordSession session(store.get());
        session.open();
        CourseTab tab(&session, nullptr);
        tab.resize(494, 650);
        tab.show();
        // Lets the shown tab lay itself out and paint before any timing starts.
        QApplication::processEvents();

        // The tab reading a record of 300 notes: the record made current and the list filled.
        std::vector<double> shows;
        for (int run = 0; run < 20; ++run) {
            const Clock::time_point start = Clock::now();
            // Alternates rows 1 and 0 so each run is a real switch; processEvents is inside the
            // span, so the tab's queued work is counted.
            session.moveTo(run % 2 == 0 ? 1 : 0);
            QApplication::processEvents();
            shows.push_back(msSince(start));
        }
        line(QStringLiteral("tab shows a record of %1 notes, median / max of 20").arg(notesPerRecord),
             ms(at(shows, 0.5)) + QStringLiteral(" / ") + ms(at(shows, 1.0)), QStringLiteral("< 50 ms"));

        {
            std::vector<double> refreshes;
            for (int run = 0; run < 20; ++run) {
                const Clock::time_point start = Clock::now();
                // No event processing here: only the tab's own rereading is timed.
                tab.refresh();
                refreshes.push_back(msSince(start));
            }
            line(QStringLiteral("the tab reading its notes again, median of 20"), ms(at(refreshes, 0.5)), {});
        }
        // Fixed seed: every run visits the same sequence of rows.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> anyRow(0, records - 1);
        std::vector<double> switches;
        for (int run = 0; run < 300; ++run) {
            int row = anyRow(random);
            // A draw equal to the current row moves on by one, wrapping 5 to 0, so each sample is
            // a real switch.
            if (row == session.currentRow())
                row = (row + 1) % records;
            const Clock::time_point start = Clock::now();
            session.moveTo(row);
            QApplication::processEvents();
            switches.push_back(msSince(start));
        }
        line(QStringLiteral("patient switch with the tab open, median / p99 of 300"),
             ms(at(switches, 0.5)) + QStringLiteral(" / ") + ms(at(switches, 0.99)),
             QStringLiteral("p99 < 16 ms"));

        Clock::time_point start = Clock::now();
        // The report is built inside the timed span, from the header and blocks of the session's
        // current record.
        const CourseReport report(courseprinting::currentHeader(session),
                                  courseprinting::currentBlocks(session));
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        // The preview renders by calling the report's print on the printer it hands over.
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                         [&report](QPrinter *target) { report.print(target); });
        preview.updatePreview();
        QApplication::processEvents();
        const double previewTime = msSince(start);
        line(QStringLiteral("preview of the whole course record (%1 pages)").arg(preview.pageCount()),
             ms(previewTime), QStringLiteral("< 2 s"));
        start = Clock::now();
        const PrintMark end = report.renderToPdf(dir.filePath(QStringLiteral("course.pdf")));
        // The page count shown is end.page + 1.
        line(QStringLiteral("PDF of the whole course record (%1 pages)").arg(end.page + 1),
             ms(msSince(start)), {});
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
