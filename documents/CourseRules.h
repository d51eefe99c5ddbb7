#pragma once
#include "store/CourseRules.h"

// Who may do what with a course note (the rules live with the stores, which apply them too),
// and the questions a note's date raises.
namespace documents {

using course::countersignRefusal;
using course::deleteRefusal;
using course::editRefusal;
using course::signRefusal;

// The question to ask before keeping a note dated before the admission or more than an hour
// after now; empty when the date raises none. An invalid admission time asks nothing of it.
QString dateQuestion(const QDateTime &recordedAt, const QDateTime &admittedAt, const QDateTime &now);

} // namespace documents
