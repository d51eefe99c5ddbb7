/*
 * Two startup helpers for the data folder. removeLeftovers acts only when Quillcase.dat is a file:
 * it removes tmp.dat and its journal, any 14-character .bak that storedb::sameFile matches to the
 * database, and the temporaries that text::removeLeftoverTemporaries finds, then syncs the folder.
 * missingDatabaseAdvice acts only when Quillcase.dat is absent: it opens tmp.dat and each .bak
 * with the password to find a complete copy, and returns Chinese advice that names it.
 */
#include "store/file/Leftovers.h"

#include "store/file/SqlCipher.h"
#include "text/Error.h"
#include "text/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlcipher/sqlite3.h>

namespace startup {

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The .bak files of compaction: 14 characters and ".bak".
QStringList backupNames(const QDir &dir)
{
    // Any 14 characters are accepted before ".bak", because compactionStamp takes characters by
    // position and does not check what they hold.
    static const QRegularExpression pattern(QStringLiteral("^.{14}\\.bak$"));
    QStringList names;
    for (const QString &name : dir.entryList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden))
        if (pattern.match(name).hasMatch())
            names << name;
    return names;
}

// A database that opens with the password and holds the patient table.
bool isCompleteDatabase(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Both the open and the count can throw. The inner catch closes the handle before it answers
    // false; the outer one handles a file that does not open.
    try {
        sqlite3 *db = storedb::openKeyed(path);
        try {
            storedb::Statement count(db, "SELECT count(*) FROM PatientsData");
            count.next();
        } catch (const Error &) {
            storedb::closeQuietly(db);
            return false;
        }
        storedb::closeQuietly(db);
        return true;
    } catch (const Error &) {
        return false;
    }
}

} // namespace

void removeLeftovers(const QString &dataFolder)
{
    const QString folder = withSlash(dataFolder);
    const QString database = folder + QStringLiteral("Quillcase.dat");
    // With no database, nothing is removed, because tmp.dat or a .bak may then be the only good
    // copy (see missingDatabaseAdvice).
    if (!QFileInfo(database).isFile())
        return;
    const QString temporary = folder + QStringLiteral("tmp.dat");
    const QFileInfo leftover(temporary);
    if (leftover.isFile() || leftover.isSymLink()) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
    }
    const QDir dir(folder);
    for (const QString &name : backupNames(dir)) {
        const QString backup = dir.filePath(name);
        // Symbolic links are skipped, so only a .bak that is a file of its own and that sameFile
        // matches to the database goes; every other .bak stays.
        if (!QFileInfo(backup).isSymLink() && storedb::sameFile(backup, database))
            QFile::remove(backup);
    }
    text::removeLeftoverTemporaries(folder);
    storedb::syncFolder(folder);
}

QString missingDatabaseAdvice(const QString &dataFolder)
{
    const QString folder = withSlash(dataFolder);
    const QFileInfo databaseInfo(folder + QStringLiteral("Quillcase.dat"));
    // A dangling symbolic link counts as present too, so no advice is given for it.
    if (databaseInfo.exists() || databaseInfo.isSymLink())
        return QString();
    const QDir dir(folder);
    const QString shownFolder = dir.dirName() + QLatin1Char('/');

    // The newest complete .bak: the database as the last compaction found it.
    QString newestBackup;
    QDateTime newestTime;
    for (const QString &name : backupNames(dir)) {
        const QFileInfo info(dir.filePath(name));
        // The time test comes first, so a .bak no newer than the best one so far is never opened;
        // of the complete ones, the latest modified wins.
        if ((newestBackup.isEmpty() || info.lastModified() > newestTime) &&
            isCompleteDatabase(info.filePath())) {
            newestBackup = name;
            newestTime = info.lastModified();
        }
    }
    const bool temporaryComplete = isCompleteDatabase(folder + QStringLiteral("tmp.dat"));

    // tmp.dat is advised first because it is the compacted copy, written after the .bak was kept;
    // the .bak is only mentioned beside it.
    if (temporaryComplete) {
        QString advice = tr("数据文件夹中没有 %1Quillcase.dat，但有一份完整的压缩后的病历资料库 %1tmp.dat"
                            "（上次压缩没有做完）。请把 %1tmp.dat 改名为 %1Quillcase.dat，再启动本程序")
                             .arg(shownFolder);
        if (!newestBackup.isEmpty())
            advice += tr("；压缩前的病历资料库是 %1%2").arg(shownFolder, newestBackup);
        return advice;
    }
    if (!newestBackup.isEmpty())
        return tr("数据文件夹中没有 %1Quillcase.dat，但有压缩前的病历资料库 %1%2。"
                  "请把 %1%2 复制为 %1Quillcase.dat，再启动本程序")
            .arg(shownFolder, newestBackup);
    return QString();
}

} // namespace startup
