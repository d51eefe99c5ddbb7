#include "app/ApplicationWindows.h"
#include "app/DataLocation.h"
#include "app/DataFolderSetup.h"
#include "app/FirstStart.h"
#include "app/InstanceGuard.h"
#include "app/ServerWait.h"
#include "app/TForm1.h"
#include "app/Translations.h"
#include "text/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/InterfaceFont.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillcase"));
    // One instance at a time: a second start asks the running one to come forward and ends
    // without ever showing a window; one that gets no answer says so and ends.
    InstanceGuard guard;
    if (!guard.settleStart())
        return 0;
    // The menu entry and the icon the installed program brings, for the task bar.
    QApplication::setDesktopFileName(QStringLiteral("org.quillcase.Quillcase"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quillcase.Quillcase")));
    QApplication::setFont(interfaceFont());
    loadQtTranslations();
    installServerWait();
    // The folder of the program file, whatever the current directory is; the data folder
    // beside it (portable) or in the user's data home (installed).
    const DataLocation location = locateData(QDir(QCoreApplication::applicationDirPath()).absolutePath());
    if (location.installed && !QFileInfo::exists(location.dataFolder) &&
        !offerDataFolder(location, Dialogs::current()))
        return 1;
    // A data folder made by an earlier version gets the phrase files of the later records.
    if (location.installed && QFileInfo::exists(location.dataFolder))
        addMissingStarterFiles(location.dataFolder, location.starterFolder,
                               laterStarterFiles(location.starterFolder));

    std::unique_ptr<ApplicationWindows> windows;
    try {
        windows = std::make_unique<ApplicationWindows>(location);
    } catch (const Error &e) {
        showError(e);
        return 1;
    }
    TForm1 *form1 = windows->form1();
    QObject::connect(&guard, &InstanceGuard::comeForwardRequested, form1,
                     [form1] { InstanceGuard::bringForward(form1); });
    form1->show();
    // QUILLCASE_QUIT_AFTER_START=1: come up, say so, and end at the first idle moment. The check
    // of a fresh ./run.sh uses it to see the window come up without anyone closing it.
    if (qEnvironmentVariableIntValue("QUILLCASE_QUIT_AFTER_START") == 1) {
        QTimer::singleShot(0, &app, [&app, folder = location.dataFolder] {
            std::printf("Quillcase started: %s\n", qPrintable(folder));
            std::fflush(stdout);
            app.quit();
        });
    }
    return app.exec();
}
