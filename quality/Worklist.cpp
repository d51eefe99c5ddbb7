/*
 * Builds the ward worklist and the per-record worst states from the records a RecordReader has
 * judged. worklist flattens each record's deficits into entries named by bed, name and admission
 * number, then sorts them with sortByUrgency. worstStates keeps only the worst state of each
 * record that is not all in time. dueText turns a deficit's deadline into its worklist text.
 * readFacts reads one record's facts straight from the store, with nothing kept.
 */
#include "quality/Worklist.h"

#include "store/ColumnTable.h"
#include "store/PatientStoreInterface.h"

#include <algorithm>

namespace quality {

namespace {

// Uses whole minutes, and minutes are dropped once there are days. For example, 93780 s is 1563
// min: 1 day, 2 hours and 3 minutes, shown as "1天2小时". Anything under a minute shows "0分".
QString spanText(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    const qint64 days = minutes / (24 * 60), hours = minutes / 60 % 24, rest = minutes % 60;
    QString text;
    if (days > 0)
        text += QStringLiteral("%1天").arg(days);
    if (hours > 0)
        text += QStringLiteral("%1小时").arg(hours);
    if (days == 0 && (rest > 0 || text.isEmpty()))
        text += QStringLiteral("%1分").arg(rest);
    return text;
}

} // namespace

RecordFacts readFacts(PatientStoreInterface &store, qint64 recordId)
{
    return {store.peekRecord(recordId), store.loadNotes(recordId), store.conditionChanges(recordId)};
}

void sortByUrgency(std::vector<WorklistEntry> &entries)
{
    // stable_sort keeps the reader's order among full ties. The higher DeficitState sorts first,
    // and the lower Severity sorts first, so Veto leads.
    std::stable_sort(entries.begin(), entries.end(), [](const WorklistEntry &a, const WorklistEntry &b) {
        if (a.deficit.state != b.deficit.state)
            return a.deficit.state > b.deficit.state;
        if (a.deficit.severity != b.deficit.severity)
            return a.deficit.severity < b.deficit.severity;
        if (a.deficit.due != b.deficit.due)
            return a.deficit.due < b.deficit.due;
        return a.bed < b.bed;
    });
}

std::vector<WorklistEntry> worklist(PatientStoreInterface &store, RecordReader &reader, const QDateTime &now)
{
    // The column indices are looked up once and kept for every later call.
    static const int bed = columns::indexOf(QStringLiteral("Bed"));
    static const int name = columns::indexOf(QStringLiteral("Name"));
    static const int number = columns::indexOf(QStringLiteral("ID"));
    std::vector<WorklistEntry> entries;
    // facts points into the reader's kept data. It is read here before the reader is used again,
    // and the deficits are moved out of the temporary list.
    for (RecordReader::Record &record : reader.read(store, now)) {
        const QStringList &values = record.facts->values;
        // One entry per deficit. A record without deficits adds nothing.
        for (Deficit &deficit : record.deficits)
            entries.push_back(
                {record.id, values.value(bed), values.value(name), values.value(number), std::move(deficit)});
    }
    sortByUrgency(entries);
    return entries;
}

std::vector<WorklistEntry> worklist(PatientStoreInterface &store, const std::vector<Rule> &rules,
                                    const QDateTime &now)
{
    // A fresh reader keeps nothing between calls, so every open record is read in full each time.
    RecordReader reader(rules);
    return worklist(store, reader, now);
}

namespace {

QHash<qint64, DeficitState> worstOf(const std::vector<RecordReader::Record> &records)
{
    QHash<qint64, DeficitState> states;
    for (const RecordReader::Record &record : records) {
        const DeficitState worst = worstState(record.deficits);
        // Records that are all in time are left out, so the hash holds only records to mark.
        if (worst != DeficitState::InTime)
            states.insert(record.id, worst);
    }
    return states;
}

} // namespace

QHash<qint64, DeficitState> worstStates(PatientStoreInterface &store, RecordReader &reader,
                                        const QDateTime &now)
{
    return worstOf(reader.read(store, now));
}

QHash<qint64, DeficitState> worstStates(PatientStoreInterface &store, RecordReader &reader,
                                        const QDateTime &now, const std::vector<qint64> &ids)
{
    return worstOf(reader.read(store, now, ids));
}

QHash<qint64, DeficitState> worstStates(PatientStoreInterface &store, const std::vector<Rule> &rules,
                                        const QDateTime &now)
{
    RecordReader reader(rules);
    return worstStates(store, reader, now);
}

QString dueText(const Deficit &deficit, const QDateTime &now)
{
    // The deadline is shown in local time, to the minute.
    const QString due = deficit.due.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    // A fault shows only its moment, and a late item shows its moment marked as past. A waiting
    // deadline falls through to the countdown below.
    switch (deficit.kind) {
    case DeficitKind::Fault:
        return due;
    case DeficitKind::Late:
        return QStringLiteral("%1 已过").arg(due);
    case DeficitKind::Waiting:
        break;
    }
    // An overdue deadline shows the span from the deadline to now. Any other state shows the
    // deadline and the time left until it.
    if (deficit.state == DeficitState::Overdue)
        return QStringLiteral("超时 %1").arg(spanText(deficit.due.secsTo(now)));
    return QStringLiteral("%1 前（还有 %2）").arg(due, spanText(now.secsTo(deficit.due)));
}

} // namespace quality
