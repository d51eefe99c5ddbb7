#include "ui/SaveFileDialog.h"
#include "ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace savefile {

QString filterExtension(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;)*?]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString withExtension(const QString &path, const QString &filter)
{
    const QString extension = filterExtension(filter);
    const QString name = QFileInfo(path).fileName();
    if (extension.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + extension;
}

QString backupName(const QDateTime &at)
{
    return QStringLiteral("Quillcase-备份-%1.dat").arg(at.toString(QStringLiteral("yyyyMMdd-hhmm")));
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace savefile

std::optional<QString> SaveFileDialog::ask(QWidget *parent, const Request &request)
{
    Dialogs &dialogs = Dialogs::current();
    const QString initial = QDir(request.folder).filePath(request.proposedName);
    const std::optional<SaveChoice> choice = dialogs.saveFile(parent, request.caption, initial, request.filters);
    if (!choice || choice->path.isEmpty())
        return std::nullopt;
    const QString filter = request.filters.value(choice->filter);
    const QString path = savefile::withExtension(choice->path, filter);
    const QFileInfo target(path);
    if (target.exists() && !target.isDir() &&
        !dialogs.confirm(request.replaceQuestion.contains(QLatin1String("%1"))
                             ? request.replaceQuestion.arg(target.fileName())
                             : request.replaceQuestion))
        return std::nullopt;
    return path;
}

QString SaveFileDialog::documentFolder() const
{
    return m_documentFolder.isEmpty() ? savefile::documentsFolder() : m_documentFolder;
}

std::optional<QString> SaveFileDialog::askForDocument(QWidget *parent, Request request)
{
    request.folder = documentFolder();
    const std::optional<QString> path = ask(parent, request);
    if (path)
        m_documentFolder = QFileInfo(*path).absolutePath();
    return path;
}
