/*
 * Keeps the patient list and the record being edited between the store and the controls. m_rows
 * holds one ListRow per record, with only the list columns. Three per-column arrays describe the
 * current record: m_stored as read, m_edited as shown, and m_filled for columns set by code, which
 * post sends even when unchanged. The state goes from Browse to Edit on the first change, or to
 * Insert after append, and back by post or cancel. Each step to another record, view or archive
 * mark first calls settle, which saves pending edits and then posts or cancels.
 */
#include "records/RecordSession.h"
#include "records/BedNumber.h"
#include "store/BedOrder.h"
#include "store/ColumnTable.h"
#include "text/Clock.h"
#include "text/Error.h"

#include <algorithm>

namespace {

const std::vector<int> &listColumnIndexes()
{
    // Maps each list column to its index among all columns; it is computed once and shared by
    // every session.
    static const std::vector<int> indexes = [] {
        std::vector<int> result;
        for (const QString &name : columns::listColumns())
            result.push_back(columns::indexOf(name));
        return result;
    }();
    return indexes;
}

int columnCount()
{
    return int(columns::all().size());
}

} // namespace

RecordSession::RecordSession(PatientStoreInterface *store, QObject *parent) : QObject(parent), m_store(store)
{
}

void RecordSession::open()
{
    m_rows = readList();
    m_state = State::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    loadCurrent();
    emit listReread();
    emit listChanged();
    emit stateChanged(m_state);
    emit currentChanged();
}

QString RecordSession::listValue(int row, int listColumn) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    // The current row shows the edited values, so the list follows typing before anything is
    // posted.
    if (row == m_current)
        return m_edited.value(listColumnIndexes().at(listColumn));
    return m_rows[row].value(listColumn);
}

QString RecordSession::value(int column) const
{
    return m_edited.value(column);
}

QString RecordSession::value(const QString &columnName) const
{
    return value(columns::indexOf(columnName));
}

bool RecordSession::isChanged() const
{
    // A filled column counts as a change even when its text equals the stored one.
    for (int c = 0; c < columnCount(); ++c)
        if (m_filled[c] || m_edited[c] != m_stored[c])
            return true;
    return false;
}

bool RecordSession::isArchived(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[row].archived;
}

void RecordSession::checkWritable() const
{
    if (isArchived())
        throw Error(QStringLiteral("病历已归档，不能修改。"));
}

void RecordSession::setArchived(bool archived)
{
    // Settling would throw an unchanged new record away and leave another one current.
    if (m_state == State::Insert && !isChanged())
        throw Error(QStringLiteral("新病历还没有保存，不能归档。"));
    settle();
    if (m_current < 0)
        throw Error(QStringLiteral("没有选中的病历。"));
    ListRow &row = m_rows[m_current];
    if (row.archived == archived)
        return;
    // The store is written before the row is marked, so a throw leaves the row as it was.
    // m_hasArchived only ever turns on here.
    m_store->setArchived(row.rowId, archived, {m_store->operatorName(), text::currentDateTime()});
    row.archived = archived;
    m_hasArchived = m_hasArchived || archived;
    emit listReread();
    emit listChanged();
    emit currentChanged();
}

void RecordSession::userChange(int column, const QString &text)
{
    // Checked before edit(), so an archived record never enters Edit.
    checkWritable();
    edit();
    m_edited[column] = text;
    emit valueChanged(column); // other controls on the same column, and the patient list
}

void RecordSession::edit()
{
    if (m_state != State::Browse)
        return;
    checkWritable();
    // With no record at all, the first change makes a new record (Insert) instead of editing.
    if (m_rows.empty()) {
        append();
        return;
    }
    setState(State::Edit);
}

void RecordSession::fill(int column, const QString &text)
{
    checkWritable();
    edit();
    m_edited[column] = text;
    // Marked so that post sends the column even if the text equals what is stored.
    m_filled[column] = true;
    emit valueChanged(column);
}

void RecordSession::fill(const QString &columnName, const QString &text)
{
    fill(columns::indexOf(columnName), text);
}

void RecordSession::append()
{
    // Whatever is being edited is posted or cancelled before the blank row takes its place.
    settle();
    ListRow row;
    row.setValues(QStringList(int(listColumnIndexes().size()), QString()));
    m_rows.push_back(row);
    m_current = rowCount() - 1;
    m_stored = QStringList(columnCount(), QString());
    m_edited = m_stored;
    m_filled.assign(columnCount(), false);
    emit listChanged();
    setState(State::Insert);
    emit currentChanged();
}

void RecordSession::post()
{
    if (m_state == State::Browse)
        return;
    QHash<int, QString> changed;
    // Insert sends the changed columns too; a new record with nothing typed is inserted with an
    // empty set.
    for (int c = 0; c < columnCount(); ++c)
        if (m_filled[c] || m_edited[c] != m_stored[c])
            changed.insert(c, m_edited[c]);
    ListRow &row = m_rows[m_current];
    const TrailStamp stamp{m_store->operatorName(), text::currentDateTime()};
    if (m_state == State::Insert)
        row.rowId = m_store->insertRecord(changed, stamp); // throws: nothing changes here
    else if (!changed.isEmpty())
        m_store->updateRecord(row.rowId, changed, stamp);
    // The list columns are copied from the edited values only after the store call, so a failed
    // post leaves the list and state unchanged.
    QStringList listValues;
    for (const int column : listColumnIndexes())
        listValues << m_edited[column];
    row.setValues(listValues);
    m_stored = m_edited;
    m_filled.assign(columnCount(), false);
    sortKeepingCurrent();
    setState(State::Browse);
}

void RecordSession::cancel()
{
    if (m_state == State::Browse)
        return;
    if (m_state == State::Insert) {
        // The unsaved row is dropped and the next row becomes current. Erasing index 4 of 5 gives
        // min(4, 3) = 3.
        m_rows.erase(m_rows.begin() + m_current);
        m_current = m_rows.empty() ? -1 : std::min(m_current, rowCount() - 1);
        m_state = State::Browse;
        loadCurrent();
        emit listChanged();
        emit stateChanged(m_state);
        emit currentChanged();
        return;
    }
    // Reading the record again shows what another desktop may have stored meanwhile.
    if (m_store) {
        loadCurrent();
    } else {
        m_edited = m_stored;
        m_filled.assign(columnCount(), false);
    }
    setState(State::Browse);
    emit currentChanged();
}

void RecordSession::settle()
{
    // Pending edits are saved even in Browse. If saving throws, the record is neither posted nor
    // cancelled.
    if (m_pending && m_pending->hasPendingEdits())
        m_pending->savePendingEdits();
    if (m_state == State::Browse)
        return;
    if (isChanged())
        post();
    else
        cancel();
}

bool RecordSession::hasUnsavedWork() const
{
    return isEditing() || (m_pending && m_pending->hasPendingEdits());
}

void RecordSession::saveWork()
{
    if (m_pending && m_pending->hasPendingEdits())
        m_pending->savePendingEdits();
    // post does nothing in Browse, so saving while browsing stores only the pending edits.
    post();
}

void RecordSession::moveTo(int row)
{
    // The current row in Edit is not skipped: it is settled and read again.
    if (row < 0 || row >= rowCount() || (row == m_current && m_state == State::Browse))
        return;
    const qint64 target = m_rows[row].rowId;
    settle();
    // Settling may have reordered or shortened the list: find the row again by its id.
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[i].rowId == target) {
            m_current = i;
            break;
        }
    loadCurrent();
    emit currentChanged();
}

bool RecordSession::locateBed(const QString &bed)
{
    // The bed text must match exactly; locateBedNumber compares numbers instead.
    return locateOpenRecord([&bed](const QString &rowBed) { return rowBed == bed; });
}

bool RecordSession::locateBedNumber(int number)
{
    return locateOpenRecord([number](const QString &rowBed) { return bednumber::parse(rowBed) == number; });
}

bool RecordSession::locateOpenRecord(const std::function<bool(const QString &bed)> &matches)
{
    // An archived record gives its bed free for the next admission.
    settle();
    // List column 0 is the bed. Archived rows are passed over, and the first open match wins.
    for (int i = 0; i < rowCount(); ++i)
        if (!m_rows[i].archived && matches(m_rows[i].value(0))) {
            if (i != m_current) {
                m_current = i;
                loadCurrent();
                emit currentChanged();
            }
            return true;
        }
    return false;
}

void RecordSession::refreshList()
{
    if (!m_store)
        return;
    std::vector<ListRow> rows = readList();
    // listReread comes before the rows are replaced, while the old list is still in place.
    emit listReread();
    const bool hadCurrent = m_current >= 0;
    const ListRow current = hadCurrent ? m_rows[m_current] : ListRow{};
    const int oldIndex = m_current;
    m_rows = std::move(rows);
    m_current = -1;
    // The current record is found again by its id. A row whose id is 0 is not looked for.
    if (hadCurrent && current.rowId != 0)
        for (int i = 0; i < rowCount(); ++i)
            if (m_rows[i].rowId == current.rowId)
                m_current = i;
    // An archived record stays in the list while it is current, also where only open ones show.
    if (hadCurrent && current.rowId != 0 && m_current < 0 && m_store->isArchived(current.rowId)) {
        // A current record that is hidden because it is archived is read back and placed in the
        // list.
        m_current = placeRow(readRow(current.rowId));
    }
    if (m_state != State::Browse) {
        // The record being edited keeps its row: an appended one at the end, as after append().
        if (m_current < 0) {
            m_rows.push_back(current);
            m_current = rowCount() - 1;
        }
        if (m_state == State::Edit)
            sortKeepingCurrent();
        else
            emit listChanged();
        return;
    }
    // Browsing: the current record reads what another desktop stored; one that is gone gives
    // its place to the record now there.
    if (m_current < 0 && !m_rows.empty())
        m_current = std::clamp(oldIndex, 0, rowCount() - 1);
    loadCurrent();
    emit listChanged();
    emit currentChanged();
}

std::vector<ListRow> RecordSession::readList()
{
    m_hasArchived = m_store->hasArchived();
    // The open list is read only when archived records exist and they are not being shown.
    return m_hasArchived && !m_showArchived ? m_store->loadOpenList() : m_store->loadList();
}

ListRow RecordSession::readRow(qint64 rowId)
{
    QStringList values;
    const QStringList record = m_store->peekRecord(rowId); // throws for a record that does not exist
    for (const int column : listColumnIndexes())
        values << record.value(column);
    // peekRecord reads the whole record; only the list columns are kept for the row.
    return ListRow(rowId, values, m_store->isArchived(rowId));
}

int RecordSession::placeRow(ListRow row)
{
    const qint64 id = row.rowId;
    m_rows.push_back(std::move(row));
    // The row is sorted into bed order with the others and found again by its id; -1 means it was
    // not found.
    storeorder::sortByBed(m_rows);
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[i].rowId == id)
            return i;
    return -1;
}

void RecordSession::setShowArchived(bool show)
{
    if (show == m_showArchived)
        return;
    // Settled before the list is read again, so an edit in progress is not replaced by the new
    // list.
    settle();
    m_showArchived = show;
    refreshList();
}

void RecordSession::showRecord(qint64 rowId)
{
    settle();
    int found = -1;
    for (int i = 0; i < rowCount() && found < 0; ++i)
        if (m_rows[i].rowId == rowId)
            found = i;
    if (found < 0) {
        // A record not in the list, such as a hidden archived one, is added in bed order.
        found = placeRow(readRow(rowId));
        emit listChanged();
    }
    if (found != m_current) {
        m_current = found;
        loadCurrent();
        emit currentChanged();
    }
}

void RecordSession::detach()
{
    m_store = nullptr;
}

void RecordSession::setState(State state)
{
    // stateChanged is emitted only when the state really changes.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RecordSession::loadCurrent()
{
    // With no current row, or a row whose id is 0, the arrays are blank.
    if (m_current >= 0 && m_rows[m_current].rowId != 0)
        m_stored = m_store->loadRecord(m_rows[m_current].rowId);
    else
        m_stored = QStringList(columnCount(), QString());
    m_edited = m_stored;
    m_filled.assign(columnCount(), false);
}

void RecordSession::sortKeepingCurrent()
{
    // -1 stands for no current row, so the loop below leaves m_current as it is.
    const qint64 id = m_current >= 0 ? m_rows[m_current].rowId : -1;
    // The same order the store lists them in, so a posted record sits where it will after a restart.
    storeorder::sortByBed(m_rows);
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[i].rowId == id)
            m_current = i;
    emit listChanged();
}
