#include "quality/RecordReader.h"

#include "store/PatientStoreInterface.h"

namespace quality {

RecordReader::RecordReader(std::vector<Rule> rules) : m_rules(std::move(rules)) {}

std::vector<RecordReader::Record> RecordReader::read(PatientStoreInterface &store, const QDateTime &now)
{
    const std::vector<qint64> open = store.openRecordIds();
    QHash<qint64, Kept> kept;
    kept.reserve(qsizetype(open.size()));
    for (qint64 id : open) {
        Kept record = m_kept.take(id);
        const QString mark = store.courseMark(id);
        const QStringList values = store.peekRecord(id);
        const bool courseKept = !mark.isEmpty() && mark == record.mark && !record.facts.values.isEmpty();
        const bool contentKept = courseKept && values == record.facts.values;
        if (!courseKept) {
            // Kept in UTC, so that judging them again at every call converts nothing.
            RecordFacts read = inUtc({{}, store.loadNotes(id), store.conditionChanges(id)});
            record.facts.notes = std::move(read.notes);
            record.facts.changes = std::move(read.changes);
            record.mark = mark;
        }
        if (!contentKept) {
            record.facts.values = values;
            record.content = evaluateContent(record.facts, m_rules);
        }
        kept.insert(id, std::move(record));
    }
    m_kept = std::move(kept);
    std::vector<Record> records;
    records.reserve(open.size());
    for (qint64 id : open) {
        const Kept &record = m_kept[id];
        std::vector<Deficit> deficits = evaluateDeadlines(record.facts, m_rules, now);
        deficits.insert(deficits.end(), record.content.begin(), record.content.end());
        records.push_back({id, &record.facts, std::move(deficits)});
    }
    return records;
}

} // namespace quality
