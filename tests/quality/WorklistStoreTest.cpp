// The worklist over the encrypted file: only open records, the store's own signing times and
// clock, nothing written.
#include "QualityFacts.h"
#include "StoreTestSupport.h"

#include "quality/Worklist.h"
#include "store/CourseTypes.h"
#include "text/Clock.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

using namespace qualitytest;
using namespace storetest;

namespace {

class WorklistStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString database() const { return m_dir.filePath(QStringLiteral("Quillcase.dat")); }
    void TearDown() override { text::setClock({}); }

    // Signs a note of the kind at the moment, by the store's clock set to it.
    static void signAt(PatientStore &store, qint64 recordId, const QString &kind, const QDateTime &recordedAt,
                       const QDateTime &at)
    {
        text::setClock([at] { return at; });
        course::CourseNote made;
        made.recordId = recordId;
        made.kind = kind;
        made.recordedAt = recordedAt;
        made.body = QStringLiteral("正文");
        made = store.saveNote(made);
        store.signNote(made.id, made.version);
    }
};

// The rules of deadlines alone, so that the crafted records need no full text.
std::vector<quality::Rule> deadlineRules()
{
    std::vector<quality::Rule> rules = quality::builtInRules();
    for (quality::Rule &rule : rules)
        rule.enabled = quality::limitUnit(rule.check) == quality::LimitUnit::Minutes;
    return rules;
}

TEST_F(WorklistStoreTest, openRecordsOnlyByTheStoresTimes)
{
    PatientStore::create(database());
    auto store = PatientStore::open(database());
    store->setDisplayName(QStringLiteral("王建国"));
    text::setClock([] { return plus(1); });
    const qint64 late =
        store->insertRecord(record({{"Bed", "1"}, {"Name", "张三"}, {"DoA", "2026-12-01 08:00:00"}}));
    const qint64 archived =
        store->insertRecord(record({{"Bed", "2"}, {"Name", "李四"}, {"DoA", "2026-12-01 08:00:00"}}));
    const qint64 fresh =
        store->insertRecord(record({{"Bed", "3"}, {"Name", "王五"}, {"DoA", "2026-12-03 08:00:00"}}));
    store->setArchived(archived, true);
    // The admission record of bed 1 signed a day and an hour after the admission, although
    // the doctor dated the signing within the day; bed 3's in time.
    signAt(*store, late, course::kAdmissionSignature, plus(20), plus(25));
    signAt(*store, fresh, course::kAdmissionSignature, plus(49), plus(49));

    const QDateTime now = plus(50);
    text::setClock([now] { return now; });
    EXPECT_EQ(store->now(), now);
    std::vector<qint64> open = store->openRecordIds();
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<qint64>{late, fresh}));

    const QString lastChange = store->latestChangeTime();
    const auto notesBefore = store->loadNotes(late);
    const auto entries = quality::worklist(*store, deadlineRules(), store->now());
    ASSERT_FALSE(entries.empty());
    for (const quality::WorklistEntry &entry : entries)
        EXPECT_NE(entry.recordId, archived);
    // Most urgent first: bed 1's late admission record, a veto.
    EXPECT_EQ(entries[0].recordId, late);
    EXPECT_EQ(entries[0].bed, QStringLiteral("1"));
    EXPECT_EQ(entries[0].name, QStringLiteral("张三"));
    EXPECT_EQ(entries[0].deficit.ruleId, QStringLiteral("admission-record"));
    EXPECT_EQ(entries[0].deficit.kind, quality::DeficitKind::Late);
    EXPECT_EQ(entries[0].deficit.severity, quality::Severity::Veto);
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_GE(entries[i - 1].deficit.state, entries[i].deficit.state);
    bool freshAdmissionListed = false;
    for (const quality::WorklistEntry &entry : entries)
        freshAdmissionListed |=
            entry.recordId == fresh && entry.deficit.ruleId == QStringLiteral("admission-record");
    EXPECT_FALSE(freshAdmissionListed);

    // Bed 1 is overdue (its first course record too); bed 3, admitted two hours ago, is all in time.
    const auto states = quality::worstStates(*store, deadlineRules(), store->now());
    EXPECT_EQ(states.value(late, quality::DeficitState::InTime), quality::DeficitState::Overdue);
    EXPECT_FALSE(states.contains(fresh));
    EXPECT_FALSE(states.contains(archived));

    // The checks only read.
    EXPECT_EQ(store->latestChangeTime(), lastChange);
    EXPECT_EQ(store->loadNotes(late), notesBefore);
}

// A reader kept between lists (the program's) reads again what changed: after every change below,
// its list is the list of a reader reading everything afresh, and the change shows in it.
TEST_F(WorklistStoreTest, aKeptReaderShowsEveryChange)
{
    PatientStore::create(database());
    auto store = PatientStore::open(database());
    store->setDisplayName(QStringLiteral("王建国"));
    text::setClock([] { return plus(1); });
    const qint64 first =
        store->insertRecord(record({{"Bed", "1"}, {"Name", "张三"}, {"DoA", "2026-12-01 08:00:00"}}));
    const std::vector<quality::Rule> rules = deadlineRules();
    quality::RecordReader reader(rules);
    qint64 second = 0;
    // Whether the record's deficit by the rule is listed, in that state (any state for none given).
    const auto has = [](const std::vector<quality::WorklistEntry> &entries, qint64 recordId, const char *rule,
                        std::optional<quality::DeficitState> state = std::nullopt) {
        for (const quality::WorklistEntry &entry : entries)
            if (entry.recordId == recordId && entry.deficit.ruleId == QLatin1String(rule))
                return !state || entry.deficit.state == *state;
        return false;
    };
    const auto listed = [](const std::vector<quality::WorklistEntry> &entries, qint64 recordId) {
        return std::any_of(entries.begin(), entries.end(), [recordId](const quality::WorklistEntry &entry) {
            return entry.recordId == recordId;
        });
    };
    struct Step
    {
        const char *what;
        QDateTime now;
        std::function<void()> change;
        std::function<bool(const std::vector<quality::WorklistEntry> &)> shows;
    };
    const std::vector<Step> steps = {
        {"nothing signed yet", plus(2), [] {},
         [&](const auto &entries) {
             return has(entries, first, "admission-record", quality::DeficitState::InTime);
         }},
        {"only the clock moved", plus(21), [] {},
         [&](const auto &entries) {
             return has(entries, first, "admission-record", quality::DeficitState::Due);
         }},
        {"the admission record signed", plus(22),
         [&] { signAt(*store, first, course::kAdmissionSignature, plus(21), plus(22)); },
         [&](const auto &entries) {
             return !has(entries, first, "admission-record") &&
                    has(entries, first, "first-course-record", quality::DeficitState::Overdue);
         }},
        {"the admission moved a day later", plus(22),
         [&] {
             store->updateRecord(first, record({{"DoA", "2026-12-02 08:00:00"}}));
         },
         [&](const auto &entries) {
             return has(entries, first, "first-course-record", quality::DeficitState::InTime);
         }},
        {"the condition level set", plus(22), [&] { store->setCondition(first, QStringLiteral("病危")); },
         [&](const auto &entries) { return listed(entries, first); }},
        {"a record added", plus(23),
         [&] {
             second = store->insertRecord(
                 record({{"Bed", "2"}, {"Name", "李四"}, {"DoA", "2026-12-01 20:00:00"}}));
         },
         [&](const auto &entries) { return listed(entries, second); }},
        {"a record archived", plus(23), [&] { store->setArchived(first, true); },
         [&](const auto &entries) { return !listed(entries, first) && listed(entries, second); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        text::setClock([] { return plus(30); }); // the changes' own time, after every step's list
        step.change();
        const auto kept = quality::worklist(*store, reader, step.now);
        EXPECT_TRUE(step.shows(kept));
        const auto afresh = quality::worklist(*store, rules, step.now);
        ASSERT_EQ(kept.size(), afresh.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].recordId, afresh[i].recordId);
            EXPECT_EQ(kept[i].deficit, afresh[i].deficit);
        }
    }
}

} // namespace
