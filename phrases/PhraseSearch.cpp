/*
 * Ties a search box, a match list and the phrase editor together. Typing in the box calls refresh,
 * which lists the matching lines in place of the editor; a query the matcher finds empty shows the
 * editor again. Edits to the editor only mark the index stale, and the next search rebuilds it
 * first. The box's key presses pass through eventFilter, so Up, Down and Esc act on the list and
 * the box. Enter, or a double-click on a listed line, hands the current line on through
 * lineChosen.
 */
#include "phrases/PhraseSearch.h"
#include "phrases/PhraseMemo.h"
#include "phrases/SearchHighlightDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

PhraseSearch::PhraseSearch(QLineEdit *box, QListWidget *matches, PhraseMemo *memo, QObject *parent)
    : QObject(parent), m_box(box), m_matches(matches), m_memo(memo)
{
    m_box->setPlaceholderText(QStringLiteral("拼音首字母或文字"));
    m_box->setClearButtonEnabled(true);
    // The filter installed here sends the box's key presses through eventFilter below before the
    // box itself handles them.
    m_box->installEventFilter(this);
    m_matches->setItemDelegate(new SearchHighlightDelegate(m_matches));
    // Hidden until a search has text; refresh decides which of the list and the editor is shown.
    m_matches->hide();
    connect(m_box, &QLineEdit::textChanged, this, &PhraseSearch::refresh);
    connect(m_box, &QLineEdit::returnPressed, this, [this] { choose(m_matches->currentItem()); });
    connect(m_matches, &QListWidget::itemDoubleClicked, this, &PhraseSearch::choose);
    // An edit only marks the index stale rather than rebuilding it on every keystroke; refresh
    // rebuilds it when it is next needed.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { m_stale = true; });
}

void PhraseSearch::rebuild()
{
    // The stored lines: the editor's paragraphs, split again at line separators typed inside one,
    // which are saved as line breaks too.
    static const QRegularExpression breaks(QStringLiteral("[\\x{2028}\\x{2029}]"));
    m_index.rebuild(m_memo->document()->toRawText().split(breaks));
    // Cleared before the refresh below, which would otherwise call rebuild again and never return.
    m_stale = false;
    // With a query in the box, the list on screen came from the old index, so it is listed again
    // from the new one.
    if (!m_box->text().isEmpty())
        refresh();
}

void PhraseSearch::refresh()
{
    const QString query = m_box->text();
    // A query for which the matcher is empty counts as no search: the list is emptied and the
    // editor is shown again, untouched.
    if (PinyinMatcher(query).isEmpty()) {
        m_matches->clear();
        m_matches->hide();
        m_memo->show();
        return;
    }
    if (m_stale)
        rebuild(); // refreshes
    const PinyinMatcher matcher(query);
    // Repaints are held off while the list is refilled, so it is drawn once at the end.
    m_matches->setUpdatesEnabled(false);
    m_matches->clear();
    for (const PinyinIndex::Hit &hit : m_index.filter(query)) {
        auto *item = new QListWidgetItem(m_index.line(hit.line));
        // The line's index goes under Qt::UserRole, and its matched offsets go under the
        // delegate's role, which the delegate draws in bold.
        item->setData(Qt::UserRole, hit.line);
        item->setData(SearchHighlightDelegate::PositionsRole,
                      QVariant::fromValue(m_index.match(matcher, hit.line).positions));
        m_matches->addItem(item);
    }
    // The first match is made current so Enter picks it at once; with no matches no row is
    // current, and Enter hands on nothing.
    m_matches->setCurrentRow(m_matches->count() > 0 ? 0 : -1);
    m_matches->setUpdatesEnabled(true);
    m_memo->hide();
    m_matches->show();
}

void PhraseSearch::choose(QListWidgetItem *item)
{
    // Only while the list is shown, so Enter in a box whose query found nothing to search emits
    // nothing.
    if (item && m_matches->isVisible())
        emit lineChosen(item->text());
}

bool PhraseSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Esc on an empty box is left to the box and its parents.
        if (key == Qt::Key_Escape && !m_box->text().isEmpty()) {
            m_box->clear();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_matches->count() > 0) {
            // Example: with 5 rows and row 4 current, Down gives 5, which is bounded back to 4;
            // with no current row (-1), Up gives -2, which is bounded to 0.
            const int row = m_matches->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            m_matches->setCurrentRow(qBound(0, row, m_matches->count() - 1));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
