#include "app/PatientSearchBox.h"
#include "phrases/SearchHighlightDelegate.h"
#include "records/RecordSession.h"
#include "ui/ErrorBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {
// The list columns searched: Bed, ID (the admission number) and Name come first in the list.
constexpr int kBed = 0, kAdmission = 1, kName = 2;
} // namespace

PatientSearchBox::PatientSearchBox(RecordSession *session, QLineEdit *box, QListWidget *matches,
                                   QWidget *list, QObject *parent)
    : QObject(parent), m_session(session), m_box(box), m_matches(matches), m_list(list)
{
    m_box->setPlaceholderText(QStringLiteral("床号、住院号、姓名或拼音首字母"));
    m_box->setClearButtonEnabled(true);
    m_box->installEventFilter(this);
    m_matches->hide();
    m_matches->setItemDelegate(new SearchHighlightDelegate(m_matches));
    connect(m_box, &QLineEdit::textChanged, this, &PatientSearchBox::refresh);
    connect(m_box, &QLineEdit::returnPressed, this, [this] { choose(m_matches->currentItem()); });
    connect(m_matches, &QListWidget::itemDoubleClicked, this, &PatientSearchBox::choose);
    const auto stale = [this] { m_stale = true; };
    connect(m_session, &RecordSession::listChanged, this, stale);
    connect(m_session, &RecordSession::currentChanged, this, stale);
    connect(m_session, &RecordSession::valueChanged, this, stale);
    connect(m_session, &RecordSession::stateChanged, this, stale);
}

QString PatientSearchBox::rowText(const QString &bed, const QString &admission, const QString &name,
                                  bool archived)
{
    QString text = bed + QStringLiteral("床  ") + admission + QStringLiteral("  ") + name;
    if (archived)
        text += QStringLiteral("  （已归档）");
    return text;
}

void PatientSearchBox::refresh()
{
    const QString query = m_box->text();
    if (PinyinMatcher(query).isEmpty()) {
        m_matches->clear();
        m_matches->hide();
        m_list->show();
        return;
    }
    if (m_stale) {
        std::vector<PatientSearch::Row> rows;
        rows.reserve(m_session->rowCount());
        for (int row = 0; row < m_session->rowCount(); ++row)
            rows.push_back({m_session->listValue(row, kBed), m_session->listValue(row, kAdmission),
                            m_session->listValue(row, kName)});
        m_search.rebuild(rows);
        m_stale = false;
    }
    m_matches->setUpdatesEnabled(false);
    m_matches->clear();
    for (const PinyinIndex::Hit &hit : m_search.filter(query)) {
        const int row = hit.line;
        auto *item = new QListWidgetItem(
            rowText(m_session->listValue(row, kBed), m_session->listValue(row, kAdmission),
                    m_session->listValue(row, kName), m_session->isArchived(row)));
        item->setData(Qt::UserRole, row);
        // The matched characters of the field that matched, where that field stands in the text.
        const PatientSearch::Highlight found = m_search.highlight(query, row);
        const qsizetype bedLength = m_session->listValue(row, kBed).size();
        const qsizetype offsets[] = {0, bedLength + 3,
                                     bedLength + 3 + m_session->listValue(row, kAdmission).size() + 2};
        QList<int> positions;
        for (const int position : found.positions)
            positions << int(offsets[found.field] + position);
        item->setData(SearchHighlightDelegate::PositionsRole, QVariant::fromValue(positions));
        m_matches->addItem(item);
    }
    m_matches->setCurrentRow(m_matches->count() > 0 ? 0 : -1);
    m_matches->setUpdatesEnabled(true);
    m_list->hide();
    m_matches->show();
    m_matches->raise();
}

void PatientSearchBox::choose(QListWidgetItem *item)
{
    if (!item || m_matches->isHidden())
        return;
    const int row = item->data(Qt::UserRole).toInt();
    // Moving posts a changed record first; when that fails the error is shown and the search stays.
    const bool moved = runHandler([this, row] { m_session->moveTo(row); });
    if (!moved)
        return;
    m_box->clear();
    emit chosen();
}

bool PatientSearchBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape && !m_box->text().isEmpty()) {
            m_box->clear();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_matches->count() > 0) {
            const int row = m_matches->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            m_matches->setCurrentRow(qBound(0, row, m_matches->count() - 1));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
