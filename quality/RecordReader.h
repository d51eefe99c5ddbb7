#pragma once
#include "quality/Deficit.h"
#include "quality/Evaluation.h"
#include "quality/Rule.h"

#include <QHash>
#include <vector>

class PatientStoreInterface;

namespace quality {

// Reads the open records for the checks and keeps what it read: a record's notes and condition
// levels are read again only when the store's course mark of the record moved, and what its
// documents hold is judged again only when they or its values changed. The deadlines are judged
// at every call, at the moment given. One reader serves one set of rules.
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

    const std::vector<Rule> &rules() const { return m_rules; }

private:
    struct Kept
    {
        QString mark;
        RecordFacts facts;
        std::vector<Deficit> content;
    };
    std::vector<Rule> m_rules;
    QHash<qint64, Kept> m_kept;
};

} // namespace quality
