#include "documents/DocumentCommands.h"
#include "documents/AdmissionRecord.h"
#include "documents/TForm7.h"

namespace documents {

namespace {

QString admissionRecord(const RecordFields &fields)
{
    return admissionEditorText(signedAdmissionLines(
        admissionRecordLines(fields.texts, fields.captions(admissionLabelNames())), fields.admissionSigner,
        fields.admissionSignedAt));
}

} // namespace

std::span<const DocumentCommand> documentCommands()
{
    static const DocumentCommand commands[] = {
        {"Generate1", QStringLiteral("病历生成 （&Generate）"), QKeySequence(Qt::CTRL | Qt::Key_G),
         QStringLiteral("入院记录"), &admissionRecord},
    };
    return commands;
}

void generateDocument(const DocumentCommand &command, QWidget *mainWindow, RecordSession *session, TForm7 *form7)
{
    if (!session || !form7)
        return;
    form7->showDocument(command.title, command.compose(recordFields(mainWindow, *session)));
}

void generateAdmissionRecord(QWidget *mainWindow, RecordSession *session, TForm7 *form7)
{
    generateDocument(documentCommands().front(), mainWindow, session, form7);
}

} // namespace documents
