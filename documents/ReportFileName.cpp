/*
 * Builds the file names offered for saving from the admission number and the patient's name. Each
 * part is trimmed and has its path separators and control characters replaced, and the non-empty
 * parts are joined with "-".
 */
#include "documents/ReportFileName.h"
#include "text/TextRules.h"

#include <QStringList>

namespace documents {

namespace {

QString safePart(const QString &text)
{
    QString part = text::trim(text);
    // "/", "\\" and any character below 32 become "_"; for example, " 12/3 " becomes "12_3".
    for (QChar &c : part)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    return part;
}

} // namespace

QString reportPdfName(const QString &admissionNumber, const QString &name, const QString &title)
{
    QStringList parts;
    for (const QString &text : {admissionNumber, name})
        if (const QString part = safePart(text); !part.isEmpty())
            parts << part;
    // With both parts empty the title alone is used. For an empty admission number and name "张三"
    // the result is "张三.pdf".
    const QString base = parts.isEmpty() ? title : parts.join(QLatin1Char('-'));
    return base + QStringLiteral(".pdf");
}

QString admissionRecordFileName(const QString &admissionNumber, const QString &name, const QString &extension)
{
    QStringList parts;
    for (const QString &text : {admissionNumber, name})
        if (const QString part = safePart(text); !part.isEmpty())
            parts << part;
    // Always appended, so with both parts missing the result is "入院记录." followed by the extension,
    // which is given without its dot.
    parts << QStringLiteral("入院记录");
    return parts.join(QLatin1Char('-')) + QLatin1Char('.') + extension;
}

} // namespace documents
