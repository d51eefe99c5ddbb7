#pragma once
#include "store/CourseTypes.h"

#include <QStringList>
#include <vector>

// The course record as it is printed: the first course record, then every note in time
// order, each a block of lines. Pure functions of plain values.
namespace documents {

struct CourseBlock
{
    qint64 noteId = 0;    // 0 for the first course record
    bool newPage = false; // starts on a new sheet
    QStringList lines;    // heading, body, signature lines; each line one paragraph
    bool operator==(const CourseBlock &) const = default;
};

// The first course record's texts: its date (tmp18) and three sections (Pripro1 to Pripro3).
struct FirstCourseTexts
{
    QString date;
    QString sections[3];
};

// Whether a note of this kind begins on a new sheet: stage summaries, handover and takeover,
// transfer out and in, and the discharge and death records.
bool kindStartsNewPage(const QString &kind);

// The blocks in print order. The first course record comes first when any of its texts is
// filled; its sign-off follows when it was signed.
std::vector<CourseBlock> courseBlocks(const FirstCourseTexts &first, const QStringList &firstSignature,
                                      const std::vector<course::CourseNote> &notes);

} // namespace documents
