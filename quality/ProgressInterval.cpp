/*
 * Works out when the next progress note is due after the last one. The interval comes from the
 * condition level in force at that note. A level change before that deadline can then move it: a
 * stricter level brings the deadline earlier, and a looser one can push it later.
 */
#include "quality/ProgressInterval.h"

#include <algorithm>

namespace quality {

namespace {

// Made once: the chain of progress notes asks for every note.
const QStringList &levels()
{
    static const QStringList all = course::conditionLevels();
    return all;
}

// A level not in the list falls back to the first level's limit. levelLimits must have an entry
// for each listed level, or at() throws.
int limitOf(const QString &level, const std::vector<int> &levelLimits)
{
    const qsizetype index = levels().indexOf(level);
    return levelLimits.at(size_t(index < 0 ? 0 : index));
}

} // namespace

IntervalDeadline nextProgressNote(const QDateTime &last, const std::vector<course::ConditionChange> &changes,
                                  const std::vector<int> &levelLimits)
{
    // Until a change says otherwise, the first listed level is assumed.
    QString level = levels().constFirst();
    for (const course::ConditionChange &change : changes)
        if (change.at <= last)
            level = change.level;
    int limit = limitOf(level, levelLimits);
    QDateTime due = last.addSecs(qint64(limit) * 60);
    for (const course::ConditionChange &change : changes) {
        if (change.at <= last)
            continue;
        if (change.at > due)
            break;
        const int next = limitOf(change.level, levelLimits);
        // A stricter level can only move the deadline earlier, to its own limit counted from the
        // change. A looser one can only move it later, counted from the last note. Example: last
        // note at 08:00 with a 24-hour limit is due 08:00 the next day; a change at 12:00 to a
        // 6-hour level makes it due at 18:00.
        if (next < limit)
            due = std::min(due, change.at.addSecs(qint64(next) * 60));
        else
            due = std::max(due, last.addSecs(qint64(next) * 60));
        limit = next;
    }
    return {due, limit};
}

} // namespace quality
