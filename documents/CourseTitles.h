#pragma once
#include "store/CourseTypes.h"

#include <vector>

// The lines a course note begins with. Pure functions of plain values.
namespace documents {

// A note's date-time as it heads the note: "2026-12-13 08:30", to the minute.
QString courseDateTimeText(const QDateTime &at);

// The title line of a senior doctor's round: the doctor's name and title, and "首次" for
// the first round of that title in the stay: "王建国主治医师首次查房记录",
// "李华副主任医师查房记录". Without a name the title alone heads it.
QString roundTitle(const QString &doctor, const QString &doctorTitle, bool firstOfThatTitle);

// The rounding doctor a round's title line names: "王建国副主任医师首次查房记录" gives 王建国 and
// 副主任医师; a title naming no title of a doctor gives the whole line before "查房记录" as the name.
struct RoundDoctor
{
    QString name;
    QString title;
    bool operator==(const RoundDoctor &) const = default;
};
RoundDoctor roundDoctor(const QString &roundTitleLine);

// Whether no round note of the given title was written before `at` among the notes.
bool firstRoundOfTitle(const std::vector<course::CourseNote> &notes, const QString &doctorTitle,
                       const QDateTime &at, qint64 exceptId = 0);

// The title line a new note of a kind gets: empty for a daily progress note (its date-time
// line heads it alone), the kind's name for the others; rounds use roundTitle.
QString defaultTitle(const QString &kind);

// The heading of a note on screen and on paper: the date-time, and the title after two
// spaces when there is one.
QString noteHeading(const course::CourseNote &note);

// The signature lines under a note: "医师签名：王建国　2026-12-13 09:02", then
// "审签：李华　2026-12-14 10:15" once countersigned; none while unsigned.
QStringList signatureLines(const course::CourseNote &note);

// What the list shows of a note: heading, kind when the title does not say it, and its state
// (未签名, 已签名, 签名后修改, 已审签).
QString noteState(const course::CourseNote &note);

// The notes in time order: by their own date-time, ties by id (the order they were written).
std::vector<course::CourseNote> inTimeOrder(std::vector<course::CourseNote> notes);

} // namespace documents
