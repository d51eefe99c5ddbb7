#include "documents/CourseDocument.h"

#include "documents/CourseTitles.h"
#include "documents/DischargeRecord.h"
#include "documents/NoteSections.h"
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

// A note's body as printed: a discharge or death record kept as sections prints them under
// their headings; any other body (and such a record written as plain text) line by line.
QStringList bodyLines(const course::CourseNote &note)
{
    if (note.kind == course::kDischarge || note.kind == course::kDeath) {
        const QList<NoteSection> sections = sectionsFromBody(note.body);
        if (!sections.isEmpty())
            return leavingSectionLines(note.kind, sections);
    }
    return paragraphs(note.body);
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
        block.lines << noteHeading(note) << bodyLines(note) << signatureLines(note);
        blocks.push_back(block);
    }
    return blocks;
}

} // namespace documents
