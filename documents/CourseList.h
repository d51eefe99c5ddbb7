#pragma once
#include "store/CourseTypes.h"

#include <optional>
#include <vector>

// What the course record's list shows. Pure functions of plain values.
namespace documents {

// The notes the list and the print show: every note but the signatures of the first day's
// documents, in time order.
std::vector<course::CourseNote> listedNotes(const std::vector<course::CourseNote> &notes);

// The latest signature note of a document (course::kAdmissionSignature or
// course::kFirstCourseSignature) that is signed; none when the document was never signed.
std::optional<course::CourseNote> documentSignature(const std::vector<course::CourseNote> &notes,
                                                    const QString &kind);

// A note's line in the list: its date-time, its title (its kind when the title is empty or
// does not name it), the signer and its state ("未签名", "已签名", "签名后修改", "已审签").
QString courseListEntry(const course::CourseNote &note);

// The first line of the list, the first course record: its date (tmp18), and who signed it.
QString firstCourseListEntry(const QString &date, const std::optional<course::CourseNote> &signature);

} // namespace documents
