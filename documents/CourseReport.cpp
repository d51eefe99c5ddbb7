/*
 * Prints the course record on A4 sheets in the admission record's page layout, with a header on
 * each sheet and the blocks' lines below it, one paragraph per line. The constructor keeps only
 * the blocks after the PrintMark it is given, so a continued print picks up under the last note
 * printed. paint lays every line out first, giving each a sheet and a height, then draws sheet by
 * sheet. It returns a new mark (last note, sheet, height in mm) for the next continued print. A
 * print-to-file printer goes through renderToPdf, which paints into memory and then writes the
 * file in one go.
 */
#include "documents/CourseReport.h"

#include "documents/AdmissionReport.h"
#include "text/Error.h"
#include "text/SafeFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {

// The admission record's page geometry in millimetres, and its fonts.
constexpr double pageMarginLeft = 10.0;
constexpr double pageMarginTop = 20.0;
constexpr double pageMarginRight = 36.0;
constexpr double pageMarginBottom = 15.0;
constexpr double printableWidth = 210.0 - pageMarginLeft - pageMarginRight;
constexpr double printableHeight = 297.0 - pageMarginTop - pageMarginBottom;
constexpr double headerHeight = 31.0;
constexpr double bodyWidth = 163.2;
constexpr double bodyHeight = printableHeight - headerHeight;
constexpr double titlePoints = 22.0;
constexpr double labelPoints = 12.0;
constexpr double bodyPoints = 19.0 * 72.0 / 96.0;
// The space between two notes, in millimetres.
constexpr double blockGap = 3.0;

QPageLayout coursePageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(pageMarginLeft, pageMarginTop, pageMarginRight, pageMarginBottom),
                       QPageLayout::Millimeter);
}

QFont kai(double points, bool bold = false)
{
    QFont font(AdmissionReport::kaiFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Device pixels per millimetre from the logical resolution; at 600 dpi this is 600 / 25.4, about
// 23.62.
struct Geometry
{
    explicit Geometry(const QPaintDevice *device)
        : xPerMm(device->logicalDpiX() / 25.4), yPerMm(device->logicalDpiY() / 25.4)
    {}
    double xPerMm;
    double yPerMm;
};

// The text's top sits at topMm because the baseline is moved down by the font's ascent on this
// device; empty text draws nothing.
void label(QPainter &painter, const Geometry &g, double leftMm, double topMm, const QFont &font,
           const QString &text)
{
    if (text.isEmpty())
        return;
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(QPointF(leftMm * g.xPerMm, topMm * g.yPerMm + metrics.ascent()), text);
}

void drawHeader(QPainter &painter, const Geometry &g, const CourseReport::Header &header, int pageNumber)
{
    label(painter, g, 56.0, 10.6, kai(titlePoints, true), QStringLiteral("病  程  记  录"));
    // The admission record's places: the admission number beside the title, the department
    // and the page number on the row above the rule; the patient's name and bed between them.
    label(painter, g, 120.7, 14.8, kai(labelPoints), QStringLiteral("住院号：") + header.admissionNumber);
    label(painter, g, 0.0, 25.4, kai(labelPoints), QStringLiteral("科别：") + header.department);
    label(painter, g, 52.0, 25.4, kai(labelPoints), QStringLiteral("姓名：") + header.name);
    label(painter, g, 95.0, 25.4, kai(labelPoints), QStringLiteral("床号：") + header.bed);
    label(painter, g, 133.3, 25.4, kai(labelPoints), QStringLiteral("第 %1 页").arg(pageNumber));
    QPen rule(Qt::black);
    rule.setWidthF(0.25 * g.yPerMm);
    painter.setPen(rule);
    painter.drawLine(QPointF(0, headerHeight * g.yPerMm),
                     QPointF(printableWidth * g.xPerMm, headerHeight * g.yPerMm));
}

// One laid-out paragraph with the sheet and height (device pixels, from the body's top) of
// each of its lines.
struct PlacedParagraph
{
    std::unique_ptr<QTextLayout> layout;
    // One (sheet, height) pair per line of the layout, in line order, so entry i belongs to
    // lineAt(i).
    std::vector<std::pair<int, double>> lineSpots;
};

} // namespace

CourseReport::CourseReport(Header header, std::vector<documents::CourseBlock> blocks, PrintMark continueFrom)
    : m_header(std::move(header)), m_start(continueFrom)
{
    // A continued print takes the blocks after the last one printed. A mark whose note is no
    // longer there (an unsigned note deleted since) leaves nothing to tell old from new.
    bool after = !m_start.valid;
    for (documents::CourseBlock &block : blocks) {
        if (after)
            m_blocks.push_back(std::move(block));
        else if (block.noteId == m_start.noteId)
            after = true;
    }
    // When the marked note is never found, no block is kept, and the report prints nothing new.
    m_markLost = m_start.valid && !after;
}

PrintMark CourseReport::render(QPrinter *printer) const
{
    printer->setPageLayout(coursePageLayout());
    printer->setFullPage(false);
    return paint(printer);
}

PrintMark CourseReport::print(QPrinter *printer) const
{
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return renderToPdf(printer->outputFileName());
    return render(printer);
}

PrintMark CourseReport::renderToPdf(const QString &path) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // If paint throws, the exception leaves before writeFileWhole, so nothing is written to path.
    PrintMark end;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageLayout(coursePageLayout());
        writer.setCreator(QStringLiteral("Quillcase"));
        writer.setTitle(QStringLiteral("病程记录"));
        end = paint(&writer);
    }
    text::writeFileWhole(path, buffer.data(), /*ownerOnly=*/true);
    return end;
}

PrintMark CourseReport::paint(QPagedPaintDevice *device) const
{
    const Geometry g(device);
    // At 600 dpi, 231 mm is about 5456.7 pixels, floored to 5456.
    const double pageHeight = std::floor(bodyHeight * g.yPerMm);
    const double width = bodyWidth * g.xPerMm;
    const QFont font = kai(bodyPoints);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    // Lay every line out first: which sheet it falls on and how far down.
    const int firstPage = m_start.valid ? m_start.page : 0;
    int page = firstPage;
    // A continued print starts on the marked sheet at the marked height, converted back from
    // millimetres to pixels.
    double y = m_start.valid ? m_start.yMm * g.yPerMm : 0.0;
    std::vector<PlacedParagraph> placed;
    qint64 lastNote = m_start.noteId;
    for (const documents::CourseBlock &block : m_blocks) {
        // A new-page block starts a fresh sheet only when the current one already holds something,
        // so no blank sheet appears. Otherwise a 3 mm gap (about 71 pixels at 600 dpi) separates
        // two blocks, but never at a sheet's top.
        if (block.newPage && y > 0.0) {
            ++page;
            y = 0.0;
        } else if (y > 0.0) {
            y += blockGap * g.yPerMm;
        }
        for (const QString &text : block.lines) {
            PlacedParagraph paragraph;
            paragraph.layout = std::make_unique<QTextLayout>(text, font, device);
            paragraph.layout->setTextOption(option);
            paragraph.layout->beginLayout();
            for (QTextLine line = paragraph.layout->createLine(); line.isValid();
                 line = paragraph.layout->createLine()) {
                line.setLineWidth(width);
                // A line that would pass the sheet's bottom moves to the next sheet. A line
                // already at the top stays there even if it is taller, so the loop never adds
                // sheets endlessly.
                if (y + line.height() > pageHeight && y > 0.0) {
                    ++page;
                    y = 0.0;
                }
                // Every line sits at the layout's origin; its real place comes from lineSpots
                // through the offset given to draw.
                line.setPosition(QPointF(0, 0));
                paragraph.lineSpots.emplace_back(page, y);
                y += line.height();
            }
            paragraph.layout->endLayout();
            placed.push_back(std::move(paragraph));
        }
        // The first course record's block carries noteId 0, so a mark ending there has note 0.
        lastNote = block.noteId;
    }

    QPainter painter;
    if (!painter.begin(device))
        throw Error(QStringLiteral("无法开始打印：打印设备不可用。"));
    // With no blocks, only the start sheet is visited. A fresh print then gets just the header of
    // page 1; a continued print draws nothing.
    for (int sheet = firstPage; sheet <= page; ++sheet) {
        if (sheet > firstPage && !device->newPage())
            throw Error(QStringLiteral("无法开始新的一页：打印设备出错。"));
        // The sheet a continued print starts on already has its header and the earlier notes.
        if (!(m_start.valid && sheet == firstPage))
            drawHeader(painter, g, m_header, sheet + 1);
        painter.setPen(Qt::black);
        for (const PlacedParagraph &paragraph : placed) {
            for (int i = 0; i < paragraph.layout->lineCount(); ++i) {
                const auto &[linePage, lineY] = paragraph.lineSpots[size_t(i)];
                if (linePage != sheet)
                    continue;
                const QTextLine line = paragraph.layout->lineAt(i);
                line.draw(&painter, QPointF(0, headerHeight * g.yPerMm + lineY));
            }
        }
    }
    painter.end();
    // The mark records where the next continued print starts, in millimetres. For example, y =
    // 2362 pixels at 600 dpi gives about 100 mm.
    return PrintMark{lastNote, page, y / g.yPerMm, true};
}
