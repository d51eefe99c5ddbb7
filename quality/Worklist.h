#pragma once
#include "quality/Deficit.h"
#include "quality/Evaluation.h"
#include "quality/RecordReader.h"
#include "quality/Rule.h"

#include <QDateTime>
#include <QHash>
#include <vector>

class PatientStoreInterface;

namespace quality {

// One line of the ward's worklist: a deficit of an open record, with what names the record.
struct WorklistEntry
{
    qint64 recordId = 0;
    QString bed;
    QString name;
    QString admissionNumber;
    Deficit deficit;
};

// The facts of one record as the store keeps them.
RecordFacts readFacts(PatientStoreInterface &store, qint64 recordId);

// Every deficit of every open (not archived) record at the store's `now`, most urgent first.
// Only reads: nothing in the store changes. The reader keeps what it read for the next call.
std::vector<WorklistEntry> worklist(PatientStoreInterface &store, RecordReader &reader, const QDateTime &now);
// The same with a reader of its own.
std::vector<WorklistEntry> worklist(PatientStoreInterface &store, const std::vector<Rule> &rules,
                                    const QDateTime &now);

// Most urgent first: overdue before due before in time, then the heavier severity, then the
// earlier deadline, then by bed.
void sortByUrgency(std::vector<WorklistEntry> &entries);

// The worst state of each open record that has a deficit due or overdue (records all in time
// are left out).
QHash<qint64, DeficitState> worstStates(PatientStoreInterface &store, RecordReader &reader,
                                        const QDateTime &now);
QHash<qint64, DeficitState> worstStates(PatientStoreInterface &store, const std::vector<Rule> &rules,
                                        const QDateTime &now);
// The same for the open records given alone (those a list shows).
QHash<qint64, DeficitState> worstStates(PatientStoreInterface &store, RecordReader &reader,
                                        const QDateTime &now, const std::vector<qint64> &ids);

// How a deadline reads in the worklist: "2026-12-02 08:30 前（还有 3小时20分）" or
// "超时 1天2小时", or the moment of a fault without a deadline.
QString dueText(const Deficit &deficit, const QDateTime &now);

} // namespace quality
