#include "app/PatientSearchBox.h"
#include "phrases/SearchHighlightDelegate.h"
#include "records/RecordSession.h"
#include "search/PinyinMatcher.h"
#include "ui/ErrorBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>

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
    connect(m_session, &RecordSession::listReread, this, [this] { m_hiddenStale = true; });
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
        rebuild();
        m_stale = false;
    }
    m_matches->setUpdatesEnabled(false);
    m_matches->clear();
    // Best first: each tier's matches of the list, then those of the records it does not show.
    // Beyond a few hundred matches the query is too short to choose from; more are not shown.
    constexpr int shownAtMost = 500;
    const QList<PinyinIndex::Hit> listed = m_search.filter(query);
    // The records the list does not show (a decade of archived ones) are looked through from the
    // second character on: one character matches nearly all of them and helps no one.
    const bool searchHidden =
        query.trimmed().size() >= 2 && m_session->hasArchived() && !m_session->showsArchived();
    if (searchHidden && m_hiddenStale)
        readHidden();
    const QList<PinyinIndex::Hit> hidden =
        searchHidden && !m_hidden.empty() ? m_hiddenSearch.filter(query) : QList<PinyinIndex::Hit>();
    for (int tier = 0; tier < PinyinMatcher::NoMatch && m_matches->count() < shownAtMost; ++tier) {
        for (const PinyinIndex::Hit &hit : listed)
            if (hit.tier == tier && m_matches->count() < shownAtMost)
                addMatch(m_listed[size_t(hit.line)], m_search, hit.line, query, hit.line);
        for (const PinyinIndex::Hit &hit : hidden) {
            const Entry &found = m_hidden[size_t(hit.line)];
            if (hit.tier == tier && m_matches->count() < shownAtMost && !m_listedIds.contains(found.rowId))
                addMatch(found, m_hiddenSearch, hit.line, query, -1 - hit.line);
        }
    }
    m_matches->setCurrentRow(m_matches->count() > 0 ? 0 : -1);
    m_matches->setUpdatesEnabled(true);
    m_list->hide();
    m_matches->show();
    m_matches->raise();
}

void PatientSearchBox::addMatch(const Entry &found, const PatientSearch &search, int line, const QString &query,
                                int key)
{
    auto *item = new QListWidgetItem(rowText(found.bed, found.admission, found.name, found.archived));
    item->setData(Qt::UserRole, key);
    // The matched characters of the field that matched, where that field stands in the text.
    const PatientSearch::Highlight where = search.highlight(query, line);
    const qsizetype offsets[] = {0, found.bed.size() + 3, found.bed.size() + 3 + found.admission.size() + 2};
    QList<int> positions;
    for (const int position : where.positions)
        positions << int(offsets[where.field] + position);
    item->setData(SearchHighlightDelegate::PositionsRole, QVariant::fromValue(positions));
    m_matches->addItem(item);
}

void PatientSearchBox::rebuild()
{
    m_listed.clear();
    m_listedIds.clear();
    std::vector<PatientSearch::Row> rows;
    rows.reserve(size_t(m_session->rowCount()));
    for (int row = 0; row < m_session->rowCount(); ++row) {
        m_listed.push_back({row, m_session->rowId(row), m_session->listValue(row, kBed),
                            m_session->listValue(row, kAdmission), m_session->listValue(row, kName),
                            m_session->isArchived(row)});
        m_listedIds.insert(m_session->rowId(row));
        rows.push_back({m_listed.back().bed, m_listed.back().admission, m_listed.back().name});
    }
    m_search.rebuild(rows);
    if (!m_session->hasArchived() || m_session->showsArchived()) {
        m_hidden.clear();
        m_hiddenSearch.rebuild({});
        m_hiddenStale = true;
    }
}

void PatientSearchBox::readHidden()
{
    // Where the list leaves the archived records out, the search finds them all the same.
    m_hidden.clear();
    std::vector<PatientSearch::Row> rows;
    for (const ListRow &row : m_session->store()->loadSearchRows()) {
        if (!row.archived)
            continue; // the open ones are in the list
        m_hidden.push_back({-1, row.rowId, row.value(0), row.value(1), row.value(2), true});
        rows.push_back({m_hidden.back().bed, m_hidden.back().admission, m_hidden.back().name});
    }
    m_hiddenSearch.rebuild(rows);
    m_hiddenStale = false;
}

void PatientSearchBox::choose(QListWidgetItem *item)
{
    if (!item || m_matches->isHidden())
        return;
    const int key = item->data(Qt::UserRole).toInt();
    const qint64 hiddenId = key < 0 ? m_hidden[size_t(-1 - key)].rowId : 0;
    // Moving posts a changed record first; when that fails the error is shown and the search stays.
    const bool moved = runHandler([this, key, hiddenId] {
        if (key >= 0)
            m_session->moveTo(key);
        else
            m_session->showRecord(hiddenId);
    });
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
