#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class QDateTime;
class QWidget;

namespace savefile {

// The extension of a name filter's first pattern: "加密备份 (*.dat)" gives "dat"; a filter
// without one ("所有文件 (*)") gives an empty text.
QString filterExtension(const QString &filter);

// The chosen name with the filter's extension added when the doctor typed none.
QString withExtension(const QString &path, const QString &filter);

// The name a backup is offered under: "Quillcase-备份-yyyyMMdd-hhmm.dat" at that moment.
QString backupName(const QDateTime &at);

// The user's documents folder, where the saved documents go first.
QString documentsFolder();

} // namespace savefile

// What the program asks when it saves a file: a chooser opened on a proposed name in a
// proposed folder, with name filters that show the format; the extension of the chosen
// filter is added to a name typed without one, and an existing file is replaced only
// after a question answered with OK. Everything goes through the dialog interface.
class SaveFileDialog
{
public:
    struct Request
    {
        QString caption;
        QString folder;       // where the chooser opens
        QString proposedName; // the name it offers
        QStringList filters;  // the first is chosen at the start
        // The question before replacing a file; "%1" stands for the file's name.
        QString replaceQuestion = QStringLiteral("文件“%1”已存在，要替换它吗？");
    };

    // The path to write to, or nullopt when the doctor cancelled the chooser or the question.
    std::optional<QString> ask(QWidget *parent, const Request &request);

    // The documents' chooser opens where the doctor saved a document last in this run,
    // else in the documents folder.
    QString documentFolder() const;
    std::optional<QString> askForDocument(QWidget *parent, Request request);

private:
    QString m_documentFolder;
};
