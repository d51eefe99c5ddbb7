#pragma once
#include <QString>

// Where a new course note's text starts from: its kind's section of the sectioned phrase
// file course.txt in the data folder, and the kind's own phrase file for the template editor.
namespace documents {

// The file of skeleton sections, in the data folder.
QString courseSkeletonFileName();

struct CourseSkeleton
{
    QString body;   // the section's text, CR LF after every line; empty when there is none
    QString notice; // why the note starts empty (file missing or unreadable, no section), else empty
};

// The skeleton of a kind from the skeleton file at path. A missing or unreadable file and a
// missing section give an empty body with a notice; nothing is thrown.
CourseSkeleton courseSkeleton(const QString &path, const QString &kind);

// The phrase file a kind's note body opens in the template editor ("course-daily.txt").
QString coursePhraseFileName(const QString &kind);

// The phrase target key of the course note body, beside the keys of the record's fields.
QString coursePhraseTarget();

// A phrase put into the note body as a new last line: the phrase trimmed, the way phrases go
// into the record's memos.
QString appendPhrase(const QString &body, const QString &phraseLine);

} // namespace documents
