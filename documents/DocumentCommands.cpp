/*
 * Lists the documents the tools menu generates and routes a chosen command either to the document
 * window (TForm7) with its composed text or, when the command names a window, to that window. The
 * admission record is composed from the record's texts, the main window's label captions and the
 * stored admission signature. The discharge and death drafts use only the record's texts and the
 * current date and time.
 */
#include "documents/DocumentCommands.h"
#include "documents/AdmissionRecord.h"
#include "documents/DischargeRecord.h"
#include "documents/DischargeWindows.h"
#include "documents/TForm7.h"
#include "store/CourseTypes.h"
#include "text/Clock.h"

namespace documents {

namespace {

QString admissionRecord(const RecordFields &fields)
{
    return admissionEditorText(signedAdmissionLines(
        admissionRecordLines(fields.texts, fields.captions(admissionLabelNames())), fields.admissionSigner,
        fields.admissionSignedAt));
}

// The discharge and death records as far as the record alone tells them.
QString dischargeDraft(const RecordFields &fields)
{
    return leavingRecordText(leavingRecordDraft(course::kDischarge, fields.texts, text::currentDateTime()));
}

QString deathDraft(const RecordFields &fields)
{
    return leavingRecordText(leavingRecordDraft(course::kDeath, fields.texts, text::currentDateTime()));
}

} // namespace

std::span<const DocumentCommand> documentCommands()
{
    // Built once and kept for the whole run, so the returned span stays valid. The order is the
    // menu's, and the first entry must stay the admission record: generateAdmissionRecord and the
    // default title of reportPdfName both take front().
    static const DocumentCommand commands[] = {
        {"Generate1", QStringLiteral("病历生成 （&Generate）"), QKeySequence(Qt::CTRL | Qt::Key_G),
         QStringLiteral("入院记录"), &admissionRecord},
        {"Discharge1", QStringLiteral("出院记录…"), QKeySequence(), course::kDischarge, &dischargeDraft,
         course::kDischarge},
        {"Death1", QStringLiteral("死亡记录…"), QKeySequence(), course::kDeath, &deathDraft, course::kDeath},
    };
    return commands;
}

void generateDocument(const DocumentCommand &command, QWidget *mainWindow, RecordSession *session, TForm7 *form7)
{
    // Without a session or a document window nothing happens, and that includes the window
    // commands.
    if (!session || !form7)
        return;
    // The window check comes first, so the discharge and death commands never call their compose
    // function here and no record fields are gathered for them.
    if (!command.window.isEmpty()) {
        openDischargeWindow(command.window, mainWindow);
        return;
    }
    form7->showDocument(command.title, command.compose(recordFields(mainWindow, *session)));
}

void generateAdmissionRecord(QWidget *mainWindow, RecordSession *session, TForm7 *form7)
{
    generateDocument(documentCommands().front(), mainWindow, session, form7);
}

} // namespace documents
