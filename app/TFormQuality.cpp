/*
 * Shows the ward's record-quality worklist in a table and exports the same list to PDF. reload
 * fetches the current store through the stored function, takes that store's clock, builds the
 * entries with the reader, and fill turns them into a caption with counts and one coloured row per
 * entry. listHtml renders the same entries through the same cells() helper as an HTML table, which
 * exportPdf prints into memory and writes out whole. The time read by reload is kept in m_now and
 * used for every deadline text, the caption, the PDF heading and the proposed file name until the
 * next reload, so the table, the PDF and the file name all agree.
 */
#include "app/TFormQuality.h"

#include "app/QualityColours.h"
#include "store/PatientStoreInterface.h"
#include "text/SafeFile.h"
#include "ui/ErrorBox.h"
#include "ui/SaveFileDialog.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The column order here must match the order of the texts that cells() returns; column 4, the
// missing piece, is the one stretched to fill the width.
const QStringList headings = {QStringLiteral("床号"), QStringLiteral("姓名"),     QStringLiteral("住院号"),
                              QStringLiteral("规则"), QStringLiteral("缺少什么"), QStringLiteral("时限"),
                              QStringLiteral("状态"), QStringLiteral("严重程度")};

// The eight texts of one line, in the order of headings; both the table and the PDF take their
// cells from here, so they cannot differ. The deadline text depends on now, so the same entry
// reads differently at another time.
QStringList cells(const quality::WorklistEntry &entry, const QDateTime &now)
{
    return {entry.bed,
            entry.name,
            entry.admissionNumber,
            entry.deficit.ruleName,
            entry.deficit.missing,
            quality::dueText(entry.deficit, now),
            quality::stateText(entry.deficit.state),
            quality::severityText(entry.deficit.severity)};
}

} // namespace

// The store is reached through the function at each reload and is not held, so a store replaced
// after construction is the one read next.
TFormQuality::TFormQuality(std::function<PatientStoreInterface *()> store, quality::RecordReader *reader)
    : SecondaryWindow(QStringLiteral("病历质控")), m_store(std::move(store)), m_reader(reader)
{
    setObjectName(QStringLiteral("TFormQuality"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint);
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("QualityCaption"));
    layout->addWidget(m_caption);
    m_list = new QTableWidget(0, int(headings.size()), this);
    m_list->setObjectName(QStringLiteral("QualityList"));
    m_list->setHorizontalHeaderLabels(headings);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    // The missing-piece column takes whatever width the other columns leave.
    m_list->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *refresh = new QPushButton(QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("RefreshButton"));
    auto *exportButton = new QPushButton(QStringLiteral("导出 PDF…"), this);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(refresh);
    buttons->addWidget(exportButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(refresh, &QPushButton::clicked, this, [this] { runHandler([this] { reload(); }); });
    connect(exportButton, &QPushButton::clicked, this, &TFormQuality::exportClicked);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseLine(row); });
}

void TFormQuality::showWorklist()
{
    // reload runs before showing, so the window never appears with an older list; if reload
    // throws, the window is not shown.
    reload();
    showOverMainWindow();
}

void TFormQuality::reload()
{
    PatientStoreInterface *store = m_store();
    // The store's own clock, not the local one, decides what is due and overdue.
    m_now = store->now();
    m_entries = quality::worklist(*store, *m_reader, m_now);
    fill();
}

void TFormQuality::fill()
{
    // Each comparison adds 1 when true and 0 when false; for example 3 overdue, 2 due and 10
    // entries give the caption counts 3, 2 and 10.
    int overdue = 0, due = 0;
    for (const quality::WorklistEntry &entry : m_entries) {
        overdue += entry.deficit.state == quality::DeficitState::Overdue;
        due += entry.deficit.state == quality::DeficitState::Due;
    }
    m_caption->setText(QStringLiteral("%1　已超时 %2 项，即将到期 %3 项，共 %4 项")
                           .arg(m_now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                           .arg(overdue)
                           .arg(due)
                           .arg(m_entries.size()));
    // Dropping to zero rows first deletes every item of the previous list before the new rows are
    // made.
    m_list->setRowCount(0);
    m_list->setRowCount(int(m_entries.size()));
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const quality::WorklistEntry &entry = m_entries[size_t(row)];
        const QColor colour = quality::stateColour(entry.deficit.state);
        const QStringList texts = cells(entry, m_now);
        for (int column = 0; column < texts.size(); ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            item->setToolTip(column == 3 ? entry.deficit.ruleName : texts[column]);
            // A state without a colour gives an invalid QColor, and those lines keep the table's
            // own background; the others get the state colour lightened to 160 %.
            if (colour.isValid())
                item->setBackground(colour.lighter(160));
            m_list->setItem(row, column, item);
        }
    }
    m_list->resizeColumnsToContents();
    // resizeColumnsToContents resets the sizing, so the stretch of the missing-piece column is set
    // again.
    m_list->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
}

void TFormQuality::chooseLine(int line)
{
    // A row outside the list, or no showRecord set by the main window, does nothing.
    if (line < 0 || line >= int(m_entries.size()) || !showRecord)
        return;
    // Copied out of m_entries, so the lambda below refers to this local copy and not to the list
    // itself.
    const quality::WorklistEntry entry = m_entries[size_t(line)];
    runHandler([this, &entry] {
        // The worklist closes first, then the main window makes the record current and switches to
        // the tab named by the entry.
        close();
        showRecord(entry.recordId, entry.deficit.tab);
    });
}

QString TFormQuality::listHtml() const
{
    // Only the time and the cells are escaped; the headings are fixed texts.
    QString html =
        QStringLiteral("<h3>病历质控　%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
            .arg(m_now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")).toHtmlEscaped());
    for (const QString &heading : headings)
        html += QStringLiteral("<th>%1</th>").arg(heading);
    html += QStringLiteral("</tr>");
    for (const quality::WorklistEntry &entry : m_entries) {
        const QColor colour = quality::stateColour(entry.deficit.state);
        // name() gives the colour as #rrggbb, which the bgcolor attribute takes.
        html += colour.isValid() ? QStringLiteral("<tr bgcolor=\"%1\">").arg(colour.lighter(160).name())
                                 : QStringLiteral("<tr>");
        for (const QString &cell : cells(entry, m_now))
            html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void TFormQuality::exportPdf(const QString &path) const
{
    // The PDF is made in memory and written in one piece afterwards, so an error while printing
    // leaves no half-written file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("病历质控"));
        writer.setCreator(QStringLiteral("Quillcase"));
        QTextDocument document;
        // The document uses the window's font for its text.
        document.setDefaultFont(font());
        document.setHtml(listHtml());
        document.print(&writer);
    }
    buffer.close();
    text::writeFileWhole(path, buffer.data(), true);
}

void TFormQuality::exportClicked()
{
    runHandler([this] {
        SaveFileDialog::Request request;
        request.caption = QStringLiteral("导出病历质控");
        request.folder = savefile::documentsFolder();
        // The name carries the date of the shown list, for example 病历质控-20240105.pdf for a list
        // read on that day.
        request.proposedName =
            QStringLiteral("病历质控-%1.pdf").arg(m_now.toLocalTime().toString(QStringLiteral("yyyyMMdd")));
        request.filters = {QStringLiteral("PDF 文件 (*.pdf)")};
        const std::optional<QString> path = SaveFileDialog().ask(this, request);
        // A cancelled dialog gives nullopt, and nothing is written.
        if (path)
            exportPdf(*path);
    });
}
