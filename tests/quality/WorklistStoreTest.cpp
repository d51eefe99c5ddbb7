// The worklist over the encrypted file: only open records, the store's own signing times and
// clock, nothing written.
#include "QualityFacts.h"
#include "StoreTestSupport.h"

#include "quality/Worklist.h"
#include "store/CourseTypes.h"
#include "text/Clock.h"

#include <QTemporaryDir>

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

} // namespace
