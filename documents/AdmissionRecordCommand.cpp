/*
 * Fills the document editor with an admission record built from the open record.
 * generateAdmissionRecord reads every column's text from the session, keyed by column name, and
 * every admission label's caption from the main window. It passes both to admissionRecordLines and
 * gives the joined editor text to form7.
 */
#include "documents/AdmissionRecordCommand.h"
#include "documents/AdmissionRecord.h"
#include "documents/TForm7.h"
#include "records/RecordSession.h"
#include "store/ColumnTable.h"

#include <QLabel>

namespace documents {

QHash<QString, QString> admissionLabelCaptions(const QWidget *mainWindow)
{
    QHash<QString, QString> captions;
    // With no window, or a label that is not found, the caption is left out, and
    // admissionRecordLines falls back on that label's usual caption.
    if (!mainWindow)
        return captions;
    for (const QString &name : admissionLabelNames())
        if (const auto *label = mainWindow->findChild<QLabel *>(name))
            captions.insert(name, label->text());
    return captions;
}

QHash<QString, QString> currentFieldTexts(const RecordSession &session)
{
    QHash<QString, QString> fields;
    const auto all = columns::all();
    for (int column = 0; column < int(all.size()); ++column)
        fields.insert(QString::fromLatin1(all[column].name), session.value(column));
    return fields;
}

void generateAdmissionRecord(QWidget *mainWindow, RecordSession *session, TForm7 *form7)
{
    if (!session || !form7)
        return;
    const QStringList lines =
        admissionRecordLines(currentFieldTexts(*session), admissionLabelCaptions(mainWindow));
    form7->showDocument(admissionEditorText(lines));
}

} // namespace documents
