// The time limits, rule by rule, as tables of cases on a fixed clock: just in time, a minute
// late, not yet signed (in time, due, overdue).
#include "QualityFacts.h"

#include "quality/RulesFile.h"
#include "quality/Worklist.h"
#include "store/CourseTypes.h"

using namespace qualitytest;
using quality::DeficitKind;
using quality::DeficitState;

namespace {

using Expected = std::vector<std::pair<DeficitState, DeficitKind>>; // none: no deficit by the rule

// One table row: the rule enabled alone, its notes, the clock, and the expected state and kind of
// each deficit, in order.
struct DeadlineCase
{
    const char *what;
    const char *rule;
    std::vector<course::CourseNote> notes;
    QDateTime now;
    // An empty list means the rule must raise nothing.
    Expected expected;
    // Left empty, the tab is not checked.
    QString tab = {};
};

// Sizes are asserted first, so the loop never indexes past expected. On a mismatch, the first
// deficit's missing text is printed to show what fired. Deficits are compared in order,
// deficits[i] against expected[i].
void expectDeficits(const std::vector<quality::Deficit> &deficits, const Expected &expected)
{
    ASSERT_EQ(deficits.size(), expected.size())
        << (deficits.empty() ? "" : deficits.front().missing.toStdString());
    for (size_t i = 0; i < deficits.size(); ++i) {
        EXPECT_EQ(deficits[i].state, expected[i].first) << i;
        EXPECT_EQ(deficits[i].kind, expected[i].second) << i;
    }
}

// Body for the discharge and death notes in these cases: a single filled section.
const QString sections = QStringLiteral("<section.入院日期>x</section>");

// Deadline cases on the fixed admission moment. Each deadline is tested just in time and one
// minute late when signed. When unsigned, the clock is set just outside and just inside the due
// window, at the deadline, and a minute after it.
std::vector<DeadlineCase> deadlineCases()
{
    using namespace course;
    // 200 h is past every deadline in the signed cases, so those cases depend only on when the
    // signature fell.
    const QDateTime late = plus(200);
    // Admission: 24 h, so 19:59 (4 h 1 min left) is InTime, while 20:00 and 24:00 are Due and
    // 24:01 is Overdue. A note with no signing time never counts. First course: 8 h, so 5:59 is
    // InTime and 6:00 is Due. Rescue: 36 h, 6 h after its recording at 30 h. A quarter of 6 h is
    // 1.5 h, so 34:30 is Due. Takeover: handover at 50 h and signing at 74 h is exactly 24 h. A
    // takeover before the handover is ignored, leaving 14 h at 60 h.
    return {
        // 入院记录: 24 h from the admission; due in its last 4 hours.
        {"admission signed at the deadline",
         "admission-record",
         {note(kAdmissionSignature, plus(3), plus(24))},
         late,
         {}},
        {"admission signed a minute late",
         "admission-record",
         {note(kAdmissionSignature, plus(3), plus(24, 1))},
         late,
         Expected{{DeficitState::Overdue, DeficitKind::Late}},
         quality::admissionTab},
        {"admission unsigned, 4 h 1 min left",
         "admission-record",
         {},
         plus(19, 59),
         Expected{{DeficitState::InTime, DeficitKind::Waiting}}},
        {"admission unsigned, 4 h left",
         "admission-record",
         {},
         plus(20),
         Expected{{DeficitState::Due, DeficitKind::Waiting}}},
        {"admission unsigned at the deadline",
         "admission-record",
         {},
         plus(24),
         Expected{{DeficitState::Due, DeficitKind::Waiting}}},
        {"admission unsigned a minute after",
         "admission-record",
         {},
         plus(24, 1),
         Expected{{DeficitState::Overdue, DeficitKind::Waiting}}},
        {"an unsigned admission signature counts for nothing",
         "admission-record",
         {note(kAdmissionSignature, plus(3))},
         plus(25),
         Expected{{DeficitState::Overdue, DeficitKind::Waiting}}},
        // 首次病程记录: 8 h; a quarter of it (2 h) is shorter than 4 h.
        {"first course signed at 8 h",
         "first-course-record",
         {note(kFirstCourseSignature, plus(2), plus(8))},
         late,
         {}},
        {"first course signed at 8 h 1 min",
         "first-course-record",
         {note(kFirstCourseSignature, plus(2), plus(8, 1))},
         late,
         Expected{{DeficitState::Overdue, DeficitKind::Late}},
         quality::firstCourseTab},
        {"first course unsigned, 2 h 1 min left",
         "first-course-record",
         {},
         plus(5, 59),
         Expected{{DeficitState::InTime, DeficitKind::Waiting}}},
        {"first course unsigned, 2 h left",
         "first-course-record",
         {},
         plus(6),
         Expected{{DeficitState::Due, DeficitKind::Waiting}}},
        // 主治医师首次查房: 48 h.
        {"round signed at 48 h", "attending-round", {note(kRounds, plus(40), plus(48))}, late, {}},
        {"round signed at 48 h 1 min",
         "attending-round",
         {note(kRounds, plus(40), plus(48, 1))},
         late,
         Expected{{DeficitState::Overdue, DeficitKind::Late}},
         quality::courseTab},
        {"round written but not signed",
         "attending-round",
         {note(kRounds, plus(40))},
         plus(49),
         Expected{{DeficitState::Overdue, DeficitKind::Waiting}}},
        {"discharged within a day: no round due",
         "attending-round",
         {note(kDischarge, plus(20), plus(21), sections)},
         late,
         {}},
        // 抢救记录: signed within 6 h of the rescue's own time.
        {"rescue signed at 6 h", "rescue", {note(kRescue, plus(30), plus(36))}, late, {}},
        {"rescue signed at 6 h 1 min",
         "rescue",
         {note(kRescue, plus(30), plus(36, 1))},
         late,
         Expected{{DeficitState::Overdue, DeficitKind::Late}}},
        {"rescue unsigned, 1.5 h left",
         "rescue",
         {note(kRescue, plus(30))},
         plus(34, 30),
         Expected{{DeficitState::Due, DeficitKind::Waiting}}},
        // 出院记录 / 死亡记录: signed within 24 h of the discharge or death.
        {"discharge signed at 24 h",
         "discharge-record",
         {note(kDischarge, plus(100), plus(124), sections)},
         late,
         {}},
        {"death signed at 24 h 1 min",
         "discharge-record",
         {note(kDeath, plus(100), plus(124, 1), sections)},
         late,
         Expected{{DeficitState::Overdue, DeficitKind::Late}}},
        // 接班记录 / 转入记录: 24 h from the handover or the transfer.
        {"takeover at 24 h",
         "takeover",
         {note(kHandover, plus(50), plus(50)), note(kTakeover, plus(60), plus(74))},
         late,
         {}},
        {"takeover at 24 h 1 min",
         "takeover",
         {note(kHandover, plus(50), plus(50)), note(kTakeover, plus(60), plus(74, 1))},
         late,
         Expected{{DeficitState::Overdue, DeficitKind::Late}}},
        {"a takeover before the handover answers nothing",
         "takeover",
         {note(kTakeover, plus(10), plus(10)), note(kHandover, plus(50), plus(50))},
         plus(60),
         Expected{{DeficitState::InTime, DeficitKind::Waiting}}},
        {"transfer-in missing",
         "transfer-in",
         {note(kTransferOut, plus(50), plus(50))},
         plus(74, 1),
         Expected{{DeficitState::Overdue, DeficitKind::Waiting}}},
        // 阶段小结: 30 days from the admission.
        {"stage summary on day 30",
         "stage-summary",
         {note(kStageSummary, plus(30 * 24), plus(30 * 24))},
         plus(31 * 24),
         Expected{{DeficitState::InTime, DeficitKind::Waiting}}},
        {"stage summary a minute late",
         "stage-summary",
         {note(kStageSummary, plus(30 * 24), plus(30 * 24, 1))},
         plus(31 * 24),
         Expected{{DeficitState::Overdue, DeficitKind::Late}, {DeficitState::InTime, DeficitKind::Waiting}}},
    };
}

TEST(DeadlineRules, eachRuleByItsTableOfCases)
{
    for (const DeadlineCase &c : deadlineCases()) {
        SCOPED_TRACE(c.what);
        // Each case runs with only its rule enabled, against a record holding just the admission
        // date. Every deficit must carry that rule's id.
        const auto deficits = quality::evaluate({values(), c.notes, {}}, only(c.rule), c.now);
        expectDeficits(deficits, c.expected);
        for (const quality::Deficit &deficit : deficits)
            EXPECT_EQ(deficit.ruleId, QString::fromLatin1(c.rule));
        // Only the first deficit's tab is checked.
        if (!c.tab.isEmpty() && !deficits.empty()) {
            EXPECT_EQ(deficits[0].tab, c.tab);
        }
    }
}

// With "不详" in place of a date, the rules counted from admission raise nothing, even at 500 h.
TEST(DeadlineRules, noAdmissionDateNoDeadlinesFromIt)
{
    QStringList noDate = values();
    noDate[columns::indexOf(QStringLiteral("DoA"))] = QStringLiteral("不详");
    for (const char *rule :
         {"admission-record", "first-course-record", "attending-round", "progress-note", "stage-summary"})
        EXPECT_TRUE(quality::evaluate({noDate, {}, {}}, only(rule), plus(500)).empty()) << rule;
}

// Seconds are optional, and unpadded month, day and hour are accepted. A date alone means
// midnight. Month 13 and an empty text give an invalid QDateTime.
TEST(DeadlineRules, admissionDateForms)
{
    EXPECT_EQ(quality::admissionTime(QStringLiteral("2026-12-01 08:00:00")), admitted);
    EXPECT_EQ(quality::admissionTime(QStringLiteral("2026-12-1 8:00")), admitted);
    EXPECT_EQ(quality::admissionTime(QStringLiteral("2026-12-01")),
              QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    EXPECT_FALSE(quality::admissionTime(QStringLiteral("2026-13-01 08:00")).isValid());
    EXPECT_FALSE(quality::admissionTime(QString()).isValid());
}

struct ProgressCase
{
    const char *what;
    std::vector<course::CourseNote> notes;
    std::vector<course::ConditionChange> changes;
    QDateTime now;
    Expected expected;
};

TEST(DeadlineRules, progressNotesByTheConditionLevelInForce)
{
    using namespace course;
    // Condition level names as the progress-note rule reads them.
    const QString general = QStringLiteral("一般"), critical = QStringLiteral("病危"),
                  serious = QStringLiteral("病重");
    // 一般 allows 72 h: a note signed at 72 h moves the next due time to 144 h, and signing at 72:01
    // adds a Late deficit. 病危 allows 24 h, so turning critical at 24 h makes a note due by 48 h,
    // not 72 h. Easing at 6 h comes before the critical interval runs out. At 69 h, 3 h are left,
    // inside the last 4 h, so the deficit is Due. A discharge at 48 h ends the chain. A discharge
    // at 80 h leaves the gap after 72 h as Late.
    const std::vector<ProgressCase> cases = {
        {"一般: the next note at 3 days",
         {note(kDaily, plus(72), plus(72))},
         {},
         plus(73),
         {{DeficitState::InTime, DeficitKind::Waiting}}},
        {"一般: a minute late",
         {note(kDaily, plus(72), plus(72, 1))},
         {},
         plus(73),
         {{DeficitState::Overdue, DeficitKind::Late}, {DeficitState::InTime, DeficitKind::Waiting}}},
        {"病危 from the start: a day",
         {note(kDaily, plus(24), plus(24, 1))},
         {level(critical, plus(-1))},
         plus(25),
         {{DeficitState::Overdue, DeficitKind::Late}, {DeficitState::InTime, DeficitKind::Waiting}}},
        {"turned 病危 between two notes: due a day after the change",
         {note(kDaily, plus(48), plus(48))},
         {level(critical, plus(24))},
         plus(49),
         {{DeficitState::InTime, DeficitKind::Waiting}}},
        {"turned 病危 between two notes: a minute late",
         {note(kDaily, plus(48), plus(48, 1))},
         {level(critical, plus(24))},
         plus(49),
         {{DeficitState::Overdue, DeficitKind::Late}, {DeficitState::InTime, DeficitKind::Waiting}}},
        {"eased from 病危 to 一般: 3 days from the last note",
         {note(kDaily, plus(70), plus(70))},
         {level(critical, plus(-1)), level(general, plus(6))},
         plus(71),
         {{DeficitState::InTime, DeficitKind::Waiting}}},
        {"病重 with no note for 2 days and a minute",
         {},
         {level(serious, plus(-1))},
         plus(48, 1),
         {{DeficitState::Overdue, DeficitKind::Waiting}}},
        {"一般, 3 h before the deadline: due", {}, {}, plus(69), {{DeficitState::Due, DeficitKind::Waiting}}},
        {"an unsigned note does not count",
         {note(kDaily, plus(24))},
         {},
         plus(72, 1),
         {{DeficitState::Overdue, DeficitKind::Waiting}}},
        {"discharged: nothing due after it", {note(kDischarge, plus(48), plus(50))}, {}, plus(300), {}},
        {"discharged after the gap: the gap stays",
         {note(kDischarge, plus(80), plus(81))},
         {},
         plus(300),
         {{DeficitState::Overdue, DeficitKind::Late}}},
    };
    for (const ProgressCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the progress-note rule runs, with each case's notes and condition changes.
        expectDeficits(quality::evaluate({values(), c.notes, c.changes}, only("progress-note"), c.now),
                       c.expected);
    }
}

TEST(DeadlineRules, theProgressChainStartsAtTheFirstCourseRecord)
{
    using namespace course;
    // Signed first course record written at 6 h: the next note is due 3 days after it.
    const auto deficits = quality::evaluate({values(), {note(kFirstCourseSignature, plus(6), plus(7))}, {}},
                                            only("progress-note"), plus(10));
    ASSERT_EQ(deficits.size(), 1u);
    EXPECT_EQ(deficits[0].due, plus(78));
}

TEST(DeadlineRules, aRuleSwitchedOffOrChangedByTheFile)
{
    const std::vector<course::CourseNote> notes = {note(course::kAdmissionSignature, plus(3), plus(30))};
    // Signed at 30 h against the built-in 24 h limit, this gives one Veto deficit.
    const auto builtIn = quality::evaluate({values(), notes, {}}, only("admission-record"), plus(40));
    ASSERT_EQ(builtIn.size(), 1u);
    EXPECT_EQ(builtIn[0].severity, quality::Severity::Veto);

    // Switched off, the rule raises nothing.
    const auto off = quality::applyRulesText(QStringLiteral("[admission-record]\nenabled = 否\n"),
                                             only("admission-record"));
    EXPECT_TRUE(quality::evaluate({values(), notes, {}}, off, plus(40)).empty());

    // Raised to 30 h, the signature falls exactly at the limit and is in time.
    const auto longer = quality::applyRulesText(QStringLiteral("[admission-record]\nlimit = 30h\n"),
                                                only("admission-record"));
    EXPECT_TRUE(quality::evaluate({values(), notes, {}}, longer, plus(40)).empty());

    // A milder severity keeps the deficit but reports it as Notice.
    const auto milder = quality::applyRulesText(QStringLiteral("[admission-record]\nseverity = 提示\n"),
                                                only("admission-record"));
    const auto mild = quality::evaluate({values(), notes, {}}, milder, plus(40));
    ASSERT_EQ(mild.size(), 1u);
    EXPECT_EQ(mild[0].severity, quality::Severity::Notice);

    // 病危 is set before admission, so a 12 h interval makes the first note due 12 h after
    // admission.
    const auto critical =
        quality::applyRulesText(QStringLiteral("[progress-note]\nlimit.病危 = 12h\n"), only("progress-note"));
    const auto deficits =
        quality::evaluate({values(), {}, {level(QStringLiteral("病危"), plus(-1))}}, critical, plus(1));
    ASSERT_EQ(deficits.size(), 1u);
    EXPECT_EQ(deficits[0].due, plus(12));
}

TEST(DeadlineRules, dueTextsOfTheWorklist)
{
    quality::Deficit waiting;
    waiting.due = plus(24);
    waiting.state = DeficitState::Due;
    // Due: the text shows the deadline and the time left, 24:00 − 20:30 = 3 h 30 min.
    EXPECT_EQ(quality::dueText(waiting, plus(20, 30)),
              QStringLiteral("2026-12-02 08:00 前（还有 3小时30分）"));
    waiting.state = DeficitState::Overdue;
    // Overdue: 50:05 − 24:00 is 26 h 5 min, shown as 1 day 2 hours with the minutes dropped. One
    // minute over is shown in minutes.
    EXPECT_EQ(quality::dueText(waiting, plus(50, 5)), QStringLiteral("超时 1天2小时"));
    EXPECT_EQ(quality::dueText(waiting, plus(24, 1)), QStringLiteral("超时 1分"));
    // For a Late deficit, the text says the deadline has passed, whatever the time now.
    waiting.kind = DeficitKind::Late;
    EXPECT_EQ(quality::dueText(waiting, plus(50)), QStringLiteral("2026-12-02 08:00 已过"));
}

} // namespace
