// Pictures on the ward's server: shared by the desktops, never changed, only an administrator
// deletes them, and a failure leaves nothing half stored.
#include "pictures/PictureArchive.h"
#include "pictures/PictureTab.h"
#include "pictures/ServerPicturePlace.h"
#include "ScriptedDialogs.h"
#include "store/server/ServerPictures.h"
#include "tests/pictures/PictureFixtures.h"
#include "TestServer.h"
#include "ui/FileListBox.h"
#include "WardFixture.h"

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using servertest::WardDatabase;

namespace {

// The block size can be chosen so that small test files already span several blocks. The lambda
// gets the connection from the store each time it is called.
ServerPictures picturesOf(ServerStore &store, qint64 blocks = serverpictures::blockSize)
{
    ServerStore *s = &store;
    return ServerPictures([s] { return s->connection(); }, s->path(), blocks);
}

// Counts as superuser, so the count sees every row whatever the doctor's rights. The table name is
// pasted into the SQL, so callers pass it already quoted.
qint64 count(const WardDatabase &ward, const char *table)
{
    pg::Connection db = ward.superuser();
    const pg::Result rows = pg::exec(db.get(), QByteArray("SELECT count(*) FROM ") + table);
    // Row 0, column 0 of the single count row.
    return pg::int64(rows.get(), 0, 0);
}

// Gives its bytes, then fails: a file whose disk gives way half-way through.
class FailingSource : public QBuffer
{
public:
    // Keeps its own copy of the bytes, since setBuffer only points at the array it is given.
    FailingSource(const QByteArray &bytes, qint64 failAt) : m_bytes(bytes), m_failAt(failAt)
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }

protected:
    // Reads are capped so that none crosses failAt. The first read that starts at failAt fails
    // with the system's input/output text, as a disk file giving way part-way through would.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (pos() >= m_failAt) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        return QBuffer::readData(data, std::min(maxSize, m_failAt - pos()));
    }

private:
    QByteArray m_bytes;
    qint64 m_failAt;
};

class ServerPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QC_REQUIRE_SERVER();
        ward = std::make_unique<WardDatabase>();
        doctor = ward->addDoctor(QStringLiteral("王医生"));
    }
    std::unique_ptr<WardDatabase> ward;
    QString doctor;
};

// With 1000-byte blocks, 2500 bytes make three blocks, which is the row count checked at the end.
// The second desktop reads them with the default block size.
TEST_F(ServerPicturesTest, TwoDesktopsSeeTheSamePictures)
{
    auto first = ward->openAs(doctor);
    auto second = ward->openAs(ward->addDoctor(QStringLiteral("李医生")));
    ServerPictures one = picturesOf(*first, 1000);
    ServerPictures other = picturesOf(*second);
    const QByteArray bytes = fixtures::pattern(2500);
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    EXPECT_TRUE(
        one.addFile(QStringLiteral("7-甲"), QStringLiteral("心电图.jpg"), source, QStringLiteral("x")));

    EXPECT_TRUE(other.folderExists(QStringLiteral("7-甲")));
    EXPECT_EQ(other.fileNames(QStringLiteral("7-甲")), QStringList{QStringLiteral("心电图.jpg")});
    EXPECT_TRUE(other.open(QStringLiteral("7-甲"), QStringLiteral("心电图.jpg"))->readAll() == bytes);
    // Read from the middle, across a block's end, as a decoder going back and forth does.
    const auto picture = other.open(QStringLiteral("7-甲"), QStringLiteral("心电图.jpg"));
    // Offset 990 with 20 bytes spans the end of the first block at 1000.
    ASSERT_TRUE(picture->seek(990));
    EXPECT_TRUE(picture->read(20) == bytes.mid(990, 20));

    // The same name from the other desktop copies nothing.
    QBuffer again;
    again.setData("other bytes");
    again.open(QIODevice::ReadOnly);
    // Adding a name that already exists returns false and writes no blocks, so the block table
    // still has three rows.
    EXPECT_FALSE(
        other.addFile(QStringLiteral("7-甲"), QStringLiteral("心电图.jpg"), again, QStringLiteral("y")));
    EXPECT_TRUE(one.open(QStringLiteral("7-甲"), QStringLiteral("心电图.jpg"))->readAll() == bytes);
    EXPECT_EQ(count(*ward, "\"PictureBlocks\""), 3);
}

TEST_F(ServerPicturesTest, ADoctorMayNeitherChangeNorDeleteAnAdministratorMayDelete)
{
    auto store = ward->openAs(doctor);
    ServerPictures pictures = picturesOf(*store);
    QBuffer source;
    source.setData("bytes");
    source.open(QIODevice::ReadOnly);
    ASSERT_TRUE(
        pictures.addFile(QStringLiteral("1-甲"), QStringLiteral("a.jpg"), source, QStringLiteral("a")));

    pg::Connection asDoctor = ward->as(doctor);
    // Every delete and every update on each of the three tables must fail for a doctor with
    // SQLSTATE 42501, insufficient privilege. Afterwards the file is still listed.
    for (const char *sql :
         {"DELETE FROM \"PictureBlocks\"", "DELETE FROM \"Pictures\"", "DELETE FROM \"PictureFolders\"",
          "UPDATE \"PictureBlocks\" SET \"Bytes\" = 'x'", "UPDATE \"Pictures\" SET \"FileName\" = 'b.jpg'",
          "UPDATE \"PictureFolders\" SET \"FolderName\" = '2-乙'"}) {
        SCOPED_TRACE(sql);
        try {
            pg::exec(asDoctor.get(), sql);
            ADD_FAILURE() << "a doctor changed pictures";
        } catch (const pg::ServerError &error) {
            EXPECT_EQ(error.sqlState(), QByteArray("42501"));
        }
    }
    EXPECT_EQ(pictures.fileNames(QStringLiteral("1-甲")), QStringList{QStringLiteral("a.jpg")});

    pg::Connection asAdmin = ward->as(ward->addDoctor(QStringLiteral("主任"), true));
    // Deleting the folder row alone leaves no pictures and no blocks behind.
    pg::exec(asAdmin.get(), "DELETE FROM \"PictureFolders\" WHERE \"FolderName\" = '1-甲'");
    EXPECT_EQ(count(*ward, "\"Pictures\""), 0);
    EXPECT_EQ(count(*ward, "\"PictureBlocks\""), 0);
}

TEST_F(ServerPicturesTest, AFailedAddLeavesNoPartOfThePicture)
{
    auto store = ward->openAs(doctor);
    ServerPictures pictures = picturesOf(*store, 1000);
    // With 1000-byte blocks, two whole blocks and half of a third are read before the read at 2500
    // fails.
    FailingSource source(fixtures::pattern(5000), 2500);
    try {
        pictures.addFile(QStringLiteral("2-乙"), QStringLiteral("cut.jpg"), source,
                         QStringLiteral("/相机/cut.jpg"));
        FAIL() << "a failed read was stored";
    } catch (const Error &error) {
        // The message names the source by the display path given as the last argument, not by the
        // folder or the file name.
        EXPECT_TRUE(error.message().contains(QStringLiteral("读取文件“/相机/cut.jpg”时出错")))
            << error.message().toStdString();
    }
    EXPECT_EQ(count(*ward, "\"PictureFolders\""), 0); // the folder made in the same transaction went too
    EXPECT_EQ(count(*ward, "\"Pictures\""), 0);
    EXPECT_EQ(count(*ward, "\"PictureBlocks\""), 0);
    // The connection is fit for the next command.
    EXPECT_FALSE(pictures.folderExists(QStringLiteral("2-乙")));
}

// The tab's errors reach the error box in Chinese: a lost server, and a ward set up before it
// kept pictures; after each the tab works again once the cause is gone.
TEST_F(ServerPicturesTest, ServerErrorsReachTheErrorBoxAndTheTabRecovers)
{
    auto store = ward->openAs(doctor);
    ScriptedDialogs dialogs;
    QWidget root;
    // The id and the name give the folder name 9-丙 checked at the end.
    auto *id = new QLineEdit(QStringLiteral("9"), &root);
    id->setObjectName(QStringLiteral("DBEdit5"));
    auto *name = new QLineEdit(QStringLiteral("丙"), &root);
    name->setObjectName(QStringLiteral("DBEdit2"));
    auto *tab = new PictureTab(&root);
    ServerStore *s = store.get();
    PictureArchive archive(&root, tab,
                           std::make_unique<ServerPicturePlace>(
                               std::make_unique<ServerPictures>([s] { return s->connection(); }, s->path())));
    QTemporaryDir camera;
    const QString chosen = camera.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(fixtures::saveJpeg(chosen, {30, 20}));

    {
        pg::Connection admin = ward->superuser();
        // Ends each backend of the doctor's role, waiting up to 5000 ms, so the store's connection
        // is gone when the tab next uses it.
        pg::exec(admin.get(),
                 "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE usename = $1",
                 {doctor.toUtf8()});
    }
    // This single answer is used by the last click, which stores a file and leaves the queue
    // empty. The two failing clicks never reach the file question.
    dialogs.fileAnswers.push_back(chosen);
    tab->addButton()->click();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("无法连接病区服务器")))
        << dialogs.errors[0].toStdString();

    {
        pg::Connection admin = ward->superuser();
        // Without the picture tables the ward looks like one set up before pictures were kept, and
        // the error points to the ward's init command.
        pg::exec(admin.get(), "DROP TABLE \"PictureBlocks\", \"Pictures\", \"PictureFolders\"");
    }
    dialogs.errors.clear();
    tab->addButton()->click();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("quillcase-ward init")))
        << dialogs.errors[0].toStdString();

    {
        pg::Connection admin = ward->superuser();
        // Makes the tables again. The same archive and store then work without being rebuilt.
        serversetup::initialise(admin.get(), storeColumnList());
    }
    dialogs.errors.clear();
    tab->addButton()->click();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    // The list shows the server folder by its bare name.
    EXPECT_EQ(tab->fileList()->directory(), QStringLiteral("9-丙"));
    ASSERT_EQ(tab->fileList()->count(), 1);
    EXPECT_TRUE(dialogs.fileAnswers.empty());
}

// The program's own picture tab, started against the ward's server, keeps its pictures there.
using ServerPictureTab = WardFixture;

TEST_F(ServerPictureTab, AddStoresOnTheServerAndNotInTheDesktopFolder)
{
    // One server record whose id and name give the folder name checked below.
    addServerRecords({{{"Bed", "1"}, {"ID", "300"}, {"Name", "服务器甲"}}});
    start();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("").toStdString();
    QTemporaryDir camera;
    const QString chosen = camera.filePath(QStringLiteral("b超.jpg"));
    ASSERT_TRUE(fixtures::saveJpeg(chosen, {40, 30}));
    dialogs.fileAnswers.push_back(chosen);
    // TabSheet12 and FileListBox2 are the object names of the program's picture tab and of its
    // list.
    find<PictureTab>(QStringLiteral("TabSheet12"))->addButton()->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("").toStdString();

    auto other = ward->openAs(ward->addDoctor(QStringLiteral("李医生")));
    EXPECT_EQ(picturesOf(*other).fileNames(QStringLiteral("300-服务器甲")),
              QStringList{QStringLiteral("b超.jpg")});
    // The desktop's images folder stays empty, so nothing was copied to the desktop.
    EXPECT_TRUE(QDir(dataFolder() + QStringLiteral("images")).isEmpty());
    EXPECT_EQ(find<FileListBox>(QStringLiteral("FileListBox2"))->count(), 1);
}

} // namespace
