// The import moves the desktop's picture folders with the records, in the same transaction.
#include "TestServer.h"

#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"
#include "store/server/ServerPictures.h"
#include "store/ward/WardImport.h"
#include "tests/pictures/PictureFixtures.h"
#include "text/Error.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using servertest::WardDatabase;

namespace {

class PictureImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QC_REQUIRE_SERVER();
        // The data file sits in the temporary directory and the picture folders go in an images
        // directory beside it; the import is passed only this file, yet it brings the folders
        // along.
        m_file = m_dir.filePath(QStringLiteral("Quillcase.dat"));
        PatientStore::create(m_file);
        // One record, in bed 1, so the import's record count comes to 1.
        PatientStore::open(m_file)->insertRecord(
            {{columns::indexOf(QStringLiteral("Bed")), QStringLiteral("1")}});
    }
    QString folder(const QString &name) const { return m_dir.filePath(QStringLiteral("images/") + name); }
    void writeFile(const QString &folderName, const QString &file, const QByteArray &bytes) const
    {
        // An ASSERT inside a helper returning void only leaves the helper, so the calling test
        // keeps running after a failed write.
        ASSERT_TRUE(QDir().mkpath(folder(folderName)));
        ASSERT_TRUE(fixtures::writeBytes(folder(folderName) + QLatin1Char('/') + file, bytes));
    }
    qint64 serverCount(PGconn *db, const char *table) const
    {
        // The table name is pasted into the SQL as given, so callers pass the mixed-case names
        // already double-quoted; the single count is read from row 0, column 0.
        return pg::int64(pg::exec(db, QByteArray("SELECT count(*) FROM ") + table).get(), 0, 0);
    }

    QTemporaryDir m_dir;
    QString m_file;
};

TEST_F(PictureImportTest, FoldersAndFilesArriveWholeAndAreCounted)
{
    // Two full blocks plus 7 bytes, so the length is no whole number of blocks and the partial
    // tail must also come back exactly.
    const QByteArray big = fixtures::pattern(serverpictures::blockSize * 2 + 7);
    writeFile(QStringLiteral("100-张三"), QStringLiteral("胸片.jpg"), big);
    writeFile(QStringLiteral("100-张三"), QStringLiteral("scan.bmp"), "BM..");
    writeFile(QStringLiteral("101-李四"), QStringLiteral("ct.JPG"), QByteArray());
    ASSERT_TRUE(QDir().mkpath(folder(QStringLiteral("102-王五")))); // an empty folder moves too
    ASSERT_TRUE(QDir().mkpath(folder(QStringLiteral("100-张三/deeper"))));

    WardDatabase ward;
    const wardimport::Counts counts = wardimport::importFile(ward.superuser().get(), m_file);
    EXPECT_EQ(counts.records, 1);
    // Folders 100, 101 and 102 give 3: the empty one counts, and the nested deeper directory is
    // not counted as a folder of its own. Pictures are the two files in 100 and the empty ct.JPG
    // in 101, which also gives 3.
    EXPECT_EQ(counts.pictureFolders, 3);
    EXPECT_EQ(counts.pictures, 3);

    auto store = ward.openAs(ward.addDoctor(QStringLiteral("钱医生")));
    ServerStore *s = store.get();
    ServerPictures pictures([s] { return s->connection(); }, s->path());
    // scan.bmp is expected first because its first character has a lower code than the other
    // name's.
    EXPECT_EQ(pictures.fileNames(QStringLiteral("100-张三")),
              (QStringList{QStringLiteral("scan.bmp"), QStringLiteral("胸片.jpg")}));
    EXPECT_TRUE(pictures.open(QStringLiteral("100-张三"), QStringLiteral("胸片.jpg"))->readAll() == big);
    EXPECT_EQ(pictures.fileNames(QStringLiteral("101-李四")), QStringList{QStringLiteral("ct.JPG")});
    EXPECT_TRUE(pictures.folderExists(QStringLiteral("102-王五")));

    // A second import is refused, pictures included.
    EXPECT_THROW(wardimport::importFile(ward.superuser().get(), m_file), Error);
    // Still 3 rows after the refused second import, so the refused import added no pictures.
    EXPECT_EQ(serverCount(ward.superuser().get(), "\"Pictures\""), 3);
}

TEST_F(PictureImportTest, AFileThatCannotBeReadUndoesTheWholeImport)
{
    writeFile(QStringLiteral("100-张三"), QStringLiteral("a.jpg"), "abc");
    // A file that opens but whose first read fails, for root as well: the first page of this
    // process's memory is never mapped.
    if (!QFile::link(QStringLiteral("/proc/self/mem"), folder(QStringLiteral("100-张三/b.jpg"))))
        GTEST_SKIP() << "no symbolic link here";

    WardDatabase ward;
    // One superuser connection serves both the import and the counts read after it fails.
    pg::Connection raw = ward.superuser();
    try {
        wardimport::importFile(raw.get(), m_file);
        ADD_FAILURE() << "import accepted";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("b.jpg"))) << error.message().toStdString();
    }
    // All three tables are empty, so the record was rolled back together with the folders and
    // blocks.
    EXPECT_EQ(serverCount(raw.get(), "\"PatientsData\""), 0);
    EXPECT_EQ(serverCount(raw.get(), "\"PictureFolders\""), 0);
    EXPECT_EQ(serverCount(raw.get(), "\"PictureBlocks\""), 0);
}

} // namespace
