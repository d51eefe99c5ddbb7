#pragma once
#include <QString>

class QWidget;
class RecordSession;

// 签名入院记录 and 签名首次病程: the first day's two documents are signed by keeping their text
// as it stands now in a signature note of the document's kind and signing that note as the
// operator, with the store's time. Each throws Error where the error box must show.
namespace documentsigning {

// The text a document is signed with: the composed admission record, or the first course
// record's date and three sections.
QString admissionText(const QWidget *mainWindow, const RecordSession &session);
QString firstCourseText(const RecordSession &session);

// Stores the record's edits first, then signs; tells the doctor who signed and when.
void signAdmission(QWidget *mainWindow, RecordSession &session);
void signFirstCourse(RecordSession &session);

} // namespace documentsigning
