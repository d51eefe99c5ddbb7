// What the documents hold: required items of signed documents, and notes copied from the one
// before (the similarity itself included).
#include "QualityFacts.h"

#include "quality/Completeness.h"
#include "quality/Similarity.h"
#include "store/CourseTypes.h"

using namespace qualitytest;

namespace {

// A record whose admission record has every required item.
QStringList completeRecord()
{
    // Starts from values(), so only the admission date column is filled. Each admission-required
    // column that is still empty gets a value, so the date stays as it is. Every
    // first-course-required column is then overwritten. A case can therefore empty exactly the
    // items it names and expect only those back.
    QStringList record = values();
    for (int index : quality::admissionRequiredColumns())
        if (record[index].isEmpty())
            record[index] = QStringLiteral("有");
    for (int index : quality::firstCourseRequiredColumns())
        record[index] = QStringLiteral("病例特点：……");
    return record;
}

TEST(ContentRules, theAdmissionRecordRequiresIdentityHistoryAndExamination)
{
    QStringList titles;
    // Turns each required column index back into its column name, so the required set can be
    // checked by name below.
    for (int index : quality::admissionRequiredColumns())
        titles << QString::fromLatin1(columns::all()[size_t(index)].name);
    // Every name in the first list must be in the required set, and no name in the second list may
    // be.
    for (const char *required :
         {"Name", "sex", "age", "ID", "DoA", "complaint", "PresentIllness", "PastHistory", "PersonalHistory",
          "FamilyHistory", "T", "P", "R", "BP", "Limbs"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(required))) << required;
    // Filled by the program, or allowed empty by its choices.
    for (const char *optional : {"Bed", "DoR", "development", "diagnosis", "PriDiagnosis", "Boolen01"})
        EXPECT_FALSE(titles.contains(QString::fromLatin1(optional))) << optional;
}

TEST(ContentRules, aSignedDocumentWithAnEmptyRequiredItem)
{
    using namespace course;
    // Both signatures are recorded at 2 h and signed at 3 h, so the completeness rules see signed
    // documents. The "not signed yet" case passes no notes instead, and expects nothing even
    // though items are empty.
    const std::vector<CourseNote> signedBoth = {note(kAdmissionSignature, plus(2), plus(3)),
                                                note(kFirstCourseSignature, plus(2), plus(3))};
    struct Case
    {
        const char *what;
        // Each entry is a column name and the value written into it before evaluation. A null
        // QString and a whitespace-only text are both expected to count as empty.
        std::vector<std::pair<const char *, QString>> emptied;
        std::vector<CourseNote> notes;
        QStringList missing; // one text per deficit, in rule order
        // The tab each deficit points to, one per deficit, in the same order as missing.
        QStringList tabs;
    };
    // In the whitespace case BP is emptied before Name, yet the expected text names 姓名 before 血压,
    // so items are not listed in the order a case empties them. Limbs is an admission item but
    // leads to the examination tab. Pripro3 belongs to the first course record, not the admission
    // record.
    const std::vector<Case> cases = {
        {"complete and signed", {}, signedBoth, {}, {}},
        {"family history empty",
         {{"FamilyHistory", QString()}},
         signedBoth,
         {QStringLiteral("入院记录已签名，缺项：家族史")},
         {quality::admissionTab}},
        {"white space counts as empty",
         {{"BP", QStringLiteral(" \r\n")}, {"Name", QString()}},
         signedBoth,
         {QStringLiteral("入院记录已签名，缺项：姓名、血压")},
         {quality::admissionTab}},
        {"an examination item leads to its tab",
         {{"Limbs", QString()}},
         signedBoth,
         {QStringLiteral("入院记录已签名，缺项：四肢")},
         {quality::examinationTab}},
        {"empty but not signed yet", {{"FamilyHistory", QString()}, {"Pripro2", QString()}}, {}, {}, {}},
        {"first course section empty",
         {{"Pripro3", QString()}},
         signedBoth,
         {QStringLiteral("首次病程记录已签名，缺项：诊疗计划")},
         {quality::firstCourseTab}},
    };
    // Enables only the rules whose id ends in "-complete", so deadline and copy rules cannot add
    // deficits to the counts.
    std::vector<quality::Rule> rules = quality::builtInRules();
    for (quality::Rule &rule : rules)
        rule.enabled = rule.id.endsWith(QLatin1String("-complete"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList record = completeRecord();
        for (const auto &[name, value] : c.emptied)
            record[columns::indexOf(QString::fromLatin1(name))] = value;
        // Evaluated at 100 h, long after signing. Every deficit must then be Overdue with kind
        // Fault: a content gap on a signed document is not waiting for a deadline.
        const auto deficits = quality::evaluate({record, c.notes, {}}, rules, plus(100));
        QStringList missing, tabs;
        for (const quality::Deficit &deficit : deficits) {
            // Several empty items in one document still give a single deficit, whose missing text
            // lists them all.
            missing << deficit.missing;
            tabs << deficit.tab;
            EXPECT_EQ(deficit.state, quality::DeficitState::Overdue);
            EXPECT_EQ(deficit.kind, quality::DeficitKind::Fault);
        }
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(tabs, c.tabs);
    }
}

TEST(ContentRules, everySectionOfADischargeOrDeathRecord)
{
    // Every discharge section is filled. The CRLF between the first two sections shows that text
    // outside the sections does not affect the result.
    const QString full =
        QStringLiteral("<section.入院日期>2026-12-01</section>\r\n<section.出院日期>2026-12-09</section>"
                       "<section.入院情况>发热3天</section><section.入院诊断>肺炎</"
                       "section><section.诊疗经过>抗感染</section>"
                       "<section.出院诊断>肺炎</section><section.出院情况>好转</"
                       "section><section.出院医嘱>1、门诊随诊。</section>");
    struct Case
    {
        const char *what;
        QString body;
        QStringList expected;
    };
    // "One emptied" shows whitespace-only content counts as empty, and "one missing" that an
    // absent section is reported. A section in the body but not in the list is reported when
    // empty. A body with no section markup reports every listed section. chopped(10) removes the
    // final "</section>", which is 10 characters, so the last section is unclosed yet still read
    // as filled.
    const std::vector<Case> cases = {
        {"all there", full, {}},
        {"one emptied",
         QString(full).replace(QStringLiteral("1、门诊随诊。"), QStringLiteral(" \r\n")),
         {QStringLiteral("出院医嘱")}},
        {"one missing",
         QString(full).remove(QStringLiteral("<section.出院情况>好转</section>")),
         {QStringLiteral("出院情况")}},
        {"an extra section left empty",
         full + QStringLiteral("<section.备注></section>"),
         {QStringLiteral("备注")}},
        {"a body not in sections", QStringLiteral("出院记录正文"), quality::dischargeSections()},
        {"an unclosed last section still counts", QString(full).chopped(10), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(quality::emptySections(c.body, quality::dischargeSections()), c.expected);
    }
    // Through the rule: the death record is checked by its own sections.
    const auto deficits = quality::evaluate({values(), {note(course::kDeath, plus(50), plus(51), full)}, {}},
                                            only("discharge-complete"), plus(60));
    ASSERT_EQ(deficits.size(), 1u);
    EXPECT_EQ(deficits[0].missing, QStringLiteral("死亡记录已签名，缺项：死亡时间、死亡原因、死亡诊断"));
}

TEST(ContentRules, similarityOfTwoTexts)
{
    const QString note =
        QStringLiteral("患者今日精神可，饮食睡眠可，大小便正常。查体：双肺呼吸音清，未闻及干湿啰音，"
                       "心率78次/分，律齐。继续目前抗感染治疗，监测体温变化。");
    struct Case
    {
        QString a, b;
        // Bounds on the score; the exact cases use equal bounds.
        double low, high;
    };
    // Identical texts and two empty texts score 1, while one empty text scores 0. Two different
    // single characters score 0. Whitespace is dropped, so "ab cd" and "abc\r\nd" both compare as
    // "abcd". Changing one number keeps the score between 0.95 and 0.99. "abab" holds the pair ab
    // twice and ba once against a single ab in "ab", and must land between 0.4 and 0.6.
    const std::vector<Case> cases = {
        {note, note, 1.0, 1.0},
        {QString(), QString(), 1.0, 1.0},
        {note, QString(), 0.0, 0.0},
        {QStringLiteral("甲"), QStringLiteral("甲"), 1.0, 1.0},
        {QStringLiteral("甲"), QStringLiteral("乙"), 0.0, 0.0},
        {QStringLiteral("ab cd"), QStringLiteral("abc\r\nd"), 1.0, 1.0}, // white space left out
        {note, QString(note).replace(QStringLiteral("78"), QStringLiteral("82")), 0.95,
         0.99}, // one figure changed
        {note,
         QStringLiteral("患者诉胸闷气促加重，夜间不能平卧。查体：双下肺可闻及湿啰音。予利尿、扩血管处理。"),
         0.0, 0.5},
        {QStringLiteral("abab"), QStringLiteral("ab"), 0.4, 0.6}, // pairs counted with repetition
    };
    for (const Case &c : cases) {
        const double forward = quality::similarity(c.a, c.b);
        EXPECT_GE(forward, c.low) << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_LE(forward, c.high) << c.a.toStdString() << " / " << c.b.toStdString();
        // The score must not depend on the order of the arguments.
        EXPECT_DOUBLE_EQ(forward, quality::similarity(c.b, c.a));
    }
}

TEST(ContentRules, copiedNotesAreFlagged)
{
    using namespace course;
    const QString text =
        QStringLiteral("患者今日精神可，饮食睡眠可，大小便正常。查体：双肺呼吸音清，未闻及干湿啰音，"
                       "心率78次/分，律齐。继续目前抗感染治疗，监测体温变化。");
    const QString other =
        QStringLiteral("患者诉胸闷气促加重，夜间不能平卧。查体：双下肺可闻及湿啰音。予利尿处理。");
    // The record's Pripro1 column holds text. A round note with the same body is flagged, while a
    // round with other text is not.
    QStringList record = values({{"Pripro1", text}});
    std::vector<quality::Rule> rules = quality::builtInRules();
    for (quality::Rule &rule : rules)
        rule.enabled = rule.id.endsWith(QLatin1String("-copy"));
    struct Case
    {
        const char *what;
        std::vector<CourseNote> notes;
        int flagged;
    };
    // Replacing every '7' with '8' changes only the heart-rate figure, 78 to 88, so the two notes
    // stay similar enough to flag. Two empty daily notes are not flagged, although two empty texts
    // score 1. A lone daily note has nothing before it to be compared with.
    const std::vector<Case> cases = {
        {"the same daily note twice",
         {note(kDaily, plus(20), {}, text), note(kDaily, plus(40), {}, text)},
         1},
        {"one figure changed",
         {note(kDaily, plus(20), {}, text), note(kDaily, plus(40), {}, QString(text).replace(u'7', u'8'))},
         1},
        {"a new note", {note(kDaily, plus(20), {}, text), note(kDaily, plus(40), {}, other)}, 0},
        {"the first note has none before it", {note(kDaily, plus(20), {}, text)}, 0},
        {"a round copying the first course record", {note(kRounds, plus(20), {}, text)}, 1},
        {"a round of its own", {note(kRounds, plus(20), {}, other)}, 0},
        {"empty notes are not copies",
         {note(kDaily, plus(20), {}, QString()), note(kDaily, plus(40), {}, QString())},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Copy deficits come back Due, not Overdue, even at 100 h.
        const auto deficits = quality::evaluate({record, c.notes, {}}, rules, plus(100));
        EXPECT_EQ(int(deficits.size()), c.flagged);
        for (const quality::Deficit &deficit : deficits)
            EXPECT_EQ(deficit.state, quality::DeficitState::Due);
    }
    // The threshold is the rule's limit.
    for (quality::Rule &rule : rules)
        rule.limit = 100;
    EXPECT_TRUE(quality::evaluate({record,
                                   {note(kDaily, plus(20), {}, text),
                                    note(kDaily, plus(40), {}, QString(text).replace(u'7', u'8'))},
                                   {}},
                                  rules, plus(100))
                    .empty());
}

} // namespace
