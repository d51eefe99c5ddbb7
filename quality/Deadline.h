#pragma once
#include "quality/Deficit.h"

#include <QDateTime>

namespace quality {

// The state at `now` of a deadline not yet met, of a limit of that many minutes: overdue once
// now is past the deadline (a signature at the deadline's very minute is in time), due within
// the last quarter of the limit or the last 4 hours, whichever is shorter, else in time.
DeficitState deadlineState(const QDateTime &due, int limitMinutes, const QDateTime &now);

// A signature counts as in time up to the end of the deadline's minute.
bool metInTime(const QDateTime &completed, const QDateTime &due);

} // namespace quality
