#pragma once
#include <QByteArray>

// The ward's course record: the tables of the notes, the condition changes and the print marks,
// the rules the server enforces on them whatever program writes, and the triggers that write
// their trail and announce their changes. Same table and column names as the encrypted file.
namespace serverschema {

// The error code the server raises when a course rule refuses a change (another doctor's note,
// a signed note deleted, a countersigned note changed, a countersigner of too low a title).
constexpr const char *courseRuleState = "QC002";
// The guard triggers of the three tables, which an import or a restore turns off for the time
// of its transaction while it puts notes in as they were, signatures and all.
constexpr const char *noteGuardTrigger = "CourseNotesGuard";
constexpr const char *conditionGuardTrigger = "ConditionChangesGuard";
// The trail triggers, turned off in the same way when the trail comes along with the notes.
constexpr const char *noteTrailTrigger = "CourseNotesTrail";
constexpr const char *conditionTrailTrigger = "ConditionChangesTrail";
constexpr const char *printMarkTrailTrigger = "CoursePrintMarksTrail";

// Creates or renews the tables, indexes, functions, triggers and privileges; safe to run again,
// and adds the doctors' titles to a ward set up before they were kept.
QByteArray courseSql();

} // namespace serverschema
