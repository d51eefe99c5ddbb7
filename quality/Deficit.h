#pragma once
#include "quality/Rule.h"

#include <QDateTime>
#include <QString>

namespace quality {

// Where a deadline stands: in time, due (the last quarter of its limit or its last 4 hours,
// whichever is shorter) or overdue. Ordered from the least to the most urgent.
enum class DeficitState { InTime, Due, Overdue };
// "未到期", "即将到期", "已超时".
QString stateText(DeficitState state);

// What a deficit is: a deadline still waiting for its document (counting down, or overdue
// for so long), a deadline met late or missed in the past, or a fault without a deadline.
enum class DeficitKind { Waiting, Late, Fault };

// One thing a record lacks by one rule: a document not yet signed (with its deadline), one
// signed too late, a required item left empty, a note copied from the one before.
struct Deficit
{
    QString ruleId;
    QString ruleName;
    Severity severity = Severity::Deduction;
    QString missing; // what is missing, in words
    QDateTime due;   // the deadline; for a fault without one, when the fault was signed
    DeficitState state = DeficitState::InTime;
    QString tab; // object name of the tab where the missing piece is written
    DeficitKind kind = DeficitKind::Waiting;
    bool operator==(const Deficit &) const = default;
};

// The object names of the record's tabs a deficit points to.
inline const QString admissionTab = QStringLiteral("TabSheet5");
inline const QString examinationTab = QStringLiteral("TabSheet6");
inline const QString diagnosisTab = QStringLiteral("TabSheet8");
inline const QString firstCourseTab = QStringLiteral("TabSheet11");
inline const QString courseTab = QStringLiteral("TabSheetCourse");

} // namespace quality
