/*
 * Turns a deadline, its limit and a moment into a DeficitState, allowing the rest of the
 * deadline's minute and warning ahead of it.
 */
#include "quality/Deadline.h"

#include <algorithm>

namespace quality {

namespace {
constexpr qint64 warningCapMinutes = 4 * 60;
} // namespace

QString stateText(DeficitState state)
{
    switch (state) {
    case DeficitState::InTime:
        return QStringLiteral("未到期");
    case DeficitState::Due:
        return QStringLiteral("即将到期");
    case DeficitState::Overdue:
        break;
    }
    return QStringLiteral("已超时");
}

bool metInTime(const QDateTime &completed, const QDateTime &due)
{
    // With due at 08:00:00 the bound is 08:01:00, so a signature at 08:00:59 is in time and one at
    // 08:01:00 is not.
    return completed < due.addSecs(60);
}

DeficitState deadlineState(const QDateTime &due, int limitMinutes, const QDateTime &now)
{
    if (!metInTime(now, due))
        return DeficitState::Overdue;
    // A 24-hour limit (1440 minutes) warns min(360, 240) = 240 minutes ahead; a 2-hour limit warns
    // 30 minutes ahead.
    const qint64 warning = std::min<qint64>(limitMinutes / 4, warningCapMinutes);
    return now >= due.addSecs(-warning * 60) ? DeficitState::Due : DeficitState::InTime;
}

} // namespace quality
