/*
 * Signs the first day's documents by saving their current text as a course note of the document's
 * kind and then signing that note. sign first checks that the record may be written and settles
 * pending edits, so the text composed afterwards is what the store holds; composeText runs only
 * after these checks. The note is saved and then signed with the id and version the save returned.
 * The signer and time shown to the doctor come from the signed note.
 */
#include "app/DocumentSigning.h"

#include "documents/AdmissionRecord.h"
#include "documents/CourseTitles.h"
#include "documents/RecordFields.h"
#include "records/RecordSession.h"
#include "store/CourseRules.h"
#include "text/Clock.h"
#include "text/Error.h"
#include "ui/Dialogs.h"

namespace documentsigning {

namespace {

void sign(RecordSession &session, const QString &kind, const std::function<QString()> &composeText)
{
    session.checkWritable();
    // The document is signed as stored: the record's edits go in first.
    session.settle();
    if (!session.store() || session.currentRecordId() == 0)
        throw Error(QStringLiteral("没有选中的病历。"));
    PatientStoreInterface &store = *session.store();
    course::CourseNote note;
    note.recordId = session.currentRecordId();
    note.kind = kind;
    note.title = kind;
    note.recordedAt = course::toMinute(text::currentDateTime());
    note.body = composeText();
    note.writer = store.operatorName();
    // signRefusal returns an empty string when signing is allowed; any other text is the reason,
    // shown after the document kind.
    const QString refusal = course::signRefusal(note, store.operatorName(), session.isArchived());
    if (!refusal.isEmpty())
        throw Error(kind + QStringLiteral("：") + refusal);
    const course::CourseNote saved = store.saveNote(note);
    const course::CourseNote signedNote = store.signNote(saved.id, saved.version);
    Dialogs::current().information(
        QStringLiteral("%1已签名：%2　%3")
            .arg(kind, signedNote.signedBy, documents::courseDateTimeText(signedNote.signedAt)));
}

} // namespace

QString admissionText(const QWidget *mainWindow, const RecordSession &session)
{
    documents::RecordFields fields{documents::currentFieldTexts(session), mainWindow};
    return documents::admissionEditorText(
        documents::admissionRecordLines(fields.texts, fields.captions(documents::admissionLabelNames())));
}

QString firstCourseText(const RecordSession &session)
{
    QStringList parts;
    // Sections that are empty or only whitespace are left out, and the rest are joined with CRLF.
    // So a record with only Pripro2 filled is signed with just that text and no separators.
    for (const char *column : {"tmp18", "Pripro1", "Pripro2", "Pripro3"}) {
        const QString text = session.value(QString::fromLatin1(column));
        if (!text.trimmed().isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral("\r\n"));
}

void signAdmission(QWidget *mainWindow, RecordSession &session)
{
    sign(session, course::kAdmissionSignature, [&] { return admissionText(mainWindow, session); });
}

void signFirstCourse(RecordSession &session)
{
    sign(session, course::kFirstCourseSignature, [&] { return firstCourseText(session); });
}

} // namespace documentsigning
