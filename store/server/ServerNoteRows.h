#pragma once
#include "store/CourseTypes.h"

#include <QByteArray>

typedef struct pg_result PGresult;

// Reading the ward's notes: the columns of one note from "CourseNotes" AS n, and the note
// made from a result row that selected them first.
namespace servernotes {

const QByteArray &noteColumns();
constexpr int noteColumnCount = 13;
course::CourseNote noteFrom(const PGresult *rows, int row);
// A time as the ward keeps it (ISO 8601 with the offset); the empty text is no time.
QDateTime timeOf(const QString &text);

} // namespace servernotes
