#include "documents/CourseDocument.h"

#include "documents/CourseTitles.h"
#include "text/PhraseFile.h"

namespace documents {

namespace {

// A memo's lines as paragraphs: every line kept, the trailing empty ones dropped.
QStringList paragraphs(const QString &memo)
{
    QStringList lines = text::splitLines(memo);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

bool kindStartsNewPage(const QString &kind)
{
    return kind == course::kStageSummary || kind == course::kHandover || kind == course::kTakeover ||
           kind == course::kTransferOut || kind == course::kTransferIn || kind == course::kDischarge ||
           kind == course::kDeath;
}

std::vector<CourseBlock> courseBlocks(const FirstCourseTexts &first, const QStringList &firstSignature,
                                      const std::vector<course::CourseNote> &notes)
{
    std::vector<CourseBlock> blocks;
    QStringList firstLines;
    for (const QString &section : first.sections)
        firstLines << paragraphs(section);
    if (!first.date.trimmed().isEmpty() || !firstLines.isEmpty()) {
        CourseBlock block;
        block.lines << (first.date.trimmed().isEmpty()
                            ? QStringLiteral("首次病程记录")
                            : first.date.trimmed() + QStringLiteral("  首次病程记录"));
        block.lines << firstLines << firstSignature;
        blocks.push_back(block);
    }
    for (const course::CourseNote &note : inTimeOrder(notes)) {
        CourseBlock block;
        block.noteId = note.id;
        block.newPage = kindStartsNewPage(note.kind);
        block.lines << noteHeading(note) << paragraphs(note.body) << signatureLines(note);
        blocks.push_back(block);
    }
    return blocks;
}

} // namespace documents
