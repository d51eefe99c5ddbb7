/*
 * Copies one desktop's picture folders into the ward server's picture tables, inside a transaction
 * the caller has already opened. checkEmpty must come first: it refuses a ward that has no picture
 * tables or already holds pictures, and it locks the three tables until the transaction ends.
 * copyFolders then stores each folder and its files through serverpictures and tallies them.
 * checkCounts comes last and compares the server's totals with that tally.
 */
#include "store/ward/PictureImport.h"

#include "store/server/PgConnection.h"
#include "store/server/ServerPictures.h"
#include "text/Error.h"
#include "text/Reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pictureimport {

namespace {

QString tr(const char *text)
{
    // Hands the UTF-8 text back unchanged; the messages are written directly in Chinese and are
    // not looked up anywhere.
    return QString::fromUtf8(text);
}

qint64 serverValue(PGconn *connection, const char *sql)
{
    // Reads the first column of the first row as an integer, which is where a count or a sum comes
    // back.
    const pg::Result value = pg::exec(connection, sql);
    return pg::int64(value.get(), 0, 0);
}

} // namespace

void checkEmpty(PGconn *connection)
{
    // to_regclass yields NULL for a missing table, so this test reads "t" only when PictureBlocks
    // exists.
    const pg::Result present =
        pg::exec(connection, "SELECT to_regclass('public.\"PictureBlocks\"') IS NOT NULL");
    if (pg::text(present.get(), 0, 0) != QStringLiteral("t"))
        throw Error(tr("病区数据库里还没有存放图片的表，请先再运行一次 quillcase-ward init"));
    // EXCLUSIVE mode still lets other sessions read but holds off their writes until this
    // transaction ends, so the emptiness found below stays true while copying.
    pg::exec(connection, "LOCK TABLE \"PictureFolders\", \"Pictures\", \"PictureBlocks\" IN EXCLUSIVE MODE");
    if (const qint64 present = serverValue(connection, "SELECT count(*) FROM \"PictureFolders\""))
        throw Error(tr("病区服务器上已有 %1 个图片文件夹，只能导入到没有图片的病区数据库").arg(present));
}

Counts copyFolders(PGconn *connection, const QString &imagesFolder)
{
    Counts counts;
    const QDir images(imagesFolder);
    if (!images.exists())
        return counts;
    // Only the direct subfolders are taken, sorted by name, so the folders are made in a fixed
    // order.
    const QFileInfoList folders = images.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders) {
        const QString name = folder.fileName();
        serverpictures::makeFolderIn(connection, name);
        ++counts.folders;
        const QFileInfoList files =
            QDir(folder.filePath()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &file : files) {
            QFile source(file.filePath());
            // Files are sorted by name, and hidden files are included. Subfolders are not files
            // here, so they are left behind.
            if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                throw Error(tr("无法打开文件“%1”：%2")
                                .arg(file.filePath(), text::chineseReason(source.errorString())));
            // A false answer means this folder already stored a file of that name, and the whole
            // import is refused.
            if (!serverpictures::storeFileIn(connection, name, file.fileName(), source, file.filePath()))
                throw Error(tr("图片文件夹“%1”中的“%2”出现了两次").arg(name, file.fileName()));
            ++counts.files;
            // Bytes are counted from each file's size, which is the measure checkCounts compares
            // with the stored blocks.
            counts.bytes += source.size();
        }
    }
    return counts;
}

void checkCounts(PGconn *connection, const Counts &copied)
{
    // coalesce turns the NULL sum of an empty PictureBlocks table into 0, so a desktop with no
    // files still matches.
    if (serverValue(connection, "SELECT count(*) FROM \"PictureFolders\"") != copied.folders ||
        serverValue(connection, "SELECT count(*) FROM \"Pictures\"") != copied.files ||
        serverValue(connection, "SELECT coalesce(sum(length(\"Bytes\")), 0) FROM \"PictureBlocks\"") !=
            copied.bytes)
        throw Error(tr("服务器上的图片文件夹数、图片数或字节数与本机资料不符"));
}

} // namespace pictureimport
