#pragma once
#include "quality/Deficit.h"
#include "quality/Rule.h"
#include "store/CourseTypes.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace quality {

// What the checks read of one record: its column values (column-table order), its course
// notes and the changes of its condition level (oldest first).
struct RecordFacts
{
    QStringList values;
    std::vector<course::CourseNote> notes;
    std::vector<course::ConditionChange> changes;
};

// Every deficit of the record by the enabled rules at the moment `now` (the store's clock):
// deadlines not yet met with their state (also those still in time), documents signed too
// late, empty required items of signed documents, copied notes. Only signing times the store
// stamped count as completion; the times doctors typed only as the events deadlines count from.
std::vector<Deficit> evaluate(const RecordFacts &facts, const std::vector<Rule> &rules, const QDateTime &now);

// The facts with every time in UTC: the deadlines are reckoned in UTC (quick, and right across a
// change of the clocks), and shown in local time.
RecordFacts inUtc(RecordFacts facts);

// The two halves of evaluate(): the deadlines, which depend on the moment, and what the
// documents hold (required items, copied notes), which does not.
std::vector<Deficit> evaluateDeadlines(const RecordFacts &facts, const std::vector<Rule> &rules,
                                       const QDateTime &now);
std::vector<Deficit> evaluateContent(const RecordFacts &facts, const std::vector<Rule> &rules);

// A deadline's deficit judged without a moment; while it waits for its document (DeficitKind::
// Waiting) its state is reckoned at the moment by its limit in minutes.
struct PendingDeficit
{
    Deficit deficit;
    int limitMinutes = 0;
};
// evaluateDeadlines() in two steps, so that a reader judges the facts once while they stay the
// same: what does not depend on the moment (every text and deadline), then the deficits at `now`.
std::vector<PendingDeficit> deadlineDeficits(const RecordFacts &facts, const std::vector<Rule> &rules);
std::vector<Deficit> deficitsAt(const std::vector<PendingDeficit> &pending, const QDateTime &now);

// The most urgent state among the deficits; InTime for none.
DeficitState worstState(const std::vector<Deficit> &deficits);

// The admission date-time of a DoA text ("2026-12-01 08:30:00", also without seconds, with
// one-digit month, day or hour, or a date alone, which counts from its midnight); invalid when
// it is none of these.
QDateTime admissionTime(const QString &text);

} // namespace quality
