/*
 * Gathers what a document is composed from: the session's column texts keyed by column name, the
 * main window for label captions, and the admission signature found among the current record's
 * stored notes.
 */
#include "documents/RecordFields.h"
#include "documents/CourseList.h"
#include "records/RecordSession.h"
#include "store/ColumnTable.h"

#include <QLabel>

namespace documents {

QHash<QString, QString> RecordFields::captions(const QStringList &labelNames) const
{
    QHash<QString, QString> found;
    // Without a main window the hash is empty and every label keeps its usual caption.
    if (!mainWindow)
        return found;
    for (const QString &name : labelNames)
        if (const auto *label = mainWindow->findChild<QLabel *>(name))
            found.insert(name, label->text());
    return found;
}

QHash<QString, QString> currentFieldTexts(const RecordSession &session)
{
    QHash<QString, QString> fields;
    const auto all = columns::all();
    // A column's index is its position in columns::all(), which is the index session.value
    // expects.
    for (int column = 0; column < int(all.size()); ++column)
        fields.insert(QString::fromLatin1(all[column].name), session.value(column));
    return fields;
}

RecordFields recordFields(const QWidget *mainWindow, const RecordSession &session)
{
    RecordFields fields{currentFieldTexts(session), mainWindow};
    // With no store or a record id of 0 the notes are not read, so the signer stays empty and the
    // time null, which reads as unsigned.
    if (session.store() && session.currentRecordId() != 0) {
        const std::optional<course::CourseNote> signature =
            documentSignature(session.store()->loadNotes(session.currentRecordId()), course::kAdmissionSignature);
        if (signature) {
            fields.admissionSigner = signature->signedBy;
            fields.admissionSignedAt = signature->signedAt;
        }
    }
    return fields;
}

} // namespace documents
