#pragma once
#include "documents/DocumentCommands.h"

#include <QString>

namespace documents {

// The file name offered for the report's PDF: the admission number and the patient's
// name joined by "-" (as the picture folders are named), with ".pdf". Characters a
// file name cannot hold ("/" and control characters) become "_"; without either part
// the name is the document's title ("入院记录.pdf").
QString reportPdfName(const QString &admissionNumber, const QString &name,
                      const QString &title = documentCommands().front().title);

// The file name offered for the admission record's document: "<住院号>-<姓名>-入院记录"
// with the extension, the missing parts left out, made safe as above.
QString admissionRecordFileName(const QString &admissionNumber, const QString &name, const QString &extension);

} // namespace documents
