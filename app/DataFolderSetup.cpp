/*
 * Builds a new data folder in a hidden staging folder beside it and renames it into place, so a
 * first start leaves either a complete folder or nothing. MadeFolders records each parent folder
 * it creates, and its destructor removes them again when an exception unwinds past it; keep() is
 * called only after the rename has succeeded. copyFile and syncPath force file contents and folder
 * entries to disk, both before the rename and after it. Starter phrase files that an existing data
 * folder lacks are copied in through a .part file, which is then renamed to the final name.
 */
#include "app/DataFolderSetup.h"
#include "store/file/PatientStore.h"
#include "text/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the missing folders above the data folder and remembers them, so that a failure
// can take them away again.
class MadeFolders
{
public:
    void make(const QString &folder)
    {
        QStringList missing;
        // Walks upward from the cleaned folder until a path exists, prepending each missing one so
        // the list runs shallowest first. For example, with only /a present, /a/b/c gives [/a/b,
        // /a/b/c], so each mkdir finds its parent already made.
        for (QString f = QDir::cleanPath(folder); !QFileInfo::exists(f); f = QFileInfo(f).path())
            missing.prepend(f);
        for (const QString &f : std::as_const(missing)) {
            if (::mkdir(QFile::encodeName(f).constData(), 0700) != 0) {
                // errno is saved before undo(), because the rmdir calls in undo() can overwrite
                // it.
                const int error = errno;
                undo();
                throw Error(QStringLiteral("无法创建文件夹“%1”：%2").arg(f, systemReason(error)));
            }
            // Prepending keeps m_made deepest first, so undo() removes children before their
            // parents; rmdir only removes empty folders.
            m_made.prepend(f);
        }
    }
    void keep() { m_made.clear(); }
    void undo()
    {
        for (const QString &f : std::as_const(m_made))
            ::rmdir(QFile::encodeName(f).constData());
        m_made.clear();
    }
    // Any exception thrown after make() leaves the caller's scope through this destructor, which
    // removes the made folders unless keep() ran first.
    ~MadeFolders() { undo(); }

private:
    QStringList m_made; // deepest first
};

void syncPath(const QString &path, int flags)
{
    // With O_DIRECTORY in flags, fsync flushes a folder's entries, so a created or renamed name
    // survives a crash.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw Error(QStringLiteral("无法写入“%1”：%2").arg(path, systemReason(error)));
    }
    ::close(fd);
}

// Copies a file with every write checked and the copy on disk before it returns.
void copyFile(const QString &from, const QString &to, mode_t mode)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取“%1”：%2").arg(from, source.errorString()));
    QFile target(to);
    // NewOnly fails when the target already exists, so an existing file is never overwritten.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(QStringLiteral("无法写入“%1”：%2").arg(to, target.errorString()));
    ::fchmod(target.handle(), mode);
    QByteArray chunk;
    // Reads in 1 MiB chunks until read returns an empty array, which means either end of file or a
    // read error; the error case is checked after the loop.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size())
            throw Error(QStringLiteral("无法写入“%1”：%2").arg(to, target.errorString()));
    }
    if (source.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("无法读取“%1”：%2").arg(from, source.errorString()));
    if (!target.flush() || ::fsync(target.handle()) != 0)
        throw Error(QStringLiteral("无法写入“%1”：%2").arg(to, systemReason(errno)));
}

} // namespace

void createDataFolder(const QString &dataFolder, const QString &starterFolder,
                      const QString &existingDatabase, const DatabaseCheck &openDatabase)
{
    const QString target = QDir::cleanPath(dataFolder);
    // isSymLink also catches a dangling link, for which exists() is false.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw Error(QStringLiteral("数据文件夹“%1”已存在，未作改动").arg(target));

    const QString parent = QFileInfo(target).path();
    MadeFolders made;
    made.make(parent);
    // Owner-only, removed with everything in it unless it is renamed into place.
    QTemporaryDir staging(parent + QStringLiteral("/.data-new-XXXXXX"));
    if (!staging.isValid())
        throw Error(QStringLiteral("无法在“%1”中建立数据文件夹：%2").arg(parent, staging.errorString()));
    const QString work = staging.path();
    if (!QDir().mkdir(work + QStringLiteral("/images")))
        throw Error(QStringLiteral("无法创建文件夹“%1”").arg(work + QStringLiteral("/images")));

    const QDir starter(starterFolder);
    for (const QString &name : starter.entryList({QStringLiteral("*.txt")}, QDir::Files))
        copyFile(starter.filePath(name), work + QLatin1Char('/') + name, 0644);

    const QString database = work + QStringLiteral("/Quillcase.dat");
    if (existingDatabase.isEmpty()) {
        PatientStore::create(database);
    } else {
        // Only the copy is opened: opening brings an older file's tables up to date, and the
        // file the doctor chose stays as it was. A file that is no record database stops
        // here, and the staging folder goes with it.
        copyFile(existingDatabase, database, 0600);
        if (openDatabase)
            openDatabase(database);
        else
            PatientStore::open(database);
    }
    // Flushes the staging folder's entries before the rename, so the renamed folder still holds
    // its files after a crash.
    syncPath(work, O_RDONLY | O_DIRECTORY);

    // Staging and target share one parent, so a single rename puts the complete folder into place.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(QStringLiteral("无法建立数据文件夹“%1”：%2").arg(target, systemReason(errno)));
    // From here on, the staging folder is the data folder: auto-removal would delete it at scope
    // exit, and keep() stops MadeFolders from removing the parents.
    staging.setAutoRemove(false);
    made.keep();
    syncPath(parent, O_RDONLY | O_DIRECTORY);
}

QStringList laterStarterFiles(const QString &starterFolder)
{
    return QDir(starterFolder)
        .entryList({QStringLiteral("course*.txt"), QStringLiteral("discharge.txt"), QStringLiteral("death.txt")},
                   QDir::Files, QDir::Name);
}

void addMissingStarterFiles(const QString &dataFolder, const QString &starterFolder, const QStringList &names)
{
    const QDir data(dataFolder);
    const QDir starter(starterFolder);
    for (const QString &name : names) {
        const QString target = data.filePath(name);
        // Existing files and links are left alone, and names the starter folder lacks are skipped.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || !starter.exists(name))
            continue;
        const QString part = target + QStringLiteral(".part");
        // Removes any .part file left by an earlier interrupted copy, because copyFile opens its
        // target with NewOnly and would otherwise fail.
        QFile::remove(part);
        try {
            copyFile(starter.filePath(name), part, 0644);
            if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
                QFile::remove(part);
        } catch (const Error &) {
            QFile::remove(part);
        }
    }
}
