#pragma once
#include "store/CourseTypes.h"

#include <QDateTime>
#include <vector>

namespace quality {

struct IntervalDeadline
{
    QDateTime due;
    int limitMinutes = 0; // the interval of the level in force at the deadline
};

// When the next progress note is due after a note at `last`, by the condition level in force
// (levelLimits in minutes, in the order of course::conditionLevels(); 一般 before any change).
// A change to a level with a shorter interval before the deadline brings it forward to the
// change plus the new interval when that is sooner; a change to a longer interval moves it to
// the last note plus the new interval when that is later.
IntervalDeadline nextProgressNote(const QDateTime &last, const std::vector<course::ConditionChange> &changes,
                                  const std::vector<int> &levelLimits);

} // namespace quality
