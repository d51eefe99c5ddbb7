#pragma once
#include "documents/DocumentCommands.h"

#include <QString>

class QPagedPaintDevice;
class QPrinter;

// The printed admission record: A4 pages, each with the page header (title, admission
// number, department, page number and a rule under them) and, below it, the body text
// in the Kai font wrapped at the body width and continued over as many pages as it
// needs. No widgets: the preview dialog's paintRequested, printing and PDF output all
// draw through render().
class AdmissionReport
{
public:
    // The body is the document's plain text, one paragraph per line; every paragraph is
    // printed whole however long it is. The title heads every page, its characters
    // spread apart ("入  院  记  录"), and names the PDF's content.
    AdmissionReport(const QString &admissionNumber, const QString &departmentName, const QString &body,
                    const QString &title = documents::documentCommands().front().title);

    // Sets up a printer for this report: A4 portrait with the report's margins, one
    // copy, no duplex, all pages, manual feed. Call once before previewing or printing.
    static void preparePrinter(QPrinter *printer);

    // Draws every page onto the printer (which render() sets to A4 with the report's
    // margins; copies and the printer's other choices stay as they are).
    void render(QPrinter *printer) const;

    // Writes the report as a PDF file, whole or not at all and owner-only; throws Error
    // naming the file and the reason.
    void renderToPdf(const QString &path) const;

    // What the print dialog's print does: render() onto the printer, except for a printer
    // set to print into a PDF file (the dialog's "print to file"), whose file is written
    // by renderToPdf() instead, so that it is a whole, owner-only file like every other.
    void print(QPrinter *printer) const;

    // The font family used for the Kai texts: "AR PL UKai CN" when installed, else an
    // installed Kai-style Chinese font, else any font covering Simplified Chinese.
    static QString kaiFamily();

    // The hospital's name, printed above the title on every page; empty: not printed.
    void setHospitalName(const QString &name) { m_hospitalName = name; }

private:
    void paint(QPagedPaintDevice *device) const;

    QString m_admissionNumber;
    QString m_departmentName;
    QString m_body;
    QString m_hospitalName;
    QString m_title;
};
