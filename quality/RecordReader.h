#pragma once
#include "quality/Deficit.h"
#include "quality/Evaluation.h"
#include "quality/Rule.h"

#include <QHash>
#include <vector>

class PatientStoreInterface;

namespace quality {

// Reads the open records for the checks and keeps what it read. The list of open records is read
// again only when the store's change mark moved; a record is looked at again only when its record
// mark moved (or the store cannot tell), its notes and condition levels are read again only when
// its course mark moved, and what its documents hold is judged again only when they or its
// values changed, and so are its deadlines; at every call only the state of the deadlines still
// waiting is reckoned again, at the moment given. One reader serves one set of rules.
class RecordReader
{
public:
    explicit RecordReader(std::vector<Rule> rules);

    struct Record
    {
        qint64 id = 0;
        const RecordFacts *facts = nullptr;
        std::vector<Deficit> deficits;
    };
    // Every open record with its deficits at `now`. Only reads the store.
    std::vector<Record> read(PatientStoreInterface &store, const QDateTime &now);
    // The same for the records given alone (open ones, such as those a list shows), keeping what
    // it read of them only.
    std::vector<Record> read(PatientStoreInterface &store, const QDateTime &now, const std::vector<qint64> &ids);

    const std::vector<Rule> &rules() const { return m_rules; }

private:
    struct Kept
    {
        QString recordMark;
        QString courseMark;
        RecordFacts facts; // every time in UTC
        std::vector<Deficit> content;
        std::vector<PendingDeficit> deadlines;
    };
    void readOpenRecords(PatientStoreInterface &store);
    void readRecords(PatientStoreInterface &store, const std::vector<qint64> &ids);
    // Forgets what was kept of another store.
    void follow(PatientStoreInterface &store);
    std::vector<Record> judged(const QDateTime &now);

    std::vector<Rule> m_rules;
    // What was read, and from which store.
    const PatientStoreInterface *m_store = nullptr;
    QString m_path;
    QString m_changeMark;
    std::vector<qint64> m_open;
    QHash<qint64, Kept> m_kept;
};

} // namespace quality
