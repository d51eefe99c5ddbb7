#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;
class RecordSession;

namespace documents {

// What a generated document is composed from: every column's current text of the
// session's record (unsaved edits included) by column name, and the main window, whose
// label captions some documents start their rows with.
struct RecordFields
{
    QHash<QString, QString> texts;
    const QWidget *mainWindow = nullptr;
    // Who signed the admission record and when; empty while it is unsigned.
    QString admissionSigner;
    QDateTime admissionSignedAt;

    // The captions of the named labels of the main window, by objectName. A label that
    // cannot be found is left out, so the composition takes its usual caption.
    QHash<QString, QString> captions(const QStringList &labelNames) const;
};

// Every column's current text of the session's record, unsaved edits included, by
// column name.
QHash<QString, QString> currentFieldTexts(const RecordSession &session);

// The fields of the session's current record as the main window shows them, with the
// admission record's signature the store keeps. Only reads.
RecordFields recordFields(const QWidget *mainWindow, const RecordSession &session);

} // namespace documents
