// Times the record-quality checks over encrypted store files built for the purpose. Each file is
// first filled with synthetic records. Direct SQL then shapes it, either by adding signed course
// notes or by archiving most records. After that the file is opened as a PatientStore and the
// worklist, the patient-list marks and the open-record lookup are timed. One timing helper reports
// the first run and the best of five. The other times only the work after an untimed change, so
// the cost of reading changed records again is measured on its own.
#define SQLITE_HAS_CODEC 1
#include "bench/QualityBench.h"

#include "bench/SyntheticRecords.h"
#include "quality/BuiltInRules.h"
#include "quality/Worklist.h"
#include "store/CourseTypes.h"
#include "store/file/PatientStore.h"
#include "store/file/SqlCipher.h"
#include "text/Clock.h"

#include <QDir>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// One fixed admission time shared by addNotes and by `now` in benchQuality, so that note times and
// the judging time line up.
const QDateTime admitted(QDate(2026, 9, 1), QTime(8, 0));

QString milliseconds(double seconds)
{
    // Keeps small figures readable: 0.0005 s gives "0.500 ms", 0.005 s gives "5.00 ms" and 0.05 s
    // gives "50.0 ms".
    const int decimals = seconds < 0.001 ? 3 : seconds < 0.01 ? 2 : 1;
    return QString::number(seconds * 1000.0, 'f', decimals) + QStringLiteral(" ms");
}

// The first run and the best of five, since single figures wander on a shared machine.
std::pair<double, double> firstAndBest(const std::function<void()> &work)
{
    // The best starts high so that the first run always replaces it. The first run is kept apart
    // because it pays for cold caches.
    double first = 0, best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (run == 0)
            first = elapsed;
        best = std::min(best, elapsed);
    }
    return {first, best};
}

// The best of five runs of `work`, each after `change` (not timed).
double bestAfter(const std::function<void(int)> &change, const std::function<void()> &work)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        // The change runs outside the timed span, so each figure covers only the work that follows
        // it.
        change(run);
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Sentences of progress notes, drawn so that each note differs from the one before.
QString noteBody(int index)
{
    static const char *const pool[] = {"患者今日精神可，饮食睡眠可，大小便正常。",
                                       "诉咳嗽较前减轻，痰量减少，无发热。",
                                       "查体：双肺呼吸音粗，右下肺可闻及少许湿啰音。",
                                       "心率78次/分，律齐，各瓣膜听诊区未闻及杂音。",
                                       "腹软，无压痛及反跳痛，双下肢无水肿。",
                                       "复查血常规：白细胞计数较前下降，中性粒细胞比例正常。",
                                       "继续目前抗感染及化痰治疗，监测体温变化。",
                                       "血压控制欠佳，调整降压药物剂量，嘱低盐饮食。",
                                       "空腹血糖7.8mmol/L，餐后血糖11.2mmol/L，调整胰岛素用量。",
                                       "患者夜间睡眠欠佳，予对症处理。",
                                       "今日行胸部CT复查，示右下肺炎症较前吸收。",
                                       "向患者及家属交代病情，表示理解。"};
    // Twelve sentences. The step of 7 shares no factor with 12, so the six picks within one note
    // never repeat. Index 1 picks pool entries 5, 0, 7, 2, 9 and 4. Index 2 starts at 10 and picks
    // 10, 5, 0, 7, 2 and 9, and the index suffix makes every body unique anyway.
    constexpr int size = int(sizeof pool / sizeof *pool);
    QString body;
    for (int s = 0; s < 6; ++s)
        body += QString::fromUtf8(pool[(index * 5 + s * 7 + index / 3) % size]);
    return body + QStringLiteral("（第%1次记录）").arg(index);
}

// Sets the admission of the records to one date and gives each `notes` signed notes, every
// eight hours from the admission, in one transaction.
void addNotes(const QString &path, const std::vector<qint64> &records, int notes)
{
    // Writes through the raw keyed connection rather than PatientStore, so that thousands of rows
    // go in one transaction.
    sqlite3 *db = storedb::openKeyed(path);
    try {
        storedb::exec(db, "BEGIN");
        storedb::Statement admission(db, "UPDATE PatientsData SET DoA = ?1 WHERE rowid = ?2");
        storedb::Statement insert(db,
                                  "INSERT INTO CourseNotes (RecordId, Kind, RecordedAt, Title, Body, Writer, "
                                  "SignedBy, SignedAt) VALUES (?1, ?2, ?3, '', ?4, '王建国', '王建国', ?5)");
        // Each note is stored as signed half an hour after its recorded time.
        const auto add = [&](qint64 record, const QString &kind, const QDateTime &at, const QString &body) {
            insert.reset();
            insert.bindInt64(1, record);
            insert.bindText(2, kind);
            insert.bindText(3, text::isoDateTimeText(at));
            insert.bindText(4, body);
            insert.bindText(5, text::isoDateTimeText(at.addSecs(1800)));
            insert.next();
        };
        for (qint64 record : records) {
            admission.reset();
            admission.bindText(1, text::dateTimeText(admitted));
            admission.bindInt64(2, record);
            admission.next();
            // The admission record and the first course record come an hour after admission,
            // before the first daily note at eight hours.
            add(record, course::kAdmissionSignature, admitted.addSecs(3600), QStringLiteral("入院记录"));
            add(record, course::kFirstCourseSignature, admitted.addSecs(3600),
                QStringLiteral("首次病程记录"));
            for (int i = 1; i <= notes; ++i) {
                // Every 90th note is a stage summary and every other 10th note is rounds; the rest
                // are daily notes. So i = 90 is a summary, i = 20 is rounds and i = 7 is daily.
                const QString kind = i % 90 == 0   ? course::kStageSummary
                                     : i % 10 == 0 ? course::kRounds
                                                   : course::kDaily;
                add(record, kind, admitted.addSecs(qint64(i) * 8 * 3600), noteBody(i));
            }
        }
        storedb::exec(db, "COMMIT");
    } catch (...) {
        // The connection is closed before the exception is rethrown, so a failed insert does not
        // leave the file open.
        storedb::closeQuietly(db);
        throw;
    }
    storedb::closeQuietly(db);
}

// Archives every record whose id is not a multiple of 100, in one statement.
void archiveMost(const QString &path)
{
    sqlite3 *db = storedb::openKeyed(path);
    try {
        // With 1000 records, only ids 100, 200, … 1000 stay open, which is 10 records.
        storedb::exec(db, "INSERT INTO PatientsArchive (RecordId, ArchivedAt, Operator) SELECT rowid, "
                          "'2026-10-01T08:00:00+08:00', 'bench' FROM PatientsData WHERE rowid % 100 <> 0");
    } catch (...) {
        storedb::closeQuietly(db);
        throw;
    }
    storedb::closeQuietly(db);
}

} // namespace

std::vector<BenchFigure> benchQuality(const QString &folder, int open, int notes, qint64 total)
{
    std::vector<BenchFigure> figures;
    const std::vector<quality::Rule> rules = quality::builtInRules();
    // Ten minutes after the last note.
    const QDateTime now = admitted.addSecs(qint64(notes) * 8 * 3600 + 600);

    const QString ward = folder + QStringLiteral("ward.dat");
    PatientStore::create(ward);
    SyntheticRecords().fill(ward, open);
    std::vector<qint64> ids;
    // SyntheticRecords fills rowids from 1, so ids 1..open are taken here to be every record in
    // the ward file.
    for (qint64 id = 1; id <= open; ++id)
        ids.push_back(id);
    addNotes(ward, ids, notes);
    {
        auto store = PatientStore::open(ward);
        size_t lines = 0;
        // A reader of its own each time: every record read and judged whole.
        const double cold =
            firstAndBest([&] { lines = quality::worklist(*store, rules, now).size(); }).second;
        figures.push_back(
            {QStringLiteral("quality worklist, %1 open records x %2 notes (%3 lines), nothing kept, "
                            "best of 5")
                 .arg(open)
                 .arg(notes)
                 .arg(lines),
             milliseconds(cold),
             {}});
        // The program's reader, kept between lists: unchanged records are not read again.
        quality::RecordReader reader(rules);
        // The first run fills the reader; later runs show the cost when nothing has changed.
        const auto [first, best] = firstAndBest([&] { quality::worklist(*store, reader, now); });
        figures.push_back({QStringLiteral("quality worklist, what was read kept, first / best of 5"),
                           milliseconds(first) + QStringLiteral(" / ") + milliseconds(best),
                           QStringLiteral("< 50 ms")});
        const double marks =
            firstAndBest([&] { quality::worstStates(*store, reader, now.addSecs(60)); }).second;
        figures.push_back({QStringLiteral("patient-list marks a minute later, per record, best of 5"),
                           milliseconds(marks / open), QStringLiteral("< 1 ms per record per minute")});
        // What a doctor's work costs the next list: one record's notes and documents read again.
        store->setDisplayName(QStringLiteral("王建国"));
        const double signedNote = bestAfter(
            [&](int run) {
                course::CourseNote note;
                note.recordId = 1 + run % open;
                note.kind = course::kDaily;
                note.recordedAt = now;
                note.body = noteBody(notes + run + 1);
                // saveNote returns the stored note, and its id and version are what signNote
                // needs.
                note = store->saveNote(note);
                store->signNote(note.id, note.version);
            },
            [&] { quality::worklist(*store, reader, now); });
        figures.push_back(
            {QStringLiteral("quality worklist after a note of one record was signed, best of 5"),
             milliseconds(signedNote),
             {}});
    }

    const QString many = folder + QStringLiteral("many.dat");
    PatientStore::create(many);
    SyntheticRecords().fill(many, total);
    // Archiving happens before the store is opened, so the store sees the archive from its first
    // read.
    archiveMost(many);
    {
        auto store = PatientStore::open(many);
        size_t openCount = 0;
        // Measures on its own the lookup that the worklist must narrow down to when 99 in a
        // hundred records are archived.
        const auto [idsFirst, idsBest] = firstAndBest([&] { openCount = store->openRecordIds().size(); });
        figures.push_back({QStringLiteral("open record ids among %1 records (%2 open), first / best of 5")
                               .arg(total)
                               .arg(openCount),
                           milliseconds(idsFirst) + QStringLiteral(" / ") + milliseconds(idsBest),
                           {}});
        quality::RecordReader reader(rules);
        const auto [first, best] = firstAndBest([&] { quality::worklist(*store, reader, now); });
        figures.push_back(
            {QStringLiteral("quality worklist, %1 records, 99 % archived, first / best of 5").arg(total),
             milliseconds(first) + QStringLiteral(" / ") + milliseconds(best), QStringLiteral("< 100 ms")});
        // A change anywhere in the file (here a setting) has the open records' ids and every open
        // record's mark read again.
        const double changed = bestAfter(
            [&](int run) { store->setSetting(QStringLiteral("QualityBench"), QString::number(run)); },
            [&] { quality::worklist(*store, reader, now); });
        figures.push_back(
            {QStringLiteral("quality worklist, %1 records, after a change elsewhere in the file, best of 5")
                 .arg(total),
             milliseconds(changed),
             {}});
    }
    return figures;
}
