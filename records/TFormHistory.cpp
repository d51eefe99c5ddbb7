/*
 * Shows the current record's modification trail in a dialog. reload reads the trail from the
 * session's store, builds a heading from the record's bed, name and admission values, fills the
 * field filter with the columns found in the trail, and renders. Each render turns the filtered
 * entries into rich text and keeps it in m_shownHtml. The list displays that text and exportPdf
 * prints it, so an export always matches the filter in use. The window only reads the store.
 */
#include "records/TFormHistory.h"
#include "records/HistoryView.h"
#include "records/RecordSession.h"
#include "text/SafeFile.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

TFormHistory::TFormHistory(RecordSession *session)
    : SecondaryWindow(QStringLiteral("修改痕迹")), m_session(session)
{
    setObjectName(QStringLiteral("TFormHistory"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(640, 600);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("CaptionLabel"));
    top->addWidget(m_caption, 1);
    top->addWidget(new QLabel(QStringLiteral("字段："), this));
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("FieldFilter"));
    m_filter->setMinimumWidth(160);
    top->addWidget(m_filter);
    layout->addLayout(top);

    m_list = new QTextBrowser(this);
    m_list->setObjectName(QStringLiteral("HistoryList"));
    m_list->setOpenLinks(false);
    layout->addWidget(m_list, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *exportButton = new QPushButton(QStringLiteral("导出 PDF…"), this);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(exportButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // Any change of the filter's selection renders the list again; reload blocks this signal while
    // it refills the combo box.
    connect(m_filter, &QComboBox::currentIndexChanged, this, &TFormHistory::render);
    connect(exportButton, &QPushButton::clicked, this, &TFormHistory::exportClicked);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void TFormHistory::showForCurrentRecord()
{
    reload();
    showOverMainWindow();
}

void TFormHistory::reload()
{
    const int row = m_session->currentRow();
    const qint64 id = m_session->currentRecordId();
    // An appended record not stored yet has no trail.
    m_entries = id > 0 ? m_session->store()->history(id) : std::vector<TrailEntry>();
    // While the record is being edited, value returns the edited texts, so the heading shows those
    // rather than the stored ones; with no current row the heading is empty.
    m_heading =
        row >= 0 ? QStringLiteral("床号 %1　%2　住院号 %3")
                       .arg(m_session->value(QStringLiteral("Bed")), m_session->value(QStringLiteral("Name")),
                            m_session->value(QStringLiteral("ID")))
                 : QString();
    if (m_session->isArchived())
        m_heading += QStringLiteral("　（已归档）");
    m_caption->setText(m_heading);

    // Without the blocker, clear, each addItem and setCurrentIndex would fire currentIndexChanged
    // and render against a half-built combo box; render is called once below instead.
    const QSignalBlocker block(m_filter);
    m_filter->clear();
    // The first item carries an empty column name, which filterColumn returns to mean every field.
    m_filter->addItem(QStringLiteral("全部字段"), QString());
    for (const QString &column : historyview::columnsIn(m_entries))
        m_filter->addItem(historyview::fieldLabel(column), column);
    m_filter->setCurrentIndex(0);
    render();
}

QString TFormHistory::filterColumn() const
{
    return m_filter->currentData().toString();
}

void TFormHistory::setFilterColumn(const QString &columnName)
{
    const int index = m_filter->findData(columnName);
    // A column the trail does not contain falls back to the first item, every field; a changed
    // index renders through the connected signal.
    m_filter->setCurrentIndex(index < 0 ? 0 : index);
}

void TFormHistory::render()
{
    m_shownHtml = historyview::historyHtml(historyview::filtered(m_entries, filterColumn()),
                                           QStringLiteral("修改痕迹　") + m_heading);
    m_list->setHtml(m_shownHtml);
}

void TFormHistory::exportPdf(const QString &path) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and the document live in this scope so that both are gone before the buffer
        // is closed and its bytes are read for the file.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("修改痕迹"));
        writer.setCreator(QStringLiteral("Quillcase"));
        QTextDocument document;
        document.setDefaultFont(font());
        document.setHtml(m_shownHtml);
        document.print(&writer);
    }
    buffer.close();
    text::writeFileWhole(path, buffer.data(), true);
}

void TFormHistory::exportClicked()
{
    runHandler([this] {
        // A cancelled save dialog gives no path and nothing is written; an error the export throws
        // is left to runHandler.
        const std::optional<QString> path =
            Dialogs::current().saveFileName(this, QStringLiteral("修改痕迹.pdf"));
        if (path)
            exportPdf(*path);
    });
}
