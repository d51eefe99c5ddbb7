#include "documents/CourseReport.h"
#include "PdfText.h"
#include "documents/CourseDocument.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

course::CourseNote note(qint64 id, const QString &kind, const char *when, const QString &body,
                        bool signedNote = true)
{
    course::CourseNote n;
    n.id = id;
    n.kind = kind;
    n.recordedAt = QDateTime::fromString(q(when), QStringLiteral("yyyy-MM-dd hh:mm"));
    n.title = kind == course::kDaily ? QString() : kind;
    n.body = body;
    n.writer = q("王建国");
    if (signedNote) {
        n.signedBy = n.writer;
        n.signedAt = n.recordedAt.addSecs(1800);
    }
    return n;
}

// Notes long enough to fill a couple of sheets; each body names its note.
std::vector<course::CourseNote> stay(int count)
{
    std::vector<course::CourseNote> notes;
    for (int i = 1; i <= count; ++i) {
        QString body;
        for (int line = 1; line <= 6; ++line)
            body += q("第%1条病程第%2行：患者一般情况可，神志清，精神可，饮食睡眠可。\r\n").arg(i).arg(line);
        notes.push_back(
            note(i, course::kDaily, qPrintable(QStringLiteral("2026-12-%1 08:30").arg(10 + i)), body));
    }
    return notes;
}

documents::FirstCourseTexts firstCourse()
{
    documents::FirstCourseTexts first;
    first.date = QStringLiteral("2026-12-10 15:00:00");
    first.sections[0] = q("患者张三,男,62岁,因反复咳嗽3天于2026-12-10收入院。\r\n一、病例特点：");
    first.sections[1] = q("二、诊断及鉴别诊断：社区获得性肺炎");
    first.sections[2] = q("三、诊疗计划：抗感染治疗。");
    return first;
}

const CourseReport::Header header{q("呼吸内科"), q("张三"), QStringLiteral("12"),
                                  QStringLiteral("A20261210")};

// A page's text with every space left out (pdftotext spreads a line's pieces as they stand).
QString flat(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// The first word on a sheet that begins with the text, with its box.
const Word *findWord(const QList<Word> &words, const QString &start)
{
    for (const Word &w : words)
        if (w.text.startsWith(start))
            return &w;
    return nullptr;
}

} // namespace

TEST(CourseReport, WholeRecordInTimeOrderWithTitlesSignaturesAndNewSheets)
{
    QTemporaryDir dir;
    std::vector<course::CourseNote> notes = stay(2);
    notes.push_back(note(3, course::kStageSummary, "2026-12-11 09:00", q("阶段小结正文")));
    notes.push_back(note(4, course::kRounds, "2026-12-11 10:00", q("查房正文"), false));
    notes.back().title = q("李华主治医师首次查房记录");
    const QString pdf = dir.filePath("course.pdf");
    const PrintMark end =
        CourseReport(header, documents::courseBlocks(firstCourse(), {}, notes)).renderToPdf(pdf);

    QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    // Every sheet has its header with the patient and its number.
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QRegularExpression(q("病\\s+程\\s+记\\s+录")))) << i;
        EXPECT_TRUE(pages[i].contains(QRegularExpression(q("住院号：\\s*A20261210")))) << i;
        EXPECT_TRUE(pages[i].contains(QRegularExpression(q("姓名：张三\\s+床号：12")))) << i;
        EXPECT_TRUE(pages[i].contains(QRegularExpression(q("第\\s*%1\\s*页").arg(i + 1)))) << i;
    }
    for (QString &page : pages)
        page = flat(page);
    // Sheet 1: the first course record and the first note; the stage summary begins sheet 2,
    // and the notes after it follow it there in time order.
    EXPECT_TRUE(pages[0].contains(q("首次病程记录")));
    EXPECT_TRUE(pages[0].contains(q("第1条病程第6行")));
    EXPECT_FALSE(pages[0].contains(q("阶段小结")));
    EXPECT_TRUE(pages[1].contains(q("2026-12-1109:00阶段小结")));
    EXPECT_LT(pages[1].indexOf(q("阶段小结正文")), pages[1].indexOf(q("李华主治医师首次查房记录")));
    EXPECT_LT(pages[1].indexOf(q("查房正文")), pages[1].indexOf(q("第2条病程第1行")));
    EXPECT_TRUE(pages[1].contains(q("医师签名：王建国2026-12-1109:30")));
    EXPECT_TRUE(end.valid);
    EXPECT_EQ(end.noteId, 2);
}

TEST(CourseReport, ContinuedPrintStartsWhereTheLastOneEnded)
{
    QTemporaryDir dir;
    const std::vector<course::CourseNote> before = stay(3);
    const PrintMark mark = CourseReport(header, documents::courseBlocks(firstCourse(), {}, before))
                               .renderToPdf(dir.filePath("first.pdf"));
    ASSERT_EQ(mark.noteId, 3);

    std::vector<course::CourseNote> after = stay(12);
    const auto blocks = documents::courseBlocks(firstCourse(), {}, after);
    const QString continued = dir.filePath("continued.pdf");
    const CourseReport again(header, blocks, mark);
    ASSERT_TRUE(again.hasContent());
    const PrintMark end = again.renderToPdf(continued);
    EXPECT_EQ(end.noteId, 12);

    // The whole record printed at once puts note 4 at the very spot the continued print does.
    const QString whole = dir.filePath("whole.pdf");
    CourseReport(header, blocks).renderToPdf(whole);
    const QList<Word> wholeWords = pdfWords(whole);
    const QList<Word> continuedWords = pdfWords(continued);
    const Word *inWhole = findWord(wholeWords, QStringLiteral("2026-12-14"));
    const Word *inContinued = findWord(continuedWords, QStringLiteral("2026-12-14"));
    ASSERT_TRUE(inWhole && inContinued);
    EXPECT_EQ(inContinued->page, 1);
    EXPECT_EQ(inWhole->page, mark.page + 1);
    EXPECT_NEAR(inContinued->box.top(), inWhole->box.top(), 0.2);

    // The sheet that goes back into the printer gets neither a header nor the earlier notes;
    // the sheets after it get their header with the running page number.
    const QStringList pages = pdfPages(continued);
    ASSERT_GE(pages.size(), 2);
    EXPECT_FALSE(flat(pages[0]).contains(q("姓名：")));
    EXPECT_FALSE(flat(pages[0]).contains(q("第3条病程")));
    EXPECT_TRUE(flat(pages[0]).contains(q("第4条病程第1行")));
    EXPECT_TRUE(flat(pages[1]).contains(q("第%1页").arg(mark.page + 2)));

    // Nothing new: nothing to print. A mark whose note is gone asks for a whole print.
    EXPECT_FALSE(CourseReport(header, documents::courseBlocks(firstCourse(), {}, before), mark).hasContent());
    const CourseReport lost(header, blocks, PrintMark{99, 0, 50.0, true});
    EXPECT_TRUE(lost.markLost());
    EXPECT_FALSE(lost.hasContent());
}

TEST(CourseReport, TextIsPrintedAsText)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("odd.pdf");
    std::vector<course::CourseNote> notes{
        note(1, course::kDaily, "2026-12-11 08:30", q("{\\rtf1 \\b 粗体} '; DROP TABLE CourseNotes; --")),
    };
    CourseReport(header, documents::courseBlocks({}, {}, notes)).renderToPdf(pdf);
    const QString page = pdfPages(pdf).value(0);
    EXPECT_TRUE(page.contains(q("{\\rtf1 \\b 粗体}")));
    EXPECT_TRUE(page.contains(q("DROP TABLE CourseNotes;")));
    EXPECT_FALSE(page.contains(q("首次病程记录")));
}
