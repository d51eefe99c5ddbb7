#pragma once
#include "documents/RecordFields.h"

#include <QKeySequence>
#include <QString>
#include <span>

class QWidget;
class RecordSession;
class TForm7;

namespace documents {

// A document that the main window's tools menu generates from the current record and
// shows in the document window, where the doctor corrects, saves and prints it.
struct DocumentCommand
{
    const char *objectName; // of the menu item ("Generate1")
    QString caption;        // of the menu item
    QKeySequence shortcut;
    QString title;          // of the document window, the printed report and its PDF
    // The text the document window is filled with (CR LF between paragraphs).
    QString (*compose)(const RecordFields &fields);
    // A document the doctor writes in a window of its own before it is generated (the
    // discharge and death records, by their note kind): the item opens that window. Empty for
    // a document composed straight from the record.
    QString window = {};
};

// Every generated document, in the order of the menu; the admission record is the first.
std::span<const DocumentCommand> documentCommands();

// Composes the document from the current record and shows it in the document window,
// which takes the document's title and disables the main window until it closes. Only
// reads: the record is not put into Edit state and nothing is stored. A document with a
// window of its own opens that window instead (openDischargeWindow).
void generateDocument(const DocumentCommand &command, QWidget *mainWindow, RecordSession *session, TForm7 *form7);

// Ctrl+G (Generate1Click): the admission record, the list's first document.
void generateAdmissionRecord(QWidget *mainWindow, RecordSession *session, TForm7 *form7);

} // namespace documents
