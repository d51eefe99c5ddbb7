/*
 * Exercises the text functions behind discharge and death records. It counts stay days from an
 * admission text and a leaving moment in a ward time zone, and builds the admission situation from
 * record fields in a fixed order. It lays out the finished record as titled, indented lines with a
 * signature, stores sections in a tagged note body and reads them back, and refuses leaving
 * moments that cannot be read or fall outside admission and now. Each case table feeds one
 * function and compares the exact text produced, so a changed heading, indent or separator fails a
 * case.
 */
#include "documents/DischargeRecord.h"
#include "documents/CourseDocument.h"
#include "documents/DischargeChecks.h"
#include "documents/NoteSections.h"
#include "store/CourseTypes.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace documents;

namespace {

// Converts UTF-8 literals so the Chinese expectations compare as QString values.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Zones are looked up by IANA id; Shanghai is the default ward calendar and Berlin supplies the
// daylight-saving changes used below.
const QTimeZone kShanghai("Asia/Shanghai");
const QTimeZone kBerlin("Europe/Berlin");

// Parses minute-precision text and then rebuilds the moment from its date and time in the given
// zone, so the wall-clock value belongs to that zone whatever zone the test machine runs in.
QDateTime at(const char *text, const QTimeZone &zone = kShanghai)
{
    const QDateTime read = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm"));
    return QDateTime(read.date(), read.time(), zone);
}

// Stay days count the calendar dates touched, both ends included: a same-day stay gives 1, and
// 23:59 to 00:01 the next day gives 2 although only two minutes pass. A blank, unreadable or
// impossible admission text, or one later than the discharge, gives the dash instead of a number.
TEST(DischargeRecord, StayDaysCountCalendarDaysSameDayOne)
{
    const struct
    {
        // Admission texts come with seconds, without seconds or as a date alone; all three forms
        // are counted.
        const char *doa;
        QDateTime discharge;
        // Serves both as the zone the admission text is read in and as the calendar the discharge
        // moment is counted by, so a New York evening lands on the next Shanghai date.
        QTimeZone zone;
        const char *expected;
    } cases[] = {
        {"2026-12-13 08:00:00", at("2026-12-13 17:00"), kShanghai, "1天"},
        {"2026-12-13 23:59:00", at("2026-12-14 00:01"), kShanghai, "2天"}, // two minutes, two days
        {"2026-11-28 10:00:00", at("2026-12-03 09:00"), kShanghai, "6天"}, // over a month's end
        {"2026-12-30 22:00", at("2027-01-02 08:00"), kShanghai, "4天"},    // over a year's end
        {"2028-02-28", at("2028-03-01 08:00"), kShanghai, "3天"},          // a leap day
        // Europe's clocks go back an hour in the night of 25 October: 25 hours, still two days.
        {"2026-10-24 23:30:00", at("2026-10-25 23:00", kBerlin), kBerlin, "2天"},
        // And forward on 29 March: 23 hours, two days.
        {"2026-03-28 23:30:00", at("2026-03-29 23:00", kBerlin), kBerlin, "2天"},
        // A discharge moment written in another zone counts by the ward's calendar:
        // 2026-12-13 20:00 in New York is already the 14th in Shanghai.
        {"2026-12-13 08:00:00", QDateTime(QDate(2026, 12, 13), QTime(20, 0), QTimeZone("America/New_York")),
         kShanghai, "2天"},
        {"", at("2026-12-13 08:00"), kShanghai, "—"},
        {"   ", at("2026-12-13 08:00"), kShanghai, "—"},
        {"2026-13-45 08:00:00", at("2026-12-13 08:00"), kShanghai, "—"},
        {"入院当天", at("2026-12-13 08:00"), kShanghai, "—"},
        {"2026-12-14 08:00:00", at("2026-12-13 08:00"), kShanghai, "—"}, // discharge before admission
    };
    // The admission text is streamed with a failure so the failing case can be found in the table.
    for (const auto &c : cases)
        EXPECT_EQ(stayDaysText(admissionMoment(q(c.doa), c.zone), c.discharge, c.zone), q(c.expected))
            << c.doa;
}

// Lines come out as complaint, admission vitals, positive findings and auxiliary tests, whatever
// the hash order, and a source with nothing to say adds no line, so an empty hash gives an empty
// string. For the vitals, " 36.5 " is trimmed and gets its unit, and the missing P and R are left
// out, giving "T 36.5℃，BP 120/80mmHg". Text matching a normal finding is dropped, and findings are
// joined in examination order, skin before abdomen.
TEST(DischargeRecord, AdmissionSituationInFixedOrderFromFieldTexts)
{
    const struct
    {
        // Names the case in failure output, since the hashes print poorly.
        const char *what;
        QHash<QString, QString> fields;
        const char *expected;
    } cases[] = {
        {"nothing known", {}, ""},
        {"every source, in order",
         {{"fuzhu", q("血常规：WBC 12.3×10^9/L\r\n胸片：右下肺片状影")},
          {"lung4", q("右下肺可闻及湿性啰音。")},
          {"T", q("38.5")},
          {"P", q("96")},
          {"R", q("22")},
          {"BP", q("130/80")},
          {"complaint", q("咳嗽、咳痰伴发热3天。")}},
         "主诉：咳嗽、咳痰伴发热3天。\n入院查体：T 38.5℃，P 96次/分，R 22次/分，BP 130/80mmHg。\n"
         "阳性体征：右下肺可闻及湿性啰音。\n辅助检查：血常规：WBC 12.3×10^9/L\n胸片：右下肺片状影"},
        {"vital signs partly filled, normal findings left out",
         {{"T", q(" 36.5 ")},
          {"BP", q("120/80")},
          {"lung4", q("双肺呼吸音清，未闻及干湿罗音。")},
          {"heart3", q("心界不大，")}},
         "入院查体：T 36.5℃，BP 120/80mmHg。"},
        {"findings joined in examination order",
         {{"Abodomen2", q("上腹部压痛。")}, {"skin", q("皮肤巩膜黄染，")}},
         "阳性体征：皮肤巩膜黄染，上腹部压痛。"},
        {"blank and padded memo lines dropped",
         {{"fuzhu", q("\r\n  心电图：窦性心动过速  \r\n\r\n   \r\nB超：胆囊结石\r\n")}},
         "辅助检查：心电图：窦性心动过速\nB超：胆囊结石"},
        {"a complaint typed over two lines reads as one",
         {{"complaint", q("胸痛\r\n2小时。")}},
         "主诉：胸痛2小时。"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(admissionSituation(c.fields), q(c.expected)) << c.what;
}

// A discharge record with five sections, the discharge-situation section left out so its heading
// prints alone; the signer is left empty.
LeavingRecordTexts dischargeTexts()
{
    LeavingRecordTexts t;
    t.kind = course::kDischarge;
    t.admissionDate = q("2026-12-01 08:30:00");
    t.moment = at("2026-12-13 10:00");
    t.stayDays = q("13天");
    // The treatment text ends in blank lines, which the layout drops, and the two-line diagnosis
    // prints as two indented lines.
    t.sections = {{q("入院情况"), q("主诉：咳嗽3天。")},
                  {q("入院诊断"), q("社区获得性肺炎\n高血压病2级")},
                  {q("诊疗经过"), q("入院后予抗感染治疗。\n\n")},
                  {q("出院诊断"), q("社区获得性肺炎")},
                  {q("出院医嘱"), q("1、低盐低脂饮食；2、规律服药；3、门诊随诊。")}};
    return t;
}

// The title is padded by 30 spaces, three header lines follow, and each section heading is
// followed by its text indented 4 spaces. The headings come in the record's fixed order rather
// than the order given, then a blank line and a signature padded by 46 spaces.
TEST(DischargeRecord, DocumentHasTitleSectionsInOrderAndSignature)
{
    const QStringList lines = leavingRecordLines(dischargeTexts());
    const QStringList expected{
        QString(30, ' ') + q("出院记录"),
        q("入院日期：2026-12-01 08:30:00"),
        q("出院日期：2026-12-13 10:00"),
        q("住院天数：13天"),
        q("入院情况："),
        q("    主诉：咳嗽3天。"),
        q("入院诊断："),
        q("    社区获得性肺炎"),
        q("    高血压病2级"),
        q("诊疗经过："),
        q("    入院后予抗感染治疗。"),
        q("出院诊断："),
        q("    社区获得性肺炎"),
        q("出院情况："), // empty: the heading alone
        q("出院医嘱："),
        q("    1、低盐低脂饮食；2、规律服药；3、门诊随诊。"),
        QString(),
        QString(46, ' ') + q("医师签名："),
    };
    EXPECT_EQ(lines, expected);

    // The death kind changes the title and the moment label, and it swaps the discharge-situation
    // and discharge-diagnosis headings for death cause and death diagnosis. An empty admission
    // date prints its label alone. With a signer and signing time set, the signature line carries
    // the name and one more line carries the time.
    LeavingRecordTexts signedDeath = dischargeTexts();
    signedDeath.kind = course::kDeath;
    signedDeath.admissionDate.clear();
    signedDeath.stayDays = q("—");
    signedDeath.sections = {{q("死亡原因"), q("呼吸循环衰竭")}};
    signedDeath.signer = q("王建国");
    signedDeath.signedAt = at("2026-12-13 11:05");
    const QStringList death = leavingRecordLines(signedDeath);
    EXPECT_EQ(death.mid(0, 4), (QStringList{QString(30, ' ') + q("死亡记录"), q("入院日期："),
                                            q("死亡时间：2026-12-13 10:00"), q("住院天数：—")}));
    // Six headings follow the header lines; only the death cause has text, so the rest print as
    // headings alone.
    EXPECT_EQ(death.mid(4, 6), (QStringList{q("入院情况："), q("入院诊断："), q("诊疗经过："),
                                            q("死亡原因："), q("    呼吸循环衰竭"), q("死亡诊断：")}));
    EXPECT_EQ(death.mid(death.size() - 2), (QStringList{QString(46, ' ') + q("医师签名：王建国"),
                                                        QString(46, ' ') + q("2026-12-13 11:05")}));
}

// Any section text must survive sectionsToBody and sectionsFromBody unchanged. That covers text
// imitating section tags, RTF escapes, a trailing backslash, backslash-letter pairs, control
// characters, NUL, a lone CR, CRLF and SQL-like text.
TEST(DischargeRecord, NoteBodyRoundTripsAnyText)
{
    const QString texts[] = {
        QString(),
        q("一行"),
        q("两行\n第二行\n"),
        q("\n\n前后空行\n\n"),
        q("<section.出院医嘱>\n伪造的节\n</section>\n</section>"),
        q("行内 <section.入院诊断> 与 </section> 标记"),
        q("{\\rtf1\\ansi \\par \\b 粗体}\\\\"),
        q("反斜杠结尾\\"),
        q("\\r 不是回车，\\0 不是空字符"),
        QString::fromUtf8("控制字符\x01\x07\t\x1b[0m") + QChar(0) + q("空字符后") + QChar('\r') +
            q("孤立回车\r\nCRLF"),
        q("'; DROP TABLE CourseNotes; --"),
    };
    for (const QString &text : texts) {
        // A second section follows so that a forged closing tag inside the first cannot end or
        // split the list unnoticed.
        const QList<NoteSection> sections{{q("入院情况"), text}, {q("出院医嘱"), q("门诊随诊。")}};
        const QString body = sectionsToBody(sections);
        // The body must hold no NUL even when the section text does, so the text is written in
        // some other form.
        EXPECT_FALSE(body.contains(QChar(0))) << qPrintable(text);
        EXPECT_EQ(sectionsFromBody(body), sections) << qPrintable(text);
    }
}

// A body is a tag line, the text with CRLF endings and a closing tag. Reading skips text before
// the first tag and ends an unclosed section at the end of the body. A body without any tag gives
// no sections, and sectionNamed returns an empty string for a name that is absent.
TEST(DischargeRecord, BodyIsReadLikeAPhraseFileAndToleratesDamage)
{
    const QString body = sectionsToBody({{q("出院情况"), q("好转。\n无不适。")}});
    EXPECT_EQ(body, q("<section.出院情况>\r\n好转。\r\n无不适。\r\n</section>\r\n"));
    EXPECT_EQ(sectionsFromBody(q("说明文字\r\n<section.出院情况>\r\n好转。")),
              (QList<NoteSection>{{q("出院情况"), q("好转。")}}));
    EXPECT_TRUE(sectionsFromBody(q("患者今日出院。")).isEmpty());
    EXPECT_EQ(sectionNamed(sectionsFromBody(body), q("出院医嘱")), QString());
}

// An empty refusal means the typed moment is accepted; otherwise the message is checked for a
// fragment. A discharge may be a date alone, and the admission day itself is taken although its
// midnight precedes the 08:30 admission, while one minute earlier, 08:29, is refused. With now at
// 12:00, 12:01 is refused. A null admission leaves no lower bound. A death needs minutes, seconds
// are accepted, and the death refusal quotes the typed moment.
TEST(DischargeRecord, MomentRefusals)
{
    const QDateTime admission = at("2026-12-01 08:30");
    const QDateTime now = at("2026-12-13 12:00");
    const struct
    {
        QString kind;
        const char *typed;
        QDateTime admission;
        // An empty string marks a case whose moment must be accepted.
        const char *refusal; // a part of the message; "" when taken
    } cases[] = {
        {course::kDischarge, "2026-12-13 10:00", admission, ""},
        {course::kDischarge, "2026-12-13", admission, ""},
        {course::kDischarge, "2026-12-01", admission, ""}, // the day of admission
        {course::kDischarge, "2026-12-01 08:30", admission, ""},
        {course::kDischarge, "2026-12-01 08:29", admission, "早于入院日期"},
        {course::kDischarge, "2026-11-30", admission, "早于入院日期"},
        {course::kDischarge, "2026-12-13 12:01", admission, "晚于当前时间"},
        {course::kDischarge, "2026-12-14", admission, "晚于当前时间"},
        {course::kDischarge, "明天", admission, "出院日期无法识别"},
        {course::kDischarge, "", admission, "出院日期无法识别"},
        {course::kDischarge, "2026-11-30 08:00", QDateTime(), ""}, // no admission date to compare
        {course::kDeath, "2026-12-13 03:25", admission, ""},
        {course::kDeath, "2026-12-13 03:25:40", admission, ""},
        {course::kDeath, "2026-12-13", admission, "精确到分钟"},
        {course::kDeath, "2026-12-13 03", admission, "精确到分钟"},
        {course::kDeath, "2026-11-30 03:25", admission, "死亡时间（2026-11-30 03:25）早于入院日期"},
    };
    for (const auto &c : cases) {
        const QString refusal = leavingMomentRefusal(c.kind, q(c.typed), c.admission, now, kShanghai);
        // A non-empty fragment means a refusal is expected.
        if (*c.refusal)
            EXPECT_TRUE(refusal.contains(q(c.refusal))) << c.typed << " -> " << qPrintable(refusal);
        else
            EXPECT_EQ(refusal, QString()) << c.typed;
    }
    // Seconds typed for a death are dropped, so 03:25:40 becomes 03:25.
    EXPECT_EQ(typedMoment(course::kDeath, q("2026-12-13 03:25:40"), kShanghai), at("2026-12-13 03:25"));
}

// courseBlocks gives each note its own block; a discharge note starts a new page and its first
// line joins the recorded time to the title, followed by the record's header lines rebuilt from
// the stored sections.
TEST(DischargeRecord, CoursePrintShowsSectionsUnderHeadings)
{
    course::CourseNote note;
    note.id = 7;
    note.kind = course::kDischarge;
    note.recordedAt = at("2026-12-13 10:00");
    note.title = course::kDischarge;
    // The body is built the way a saved note would be, from leavingNoteSections and
    // sectionsToBody.
    note.body = sectionsToBody(leavingNoteSections(dischargeTexts()));
    course::CourseNote plain = note;
    plain.id = 8;
    // The opening tag lacks its closing bracket, so the body reads as having no sections.
    plain.body = q("<section.出院医嘱 写错的标记\r\n门诊随诊。");
    const auto blocks = courseBlocks({}, {}, {note, plain});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].newPage);
    EXPECT_EQ(blocks[0].lines.mid(0, 4),
              (QStringList{q("2026-12-13 10:00  出院记录"), q("入院日期：2026-12-01 08:30:00"),
                           q("出院日期：2026-12-13 10:00"), q("住院天数：13天")}));
    EXPECT_TRUE(blocks[0].lines.contains(q("出院医嘱：")));
    // No tag markup may reach the printed lines.
    EXPECT_FALSE(blocks[0].lines.join('\n').contains(q("<section.")));
    // A body that holds no sections prints as it is.
    EXPECT_EQ(blocks[1].lines.mid(1), (QStringList{q("<section.出院医嘱 写错的标记"), q("门诊随诊。")}));
}

} // namespace
