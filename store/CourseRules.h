#pragma once
#include "store/CourseTypes.h"

// Who may do what with a course note. Each function gives the Chinese reason for a refusal, or
// an empty text when the action is allowed. The editor asks them before it writes, and both
// stores apply them again (the ward server by its own rules as well), so a refusal reads the
// same wherever it comes from.
namespace course {

// Changing a note's text, kind or date-time: only its writer, never once countersigned or
// while the record is archived. A signed note may still be corrected (it then shows
// "签名后修改").
QString editRefusal(const CourseNote &note, const QString &operatorName, bool recordArchived);

// Deleting: only an unsigned note, only by its writer.
QString deleteRefusal(const CourseNote &note, const QString &operatorName, bool recordArchived);

// Signing: a note with text, by its writer, once (again after a change made after signing).
QString signRefusal(const CourseNote &note, const QString &operatorName, bool recordArchived);

// Countersigning (审签): a signed note of another doctor, by a doctor whose title ranks above
// the writer's, once.
QString countersignRefusal(const CourseNote &note, const QString &operatorName, const QString &operatorTitle,
                           const QString &writerTitle, bool recordArchived);

} // namespace course
