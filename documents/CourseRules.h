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

// The admission time as the record's DoA column holds it ("2026-12-13 08:30:00", to the
// minute, or the date alone); invalid for any other text, which then raises no question.
QDateTime admissionMoment(const QString &doa);

} // namespace documents
