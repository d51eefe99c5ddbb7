#pragma once
#include "documents/CourseReport.h"

class QWidget;
class RecordSession;
class SaveFileDialog;

// 打印病程 and 续打: the course record of the current record laid out on A4 and shown in the
// print preview, from which the doctor prints or exports a PDF. Each throws Error where the
// error box must show.
namespace courseprinting {

// The blocks of the current record's course record: the first course record and its
// signature, then every note in time order.
std::vector<documents::CourseBlock> currentBlocks(RecordSession &session);
// The page header of the current record (the department as the options keep it).
CourseReport::Header currentHeader(RecordSession &session);

// The preview of a report; "导出 PDF…" in its tool bar writes it whole and owner-only. Gives
// the mark where the laid-out print ends (invalid when nothing was laid out).
PrintMark preview(const CourseReport &report, QWidget *parent, SaveFileDialog *saveDialog,
                  const QString &pdfName);

// 打印病程: the whole course record. 续打: the notes after the stored mark only (the whole
// record when none is stored). After the preview the doctor says whether the sheets came
// out; then the end of this print becomes the record's mark for the next 续打.
void printWhole(RecordSession &session, QWidget *parent, SaveFileDialog *saveDialog);
void printContinued(RecordSession &session, QWidget *parent, SaveFileDialog *saveDialog);

} // namespace courseprinting
