/*
 * Shows a help file either in the system's viewer for HTML Help files or in one HelpWindow kept
 * for the whole run. associatedViewer asks xdg-mime for the default application and returns an
 * empty string on failure or after five seconds. With a viewer, the file is opened through the
 * desktop; only when that fails, or no viewer exists, is the built-in window used. The window
 * deletes itself when closed, which makes the QPointer null so that the next call builds a new
 * one.
 */
#include "app/HelpFile.h"
#include "app/HelpWindow.h"
#include "ui/ScreenFit.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace help {

QString associatedViewer()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("application/vnd.ms-htmlhelp")});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

HelpWindow *showHelpFile(const QString &path, const QString &viewer, QWidget *owner)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    if (!viewer.isEmpty() &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        return nullptr;
    // One help window for the run, raised again by the next Ctrl+H.
    static QPointer<HelpWindow> window;
    if (!window) {
        auto *made = new HelpWindow(path, owner);
        if (!made->isOpen()) {
            delete made;
            return nullptr;
        }
        made->setAttribute(Qt::WA_DeleteOnClose);
        // Inside the screen's work area, also on a small screen.
        screenfit::fitWindow(made);
        window = made;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void openHelpFile(const QString &path, QWidget *owner)
{
    if (QFileInfo(path).isFile())
        showHelpFile(path, associatedViewer(), owner);
}

} // namespace help
