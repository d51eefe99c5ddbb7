/*
 * Lays out the current record's course record as a CourseReport, shows it in a Qt print preview,
 * and keeps where the print ended as the record's print mark. currentBlocks and currentHeader read
 * the record session and its store to build the report. printWhole prints everything;
 * printContinued starts from the mark the store keeps for the record. Both end in
 * printAndKeepMark, which names the PDF, runs preview and stores the returned mark only after the
 * doctor confirms. Errors are thrown as Error for the caller's error box.
 */
#include "app/CoursePrinting.h"

#include "documents/CourseList.h"
#include "documents/CourseTitles.h"
#include "documents/ReportFileName.h"
#include "options/TForm9.h"
#include "records/RecordSession.h"
#include "text/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/SaveFileDialog.h"
#include "ui/ScreenFit.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace courseprinting {

namespace {

const QString courseTitle = QStringLiteral("病程记录");

// A record id of 0 means the record has not been saved yet, so it has no notes to read. The same
// holds when there is no store.
qint64 storedRecordId(RecordSession &session)
{
    if (!session.store() || session.currentRecordId() == 0)
        throw Error(QStringLiteral("请先保存病历，再打印病程记录。"));
    return session.currentRecordId();
}

void printAndKeepMark(RecordSession &session, const CourseReport &report, QWidget *parent,
                      SaveFileDialog *saveDialog)
{
    // The id is read before the preview so that the mark is stored for the record that was
    // printed.
    const qint64 recordId = session.currentRecordId();
    const QString pdfName = documents::reportPdfName(session.value(QStringLiteral("ID")),
                                                     session.value(QStringLiteral("Name")), courseTitle);
    // The mark is invalid when nothing was painted or exported. In that case the doctor is not
    // asked and the stored mark stays as it was.
    const PrintMark end = preview(report, parent, saveDialog, pdfName);
    // The preview cannot tell a print from a look: the doctor, who has the sheets in hand, says.
    if (end.valid && Dialogs::current().confirm(QStringLiteral(
                         "病程记录已经打印出来了吗？下次续打将从这次打印结束的位置接着打印。")))
        session.store()->setPrintMark(recordId, end);
}

} // namespace

std::vector<documents::CourseBlock> currentBlocks(RecordSession &session)
{
    const std::vector<course::CourseNote> notes = session.store()->loadNotes(storedRecordId(session));
    // The first course record comes from the record's own columns: tmp18 is its date and Pripro1
    // to Pripro3 are its three sections, in that order.
    documents::FirstCourseTexts first;
    first.date = session.value(QStringLiteral("tmp18"));
    first.sections[0] = session.value(QStringLiteral("Pripro1"));
    first.sections[1] = session.value(QStringLiteral("Pripro2"));
    first.sections[2] = session.value(QStringLiteral("Pripro3"));
    // Without a first-course signature note, an empty line list goes to courseBlocks.
    const std::optional<course::CourseNote> signature =
        documents::documentSignature(notes, course::kFirstCourseSignature);
    return documents::courseBlocks(first, signature ? documents::signatureLines(*signature) : QStringList(),
                                   documents::listedNotes(notes));
}

CourseReport::Header currentHeader(RecordSession &session)
{
    CourseReport::Header header;
    // The department comes from the store's setting, which the options window keeps, and not from
    // the record.
    header.department = session.store()->setting(TForm9::departmentSetting());
    header.name = session.value(QStringLiteral("Name"));
    header.bed = session.value(QStringLiteral("Bed"));
    header.admissionNumber = session.value(QStringLiteral("ID"));
    return header;
}

PrintMark preview(const CourseReport &report, QWidget *parent, SaveFileDialog *saveDialog,
                  const QString &pdfName)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("CoursePreviewDialog"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - 病程记录"));
    screenfit::fitWindow(&dialog, QSize(900, 1100));
    // Both the paint handler and the PDF export write into end by reference. Whichever ran last
    // gives the returned mark.
    PrintMark end;
    // Errors inside the dialog's painting go to the error box; the page stays empty.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report, &end](QPrinter *target) { runHandler([&] { end = report.print(target); }); });
    auto *exportPdf = new QAction(QStringLiteral("导出 PDF…"), &dialog);
    exportPdf->setObjectName(QStringLiteral("ExportPdf1"));
    QObject::connect(exportPdf, &QAction::triggered, &dialog, [&] {
        runHandler([&] {
            SaveFileDialog::Request request;
            request.caption = QStringLiteral("导出 PDF");
            request.proposedName = pdfName;
            request.filters = {QStringLiteral("PDF 文件 (*.pdf)")};
            SaveFileDialog ownDialog;
            // The caller's save dialog is used when one is given; otherwise a local dialog serves
            // this one export.
            const std::optional<QString> path =
                (saveDialog ? saveDialog : &ownDialog)->askForDocument(&dialog, request);
            if (path)
                end = report.renderToPdf(*path);
        });
    });
    // The action is added to the preview's own tool bar when one is found; otherwise it is
    // attached to the dialog itself.
    if (auto *toolBar = dialog.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(exportPdf);
    } else {
        dialog.addAction(exportPdf);
    }
    // exec blocks until the preview closes. The lambdas that hold references to report and end die
    // with the dialog, before this function returns.
    dialog.exec();
    return end;
}

void printWhole(RecordSession &session, QWidget *parent, SaveFileDialog *saveDialog)
{
    const CourseReport report(currentHeader(session), currentBlocks(session));
    if (!report.hasContent())
        throw Error(QStringLiteral("这份病历还没有病程记录可以打印。"));
    printAndKeepMark(session, report, parent, saveDialog);
}

void printContinued(RecordSession &session, QWidget *parent, SaveFileDialog *saveDialog)
{
    const qint64 recordId = storedRecordId(session);
    // The mark is read before the report is built, so that the report starts after it.
    const PrintMark mark = session.store()->printMark(recordId);
    const CourseReport report(currentHeader(session), currentBlocks(session), mark);
    // This is checked before emptiness: a mark whose note was deleted is an error, even when no
    // new notes follow.
    if (report.markLost())
        throw Error(QStringLiteral("上次打印到的病程记录已经删除，无法续打，请打印全部病程记录。"));
    // Having nothing new since the last print is only information. The function returns without a
    // preview and without a new mark.
    if (!report.hasContent()) {
        Dialogs::current().information(QStringLiteral("上次打印以后没有新的病程记录，不需要续打。"));
        return;
    }
    printAndKeepMark(session, report, parent, saveDialog);
}

} // namespace courseprinting
