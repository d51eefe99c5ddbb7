#pragma once
#include "documents/CourseDocument.h"

#include <QString>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

// Where a print of the course record ended: after which note, on which sheet (counting from
// 0) and how far down that sheet's body, in millimetres. 续打 starts there.
struct PrintMark
{
    qint64 noteId = 0;
    int page = 0;
    double yMm = 0.0;
    bool valid = false;
    bool operator==(const PrintMark &) const = default;
};

// The printed course record: A4 sheets with the admission record's paper, margins and fonts,
// each with a page header (title "病程记录", name, bed, admission number, department, page
// number) over the body. A continued print (续打) lays out only the blocks after the mark,
// starting at the mark's height on a sheet that goes back into the printer: that sheet gets
// no header and nothing above the mark, the sheets after it their header.
class CourseReport
{
public:
    struct Header
    {
        QString department;
        QString name;
        QString bed;
        QString admissionNumber;
    };

    // continueFrom invalid: the whole course record.
    CourseReport(Header header, std::vector<documents::CourseBlock> blocks, PrintMark continueFrom = {});

    // Whether a continued print has anything to print.
    bool hasContent() const { return !m_blocks.empty(); }
    // Whether the mark's note is gone, so that only a whole print can follow.
    bool markLost() const { return m_markLost; }

    // Draws onto the printer (set to A4 with the report's margins) and gives the mark where
    // this print ended.
    PrintMark render(QPrinter *printer) const;
    // Writes a PDF, whole or not at all and owner-only; gives the mark where it ended.
    PrintMark renderToPdf(const QString &path) const;
    // The print dialog's print: a "print to file" printer gets renderToPdf().
    PrintMark print(QPrinter *printer) const;

private:
    PrintMark paint(QPagedPaintDevice *device) const;

    Header m_header;
    std::vector<documents::CourseBlock> m_blocks;
    PrintMark m_start;
    bool m_markLost = false;
};
