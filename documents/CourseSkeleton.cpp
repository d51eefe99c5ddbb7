/*
 * Finds where a course note of a kind starts from. courseSkeleton reads the sectioned file and
 * returns either the kind's section text or a notice explaining the empty start.
 * coursePhraseFileName maps a kind to its phrase file, and appendPhrase adds a phrase to a body as
 * its last line.
 */
#include "documents/CourseSkeleton.h"

#include "phrases/Sections.h"
#include "store/CourseTypes.h"
#include "text/Error.h"
#include "text/PhraseFile.h"
#include "text/TextRules.h"

#include <QFileInfo>

namespace documents {

QString courseSkeletonFileName()
{
    return QStringLiteral("course.txt");
}

CourseSkeleton courseSkeleton(const QString &path, const QString &kind)
{
    // Each failure returns an empty body with a notice instead of throwing, so the caller can
    // always open a blank note.
    if (!QFileInfo(path).isFile())
        return {{}, QStringLiteral("没有找到病程记录模板文件 %1，新病程记录从空白开始。").arg(path)};
    QStringList lines;
    try {
        // readPhraseLines reports failure by throwing Error, whose message is folded into the
        // notice here.
        lines = text::readPhraseLines(path);
    } catch (const Error &error) {
        return {
            {},
            QStringLiteral("病程记录模板文件读不出来（%1），新病程记录从空白开始。").arg(error.message())};
    }
    // An index at or past the end of the lines means the kind has no section header.
    if (phrases::sectionHeaderIndex(lines, kind) >= lines.size())
        return {{}, QStringLiteral("病程记录模板文件中没有“%1”一节，新病程记录从空白开始。").arg(kind)};
    return {phrases::sectionText(lines, kind), {}};
}

QString coursePhraseFileName(const QString &kind)
{
    static const std::pair<QString, const char *> names[] = {
        {course::kDaily, "course-daily.txt"},
        {course::kRounds, "course-rounds.txt"},
        {course::kHandover, "course-handover.txt"},
        {course::kTakeover, "course-takeover.txt"},
        {course::kTransferOut, "course-transfer-out.txt"},
        {course::kTransferIn, "course-transfer-in.txt"},
        {course::kStageSummary, "course-summary.txt"},
        {course::kRescue, "course-rescue.txt"},
        {course::kConsultation, "course-consultation.txt"},
        {course::kDiscussion, "course-discussion.txt"},
        {course::kDischarge, "course-discharge.txt"},
        {course::kDeath, "course-death.txt"},
    };
    // A kind not in the table, an empty one included, falls back to the daily phrase file.
    for (const auto &[name, file] : names)
        if (name == kind)
            return QString::fromLatin1(file);
    return QStringLiteral("course-daily.txt");
}

QString coursePhraseTarget()
{
    return QStringLiteral("MemoCourse");
}

QString appendPhrase(const QString &body, const QString &phraseLine)
{
    static const QString crlf = QStringLiteral("\r\n");
    const QString phrase = text::trim(phraseLine);
    // Example with phrase " B ": an empty body gives "B\r\n", body "A\r\n" gives "A\r\nB\r\n", and
    // body "A" gives "A\r\nB" with no break after it.
    if (body.isEmpty())
        return phrase + crlf;
    const QChar last = body.back();
    if (last == QLatin1Char('\n') || last == QLatin1Char('\r'))
        return body + phrase + crlf;
    return body + crlf + phrase;
}

} // namespace documents
