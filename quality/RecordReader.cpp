#include "quality/RecordReader.h"

#include "store/PatientStoreInterface.h"

namespace quality {

RecordReader::RecordReader(std::vector<Rule> rules) : m_rules(std::move(rules)) {}

void RecordReader::readOpenRecords(PatientStoreInterface &store)
{
    readRecords(store, store.openRecordIds());
}

void RecordReader::readRecords(PatientStoreInterface &store, const std::vector<qint64> &open)
{
    QHash<qint64, Kept> kept;
    kept.reserve(qsizetype(open.size()));
    for (qint64 id : open) {
        Kept record = m_kept.take(id);
        const bool known = !record.facts.values.isEmpty();
        const QString recordMark = store.recordMark(id);
        if (known && !recordMark.isEmpty() && recordMark == record.recordMark) {
            kept.insert(id, std::move(record));
            continue;
        }
        // The record mark covers the notes too: where the store gives one, the notes are read
        // again with the record (the file's course mark costs about as much as reading them).
        const QString courseMark = recordMark.isEmpty() ? store.courseMark(id) : QString();
        const QStringList values = store.peekRecord(id);
        const bool courseKept = known && !courseMark.isEmpty() && courseMark == record.courseMark;
        const bool contentKept = courseKept && values == record.facts.values;
        if (!courseKept) {
            // Kept in UTC, so that judging them again at every call converts nothing.
            RecordFacts read = inUtc({{}, store.loadNotes(id), store.conditionChanges(id)});
            record.facts.notes = std::move(read.notes);
            record.facts.changes = std::move(read.changes);
            record.courseMark = courseMark;
        }
        if (!contentKept) {
            record.facts.values = values;
            record.content = evaluateContent(record.facts, m_rules);
            record.deadlines = deadlineDeficits(record.facts, m_rules);
        }
        record.recordMark = recordMark;
        kept.insert(id, std::move(record));
    }
    m_open = open;
    m_kept = std::move(kept);
}

void RecordReader::follow(PatientStoreInterface &store)
{
    // What was kept of another store (another file opened) says nothing of this one.
    if (m_store != &store || m_path != store.path()) {
        m_kept.clear();
        m_open.clear();
        m_changeMark.clear();
        m_store = &store;
        m_path = store.path();
    }
}

std::vector<RecordReader::Record> RecordReader::read(PatientStoreInterface &store, const QDateTime &now)
{
    follow(store);
    // Read before the records, so that a change made meanwhile moves it again for the next call.
    const QString changeMark = store.changeMark();
    if (changeMark.isEmpty() || changeMark != m_changeMark) {
        // Cleared first: a read that fails half-way leaves the records to be read again.
        m_changeMark.clear();
        readOpenRecords(store);
        m_changeMark = changeMark;
    }
    return judged(now);
}

std::vector<RecordReader::Record> RecordReader::read(PatientStoreInterface &store, const QDateTime &now,
                                                     const std::vector<qint64> &ids)
{
    follow(store);
    const QString changeMark = store.changeMark();
    if (changeMark.isEmpty() || changeMark != m_changeMark || ids != m_open) {
        m_changeMark.clear();
        readRecords(store, ids);
        m_changeMark = changeMark;
    }
    return judged(now);
}

std::vector<RecordReader::Record> RecordReader::judged(const QDateTime &now)
{
    std::vector<Record> records;
    records.reserve(m_open.size());
    for (qint64 id : m_open) {
        const Kept &record = m_kept[id];
        std::vector<Deficit> deficits = deficitsAt(record.deadlines, now);
        deficits.insert(deficits.end(), record.content.begin(), record.content.end());
        records.push_back({id, &record.facts, std::move(deficits)});
    }
    return records;
}

} // namespace quality
