#pragma once
#include "store/CourseTypes.h"

// Who may do what with a course note, and the questions a note's date raises. Each function
// gives the Chinese reason for a refusal, or an empty text when the action is allowed. Both
// stores enforce the same rules again where they can (the ward server by its own rules).
namespace documents {

// Changing a note's text, kind or date-time: only its writer, never once countersigned or
// while the record is archived. A signed note may still be corrected (it then shows
// "签名后修改").
QString editRefusal(const course::CourseNote &note, const QString &operatorName, bool recordArchived);

// Deleting: only an unsigned note, only by its writer.
QString deleteRefusal(const course::CourseNote &note, const QString &operatorName, bool recordArchived);

// Signing: a note with text, by its writer, once.
QString signRefusal(const course::CourseNote &note, const QString &operatorName, bool recordArchived);

// Countersigning (审签): a signed note of another doctor, by a doctor whose title ranks above
// the writer's, once.
QString countersignRefusal(const course::CourseNote &note, const QString &operatorName,
                           const QString &operatorTitle, const QString &writerTitle, bool recordArchived);

// The question to ask before keeping a note dated before the admission or more than an hour
// after now; empty when the date raises none. An invalid admission time asks nothing of it.
QString dateQuestion(const QDateTime &recordedAt, const QDateTime &admittedAt, const QDateTime &now);

} // namespace documents
