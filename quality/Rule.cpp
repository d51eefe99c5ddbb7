/*
 * Turns severities into their display texts and back, and tells which kind of limit each check
 * takes. severityFromText tries each severity through severityText, so the two directions always
 * agree.
 */
#include "quality/Rule.h"

namespace quality {

QString severityText(Severity severity)
{
    switch (severity) {
    case Severity::Veto:
        return QStringLiteral("否决");
    case Severity::Deduction:
        return QStringLiteral("扣分");
    case Severity::Notice:
        // Notice breaks out to the shared return below, which also answers for any value outside
        // the three named ones.
        break;
    }
    return QStringLiteral("提示");
}

bool severityFromText(const QString &text, Severity *severity)
{
    for (Severity candidate : {Severity::Veto, Severity::Deduction, Severity::Notice}) {
        if (severityText(candidate) == text) {
            *severity = candidate;
            return true;
        }
    }
    return false;
}

LimitUnit limitUnit(Check check)
{
    switch (check) {
    case Check::AdmissionComplete:
    case Check::FirstCourseComplete:
    case Check::DischargeComplete:
        return LimitUnit::None;
    case Check::ProgressCopy:
    case Check::RoundCopy:
        return LimitUnit::Percent;
    // Every check not listed above, the deadline checks, takes a limit in minutes.
    default:
        return LimitUnit::Minutes;
    }
}

} // namespace quality
