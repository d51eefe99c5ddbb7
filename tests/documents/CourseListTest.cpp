/*
 * Checks the documents functions behind the course-record list: which notes are listed and in what
 * order, the text of each entry, signing the admission record's signature line, loading a note
 * skeleton from a sectioned phrase file, appending phrases, and reading the admission time. Notes
 * are built by hand through the note helper. Only the skeleton test touches files, inside a
 * temporary folder.
 */
#include "documents/CourseList.h"
#include "documents/AdmissionRecord.h"
#include "documents/CourseRules.h"
#include "documents/CourseSkeleton.h"
#include "text/PhraseFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets only id, kind, time and title; every other field keeps its default, so the note is
// unsigned.
course::CourseNote note(qint64 id, const QString &kind, const QDateTime &at, const QString &title = {})
{
    course::CourseNote n;
    n.id = id;
    n.kind = kind;
    n.recordedAt = at;
    n.title = title;
    return n;
}

// Fixed reference time; tests shift it by days to put notes in a known order.
const QDateTime nine(QDate(2026, 12, 11), QTime(9, 0));

} // namespace

// listedNotes drops both signature kinds and sorts the rest by recordedAt: rounds at nine (id 2)
// comes before the daily note a day later (id 1), although the input has them the other way round.
TEST(CourseList, ListsNotesInTimeOrderWithoutTheDocumentSignatures)
{
    auto signedAdmission = note(4, course::kAdmissionSignature, nine.addDays(-1));
    signedAdmission.signedBy = "王建国";
    signedAdmission.signedAt = nine.addDays(-1);
    const std::vector<course::CourseNote> notes{note(1, course::kDaily, nine.addDays(1)), signedAdmission,
                                                note(2, course::kRounds, nine),
                                                note(3, course::kFirstCourseSignature, nine)};
    const auto listed = documents::listedNotes(notes);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, 2);
    EXPECT_EQ(listed[1].id, 1);
    // Only a signed signature note counts; the latest one wins.
    EXPECT_FALSE(documents::documentSignature(notes, course::kFirstCourseSignature));
    // A second signed admission signature with a later signedAt; documentSignature picks it, so
    // the signer becomes 李华.
    auto again = signedAdmission;
    again.id = 5;
    again.signedBy = "李华";
    again.signedAt = nine;
    auto both = notes;
    both.push_back(again);
    ASSERT_TRUE(documents::documentSignature(both, course::kAdmissionSignature));
    EXPECT_EQ(documents::documentSignature(both, course::kAdmissionSignature)->signedBy, "李华");
}

TEST(CourseList, EntriesShowTimeTitleSignerAndState)
{
    auto daily = note(1, course::kDaily, nine);
    // Format: time to the minute, two spaces, title (or the kind's name when there is none), then
    // signer and state. Unsigned shows 未签名 in place of a signer, and a consultation puts its kind
    // in brackets after the title.
    EXPECT_EQ(documents::courseListEntry(daily), "2026-12-11 09:00  日常病程记录  未签名");
    daily.signedBy = "王建国";
    daily.changedAfterSigning = true;
    EXPECT_EQ(documents::courseListEntry(daily), "2026-12-11 09:00  日常病程记录  王建国  签名后修改");
    const auto rounds = note(2, course::kRounds, nine, "李华主治医师首次查房记录");
    EXPECT_EQ(documents::courseListEntry(rounds), "2026-12-11 09:00  李华主治医师首次查房记录  未签名");
    const auto consult = note(3, course::kConsultation, nine, "心内科会诊");
    EXPECT_EQ(documents::courseListEntry(consult), "2026-12-11 09:00  心内科会诊（会诊记录）  未签名");
    EXPECT_EQ(documents::firstCourseListEntry(" ", std::nullopt), "首次病程记录");
}

TEST(CourseList, SignedAdmissionRecordCarriesTheSignerOnItsSignatureLineOnly)
{
    const QStringList lines = documents::admissionRecordLines({{"DoR", "2026-12-10 09:00:00"}});
    // An empty signer leaves every line unchanged.
    EXPECT_EQ(documents::signedAdmissionLines(lines, {}, nine), lines);
    const QStringList signedLines = documents::signedAdmissionLines(lines, "王建国", nine);
    ASSERT_EQ(signedLines.size(), lines.size());
    int changed = 0;
    // Exactly one line differs: the one whose trimmed text is "签名：". It gets the name, an
    // ideographic space and the time to the minute appended.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i] != signedLines[i]) {
            ++changed;
            EXPECT_EQ(signedLines[i], lines[i] + "王建国　2026-12-11 09:00");
            EXPECT_EQ(lines[i].trimmed(), "签名：");
        }
    EXPECT_EQ(changed, 1);
}

TEST(CourseList, SkeletonComesFromItsSectionOrStartsEmptyWithANotice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("course.txt");
    struct Case
    {
        const char *what;
        QByteArray file; // empty: no file
        QString kind;
        QString body;
        bool notice;
    };
    // Encoded the way the reader decodes phrase files; the section tagged with the kind's name
    // holds the skeleton body.
    const QByteArray sections =
        text::encodePhraseText("说明\r\n<section.日常病程记录>\r\n一般情况可。\r\n</section>\r\n");
    const Case cases[] = {
        {"the kind's section", sections, course::kDaily, "一般情况可。\r\n", false},
        {"no section for the kind", sections, course::kRescue, {}, true},
        {"no file", {}, course::kDaily, {}, true},
        {"bytes that are no text", QByteArray("\xff\xfe\xfd\x80\x81", 5), course::kDaily, {}, true},
    };
    for (const Case &c : cases) {
        // Removing first means the "no file" case finds nothing, even though an earlier case wrote
        // one.
        QFile::remove(path);
        if (!c.file.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        const documents::CourseSkeleton skeleton = documents::courseSkeleton(path, c.kind);
        EXPECT_EQ(skeleton.body, c.body) << c.what;
        // A notice appears exactly when no body was found: missing section, missing file, or bytes
        // that do not decode.
        EXPECT_EQ(!skeleton.notice.isEmpty(), c.notice) << c.what;
    }
}

TEST(CourseList, PhrasesGoIntoTheNoteAsANewLastLine)
{
    // The phrase is trimmed. If the note is empty or ends in a line break, the phrase is added
    // followed by "\r\n". Otherwise a break goes before the phrase and none after it.
    EXPECT_EQ(documents::appendPhrase("", "  继续治疗 "), "继续治疗\r\n");
    EXPECT_EQ(documents::appendPhrase("甲\r\n", "乙"), "甲\r\n乙\r\n");
    EXPECT_EQ(documents::appendPhrase("甲", "乙"), "甲\r\n乙");
    // Each note kind must have its own phrase file in the source tree's data folder.
    for (const QString &kind : course::noteKinds())
        EXPECT_TRUE(
            QFile::exists(QStringLiteral(QC_SOURCE_DIR "/data/") + documents::coursePhraseFileName(kind)))
            << kind.toStdString();
}

TEST(CourseList, AdmissionTimeIsReadFromTheRecordsSpellings)
{
    // Accepts seconds or only minutes, surrounding spaces, and a bare date (read as midnight);
    // other text gives an invalid QDateTime.
    EXPECT_EQ(documents::admissionMoment("2026-12-10 08:30:00"),
              QDateTime(QDate(2026, 12, 10), QTime(8, 30)));
    EXPECT_EQ(documents::admissionMoment(" 2026-12-10 08:30 "), QDateTime(QDate(2026, 12, 10), QTime(8, 30)));
    EXPECT_EQ(documents::admissionMoment("2026-12-10"), QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
    EXPECT_FALSE(documents::admissionMoment("昨天").isValid());
    EXPECT_FALSE(documents::admissionMoment("").isValid());
}
