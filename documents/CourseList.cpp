/*
 * Decides what the course record's list shows. listedNotes drops the signature notes of the first
 * day's documents and puts the rest in time order. documentSignature finds the newest signed note
 * of one such kind. The two entry functions format one list line each: one for a note, one for the
 * first course record with its signature.
 */
#include "documents/CourseList.h"

#include "documents/CourseTitles.h"

namespace documents {

std::vector<course::CourseNote> listedNotes(const std::vector<course::CourseNote> &notes)
{
    const QStringList documents = course::documentSignatureKinds();
    std::vector<course::CourseNote> listed;
    listed.reserve(notes.size());
    for (const course::CourseNote &note : notes)
        if (!documents.contains(note.kind))
            listed.push_back(note);
    return inTimeOrder(std::move(listed));
}

std::optional<course::CourseNote> documentSignature(const std::vector<course::CourseNote> &notes,
                                                    const QString &kind)
{
    std::optional<course::CourseNote> latest;
    for (const course::CourseNote &note : notes)
        if (note.kind == kind && note.isSigned() && (!latest || latest->signedAt <= note.signedAt))
            latest = note;
    return latest;
}

QString courseListEntry(const course::CourseNote &note)
{
    QString entry = courseDateTimeText(note.recordedAt) + QStringLiteral("  ");
    if (note.title.isEmpty())
        entry += note.kind;
    else if (note.title.contains(note.kind) || note.kind == course::kRounds)
        entry += note.title;
    else
        entry += note.title + QStringLiteral("（") + note.kind + QStringLiteral("）");
    // An unsigned note gets no signer name; its state text still follows.
    if (note.isSigned())
        entry += QStringLiteral("  ") + note.signedBy;
    return entry + QStringLiteral("  ") + noteState(note);
}

QString firstCourseListEntry(const QString &date, const std::optional<course::CourseNote> &signature)
{
    QString entry = date.trimmed().isEmpty() ? QStringLiteral("首次病程记录")
                                             : date.trimmed() + QStringLiteral("  首次病程记录");
    if (signature)
        entry += QStringLiteral("  ") + signature->signedBy + QStringLiteral("  已签名");
    return entry;
}

} // namespace documents
