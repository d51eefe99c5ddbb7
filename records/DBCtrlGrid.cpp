/*
 * Shows the record list as a fixed set of visibleRows panels reused as a window over the session's
 * rows; the scroll bar's value is the first row shown. Each panel holds six read-only ListCell
 * labels and a read-only line edit for the diagnosis. For the current row, one editable DBEdit
 * bound to PriDiagnosis is placed over that panel's diagnosis cell. refresh redraws every panel
 * from the session and runs on scrolling, session value and state changes, font changes and new
 * deadline marks; list and current-row changes first go through ensureCurrentVisible. Mouse
 * presses on panel widgets are caught by the event filter and become moves to that row.
 */
#include "records/DBCtrlGrid.h"
#include "records/DBEdit.h"
#include "records/RecordSession.h"
#include "store/ColumnTable.h"
#include "ui/ErrorBox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {
// Widths of Bed, ID, Name, sex, age, marriage; the diagnosis cell takes the rest. The
// admission number's cell is widened to the font's ten digits where they need more.
constexpr int fieldWidths[] = {28, 72, 64, 26, 36, 40};
// There are six list fields, matching fieldWidths. listValue at index listFieldCount is the
// diagnosis.
constexpr int listFieldCount = 6;
// The index of the admission number in fieldWidths and in each panel's labels.
constexpr int idField = 1;
const QColor currentColour(160, 160, 160);
const QColor panelColour(212, 208, 200);

// Measured in the cell's own font, so a font change alters the answer.
bool fitsInto(const QWidget *cell, const QString &text, int width)
{
    return cell->fontMetrics().horizontalAdvance(text) <= width;
}

// The room a one-line box leaves for its text.
int textRoom(const QLineEdit *edit)
{
    // The box's contents width, less both text margins and a further 4 pixels.
    return edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right() - 4;
}
const QColor archivedText(128, 128, 128);
constexpr int markWidth = 16;
} // namespace

// A read-only cell of the list: a text too long for it is drawn cut with an ellipsis
// and shown whole in the tooltip.
class ListCell : public QLabel
{
public:
    using QLabel::QLabel;

    // The tooltip is set again with each new text, because whether it fits depends on the text.
    void setCellText(const QString &text)
    {
        setText(text);
        updateToolTip();
    }
    // Also called after a geometry change, since the width decides whether the text fits.
    void updateToolTip() { setToolTip(fitsInto(this, text(), contentsRect().width()) ? QString() : text()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        // Replaces QLabel's own drawing: the text is cut with a trailing ellipsis at the cell's
        // width.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

DBCtrlGrid::DBCtrlGrid(RecordSession *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("DBCtrlGrid1"));
    const int scrollWidth = 16;
    // A fixed size: the panels side by side with the scroll bar, and visibleRows panels high.
    setFixedSize(panelWidth + scrollWidth, visibleRows * panelHeight);
    for (int p = 0; p < visibleRows; ++p) {
        Panel panel;
        panel.frame = new QWidget(this);
        panel.frame->setGeometry(0, p * panelHeight, panelWidth, panelHeight);
        panel.frame->setAutoFillBackground(true);
        // The frame, its labels and its cell all report to this grid's eventFilter, so a press
        // anywhere on a panel selects its row.
        panel.frame->installEventFilter(this);
        for (int f = 0; f < listFieldCount; ++f) {
            auto *label = new ListCell(panel.frame);
            label->installEventFilter(this);
            panel.labels.push_back(label);
        }
        panel.cell = new QLineEdit(panel.frame);
        panel.cell->setFrame(false);
        // The panel cells never edit. Editing happens only in m_cell, shown over the current row.
        panel.cell->setReadOnly(true);
        panel.cell->installEventFilter(this);
        m_panels.push_back(panel);
    }
    // m_cell is a child of the grid, not of a panel, so refresh can move it to whichever panel
    // holds the current row.
    m_cell = new DBEdit(this);
    m_cell->setObjectName(QStringLiteral("DBEdit7"));
    m_cell->setFrame(false);
    m_cell->bind(session, columns::indexOf(QStringLiteral("PriDiagnosis")));
    // The tooltip follows the text as it is typed.
    connect(m_cell, &QLineEdit::textChanged, this, &DBCtrlGrid::updateCellToolTip);
    m_emptyHint = new QLabel(QStringLiteral("按 Ctrl+N，输入床号，新建第一份病历"), this);
    m_emptyHint->setObjectName(QStringLiteral("EmptyListHint"));
    // The hint covers the top three panels and is shown only while the list has no rows.
    m_emptyHint->setGeometry(0, 0, panelWidth, 3 * panelHeight);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    for (int p = 0; p < visibleRows; ++p) {
        // Each mark is made after the panels, and refresh raises it again, so it stays above them.
        // It lets mouse presses through to the panel underneath.
        auto *mark = new QLabel(QStringLiteral("档"), this);
        mark->setObjectName(QStringLiteral("ArchiveMark%1").arg(p));
        mark->setGeometry(panelWidth - markWidth, p * panelHeight, markWidth, panelHeight);
        mark->setAlignment(Qt::AlignCenter);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->hide();
        m_archiveMarks.push_back(mark);
        auto *deadline = new QLabel(this);
        deadline->setObjectName(QStringLiteral("DeadlineMark%1").arg(p));
        // A 6 × 6 dot at the right end of the bed cell: x = 2 + 28 - 7 = 23, two pixels below the
        // panel top.
        deadline->setGeometry(2 + fieldWidths[0] - 7, p * panelHeight + 2, 6, 6);
        deadline->setAttribute(Qt::WA_TransparentForMouseEvents);
        deadline->hide();
        m_deadlineMarks.push_back(deadline);
    }
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setGeometry(panelWidth, 0, scrollWidth, visibleRows * panelHeight);
    // One page is one screen of panels. ensureCurrentVisible caps the value at rowCount -
    // visibleRows so the last screen is full.
    m_scrollBar->setPageStep(visibleRows);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &DBCtrlGrid::refresh);
    // List and current-row changes can change the row count or the current row, so they go through
    // ensureCurrentVisible; value and state changes only redraw.
    connect(session, &RecordSession::listChanged, this, [this] { ensureCurrentVisible(); });
    connect(session, &RecordSession::currentChanged, this, [this] { ensureCurrentVisible(); });
    connect(session, &RecordSession::valueChanged, this, &DBCtrlGrid::refresh);
    connect(session, &RecordSession::stateChanged, this, &DBCtrlGrid::refresh);
    layoutPanels();
    ensureCurrentVisible();
}

int DBCtrlGrid::cellWidth(int listColumn) const
{
    // Every panel is laid out alike, so the first panel stands for all of them.
    if (listColumn < listFieldCount)
        return m_panels.front().labels.at(listColumn)->width();
    return m_panels.front().cell->width();
}

void DBCtrlGrid::layoutPanels()
{
    // A 10-digit admission number shows whole whatever the font's digits measure.
    const int idWidth = std::max(fieldWidths[idField], fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 6);
    for (Panel &panel : m_panels) {
        int x = 2;
        for (int f = 0; f < listFieldCount; ++f) {
            const int width = f == idField ? idWidth : fieldWidths[f];
            // Cells start 2 px in, and each is 2 px narrower than its slot, leaving a gap between
            // cells.
            panel.labels[f]->setGeometry(x, 0, width - 2, panelHeight);
            panel.labels[f]->updateToolTip();
            x += width;
        }
        // The diagnosis cell takes the rest of the panel, inset 2 px on the right, top and bottom.
        panel.cell->setGeometry(x, 2, panelWidth - x - 2, panelHeight - 4);
    }
    // Redrawn so the diagnosis tooltips and m_cell's position follow the new cell sizes.
    refresh();
}

void DBCtrlGrid::updateCellToolTip()
{
    m_cell->setToolTip(fitsInto(m_cell, m_cell->text(), textRoom(m_cell)) ? QString() : m_cell->text());
}

QString DBCtrlGrid::panelToolTip(int panel, int listColumn) const
{
    if (listColumn < listFieldCount)
        return m_panels.at(panel).labels.at(listColumn)->toolTip();
    const int row = firstVisibleRow() + panel;
    // On the current row the visible diagnosis is m_cell's, not the hidden panel cell's.
    return row == m_session->currentRow() ? m_cell->toolTip() : m_panels.at(panel).cell->toolTip();
}

void DBCtrlGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Cell widths and the ID width depend on the font, so a font change lays the panels out again.
    if (event->type() == QEvent::FontChange)
        layoutPanels();
}

int DBCtrlGrid::firstVisibleRow() const
{
    return m_scrollBar->value();
}

QString DBCtrlGrid::panelText(int panel, int listColumn) const
{
    if (listColumn < listFieldCount)
        return m_panels.at(panel).labels.at(listColumn)->text();
    const int row = firstVisibleRow() + panel;
    return row == m_session->currentRow() ? m_cell->text() : m_panels.at(panel).cell->text();
}

void DBCtrlGrid::ensureCurrentVisible()
{
    // The range is set again each time because the row count may have changed. With no current
    // row, the scroll position is left as it is.
    m_scrollBar->setRange(0, std::max(0, m_session->rowCount() - visibleRows));
    const int current = m_session->currentRow();
    if (current >= 0) {
        // The list scrolls as little as possible. A row above the window becomes the top panel; a
        // row below it becomes the bottom panel, at value current - visibleRows + 1.
        if (current < m_scrollBar->value())
            m_scrollBar->setValue(current);
        else if (current >= m_scrollBar->value() + visibleRows)
            m_scrollBar->setValue(current - visibleRows + 1);
    }
    refresh();
}

void DBCtrlGrid::refresh()
{
    const int first = firstVisibleRow();
    const int current = m_session->currentRow();
    bool cellPlaced = false;
    for (int p = 0; p < visibleRows; ++p) {
        Panel &panel = m_panels[p];
        const int row = first + p;
        // Panels past the last row are hidden, but their marks are still updated below, so they
        // hide too.
        const bool exists = row < m_session->rowCount();
        panel.frame->setVisible(exists);
        const bool archived = exists && m_session->isArchived(row);
        m_archiveMarks[p]->setVisible(archived);
        // A row missing from the hash gives an invalid colour, which hides its dot.
        const QColor deadline = exists ? m_deadlineColours.value(m_session->rowId(row)) : QColor();
        // The list redraws on every key typed: the mark's style changes only with its colour.
        if (deadline.isValid() && m_deadlineMarks[p]->property("markColour").value<QColor>() != deadline) {
            m_deadlineMarks[p]->setStyleSheet(
                QStringLiteral("QLabel { background: %1; border-radius: 3px; }").arg(deadline.name()));
            m_deadlineMarks[p]->setProperty("markColour", deadline);
        }
        m_deadlineMarks[p]->setVisible(deadline.isValid());
        if (!exists)
            continue;
        QPalette palette = panel.frame->palette();
        // The current row is drawn darker. Base is set too, so the line edits share the panel's
        // background.
        palette.setColor(QPalette::Window, row == current ? currentColour : panelColour);
        palette.setColor(QPalette::Base, row == current ? currentColour : panelColour);
        // An archived record is greyed.
        palette.setColor(QPalette::WindowText,
                         archived ? archivedText : this->palette().color(QPalette::WindowText));
        palette.setColor(QPalette::Text, archived ? archivedText : this->palette().color(QPalette::Text));
        panel.frame->setPalette(palette);
        for (int f = 0; f < listFieldCount; ++f)
            panel.labels[f]->setCellText(m_session->listValue(row, f));
        const QString diagnosis = m_session->listValue(row, listFieldCount);
        panel.cell->setText(diagnosis);
        // The cursor goes to the start, so a long diagnosis shows its beginning.
        panel.cell->setCursorPosition(0);
        panel.cell->setToolTip(fitsInto(panel.cell, diagnosis, textRoom(panel.cell)) ? QString() : diagnosis);
        if (row == current) {
            // m_cell belongs to the grid, so its position is the frame's position plus the cell's
            // position inside the frame.
            m_cell->setGeometry(panel.frame->geometry().x() + panel.cell->x(), panel.frame->y() + panel.cell->y(),
                                panel.cell->width(), panel.cell->height());
            m_cell->setPalette(palette);
            cellPlaced = true;
        }
    }
    // m_cell is hidden when there is no current row or it is scrolled out of view.
    m_cell->setVisible(cellPlaced);
    if (cellPlaced) {
        m_cell->raise();
        updateCellToolTip();
    }
    m_emptyHint->setVisible(m_session->rowCount() == 0);
    // The marks are raised after m_cell, so a dot or archive mark stays on top of the editor too.
    for (QLabel *mark : m_archiveMarks)
        mark->raise();
    for (QLabel *mark : m_deadlineMarks)
        mark->raise();
}

void DBCtrlGrid::setDeadlineMarks(const QHash<qint64, QColor> &marks)
{
    // An unchanged set of colours causes no redraw.
    if (marks == m_deadlineColours)
        return;
    m_deadlineColours = marks;
    refresh();
}

QColor DBCtrlGrid::panelDeadlineMark(int panel) const
{
    const QLabel *mark = m_deadlineMarks.at(size_t(panel));
    // isVisibleTo(this) looks at the mark's own shown state within the grid, so the answer holds
    // even while the grid itself is not on screen.
    return mark->isVisibleTo(this) ? mark->property("markColour").value<QColor>() : QColor();
}

bool DBCtrlGrid::panelMarkedArchived(int panel) const
{
    return m_archiveMarks.at(panel)->isVisibleTo(this);
}

bool DBCtrlGrid::makeCurrent(int panel)
{
    const int row = firstVisibleRow() + panel;
    if (row >= m_session->rowCount())
        return false;
    // The move goes through runHandler. It counts as done only if runHandler reports success and
    // the session then has a current row.
    return runHandler([this, row] { m_session->moveTo(row); }) && m_session->currentRow() >= 0;
}

void DBCtrlGrid::clickPanel(int panel)
{
    // clicked is emitted only after the row actually became current.
    if (makeCurrent(panel))
        emit clicked();
}

void DBCtrlGrid::clickCell(int panel)
{
    const int row = firstVisibleRow() + panel;
    // Pressing the diagnosis of the row already current only puts the cursor in the editor.
    if (row == m_session->currentRow()) {
        m_cell->setFocus(Qt::MouseFocusReason);
        return;
    }
    if (makeCurrent(panel))
        m_cell->setFocus(Qt::MouseFocusReason);
}

bool DBCtrlGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse presses are handled here; every other event takes the normal path.
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    for (int p = 0; p < visibleRows; ++p) {
        const Panel &panel = m_panels[p];
        if (watched == panel.cell) {
            clickCell(p);
            // Returning true consumes the press, so the read-only widget under it does not act on
            // it.
            return true;
        }
        if (watched == panel.frame ||
            std::find(panel.labels.begin(), panel.labels.end(), watched) != panel.labels.end()) {
            clickPanel(p);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DBCtrlGrid::wheelEvent(QWheelEvent *event)
{
    // 120 units make one wheel notch, and each notch scrolls three rows. setValue clamps to the
    // range, and a delta under 120 gives no steps.
    const int steps = event->angleDelta().y() / 120;
    m_scrollBar->setValue(m_scrollBar->value() - steps * 3);
    event->accept();
}
