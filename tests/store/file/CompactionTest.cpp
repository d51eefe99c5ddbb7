/*
 * Tests database compaction, where compactDatabase exports the store in a data folder to tmp.dat,
 * renames the old file to a .bak named by the stamp of the given moment, and moves the compact
 * copy into its place. The fixture builds a store that has free pages, so the compact copy comes
 * out smaller, and it keeps a snapshot of the records to compare against afterwards. The failure
 * tests check that each error message names the failing step and where the database now is. A step
 * hook stops a run after each step, to show that startup::openDatabase still finds a complete
 * database and clears what the run left behind.
 */
#include "SmallDisk.h"
#include "StoreTestSupport.h"

#include "app/DatabaseAtStart.h"
#include "store/file/Compaction.h"
#include "text/Error.h"
#include "text/SafeFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace storetest;

namespace {

// Every compactDatabase call here gets this moment, so every run in a test picks the same stamped
// .bak name. A second run collides with the first run's .bak unless that file is removed or
// renamed first.
const QDateTime moment(QDate(2005, 3, 7), QTime(9, 15, 30));

// An application folder with data/Quillcase.dat holding a few records.
class CompactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("data"));
        auto store = createStore();
        // Twenty beds, each with a 500-character history, give the file enough data for the later
        // rewrites to leave free pages behind.
        for (int bed = 1; bed <= 20; ++bed)
            store->insertRecord(
                record({{"Bed", QString::number(bed)}, {"PresentIllness", QString(500, u'咳')}}));
        // Leave free pages behind, which compaction drops.
        for (int round = 0; round < 2; ++round) {
            // Round 0 rewrites every history with 500 characters of another character and round 1
            // with 400 (500 - 1 * 100), so the second round shrinks each value.
            for (const ListRow &row : store->loadList())
                store->updateRecord(row.rowId,
                                    record({{"PresentIllness", QString(500 - round * 100, u'喘')}}));
        }
        // The snapshot is taken after all writes, so every later check compares against the
        // records as they were last written.
        m_records = allRecords(*store);
    }

    // Only SetUp calls this, and only once, because creating a database over an existing file is
    // an error.
    std::unique_ptr<PatientStore> createStore()
    {
        PatientStore::create(data("Quillcase.dat"));
        return PatientStore::open(data("Quillcase.dat"));
    }

    // Records are read in list order, so two stores compare equal only when both the records and
    // their bed order agree.
    static QList<QStringList> allRecords(PatientStore &store)
    {
        QList<QStringList> result;
        for (const ListRow &row : store.loadList())
            result << store.loadRecord(row.rowId);
        return result;
    }

    QString data(const char *name) const
    {
        // These paths name files inside the data folder. folder() keeps its trailing slash, and
        // one test passes the folder without it on purpose.
        return m_dir.filePath(QStringLiteral("data/") + QString::fromUtf8(name));
    }
    QString folder() const { return m_dir.filePath(QStringLiteral("data/")); }

    QTemporaryDir m_dir;
    QList<QStringList> m_records;
};

// Only Error is caught. A call that returns normally yields a fixed text that none of the
// contains() checks match, so the failure prints it. Other exceptions, such as Stopped, pass
// through to the caller.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// The expected values show the stamp taking the characters at positions 0–3, 5–6, 8–9, 11–12,
// 14–15 and 17–18, which drops every separator of the usual layout. On the short layout, positions
// 5–6, 8–9, 11–12 and 14–15 read "3-", " 9", "15" and "30", and 17–18 lie past the end, so only
// twelve characters come back.
TEST(CompactionStamp, TakesFourteenCharactersByPosition)
{
    EXPECT_EQ(compactionStamp(QStringLiteral("2005-03-07 09:15:30")), QStringLiteral("20050307091530"));
    EXPECT_EQ(compactionStamp(QStringLiteral("1999-12-31 23:59:59")), QStringLiteral("19991231235959"));
    // Another layout: the same positions, whatever they hold.
    EXPECT_EQ(compactionStamp(QStringLiteral("2005-3-7 9:15:30")), QStringLiteral("20053- 91530"));
}

TEST_F(CompactionTest, KeepsTheOldFileAsBakAndPutsTheCompactCopyInItsPlace)
{
    // The bytes taken before compaction are the reference that the .bak must match exactly.
    const QByteArray old = fileBytes(data("Quillcase.dat"));
    compactDatabase(folder(), moment);

    EXPECT_EQ(entries(folder()), QStringList({"20050307091530.bak", "Quillcase.dat"}));
    EXPECT_EQ(fileBytes(data("20050307091530.bak")), old);
    // The new file must be readable and writable by its owner only, the same as a freshly created
    // database.
    EXPECT_EQ(permissions(data("Quillcase.dat")), 0600);
    EXPECT_LT(fileBytes(data("Quillcase.dat")).size(), old.size());
    auto store = PatientStore::open(data("Quillcase.dat"));
    EXPECT_EQ(allRecords(*store), m_records);

    // This optional check opens the compacted file with the sqlcipher command-line client and the
    // store's built-in password, so the result must be an ordinary keyed database and not
    // something only PatientStore reads.
    if (haveTool("sqlcipher")) {
        const ToolResult client =
            sqlcipher(data("Quillcase.dat"), QStringLiteral("SELECT count(*) FROM PatientsData;"),
                      QString::fromLatin1(PatientStore::password));
        EXPECT_EQ(client.out, QStringLiteral("20\n")) << client.err.toStdString();
    }
}

TEST_F(CompactionTest, WorksWithoutTrailingSlashAndRemovesALeftoverTmpDat)
{
    // A leftover tmp.dat must be removed before the export starts; afterwards the folder holds
    // only the two expected names.
    writeBytes(data("tmp.dat"), "half a copy from a run that failed");
    // The folder is passed without a trailing slash here, unlike folder().
    compactDatabase(m_dir.filePath(QStringLiteral("data")), moment);
    EXPECT_EQ(entries(folder()), QStringList({"20050307091530.bak", "Quillcase.dat"}));
    EXPECT_EQ(allRecords(*PatientStore::open(data("Quillcase.dat"))), m_records);
}

TEST_F(CompactionTest, FailuresNameTheStepAndWhereTheDatabaseIs)
{
    const QByteArray old = fileBytes(data("Quillcase.dat"));

    // A .bak of that name already exists: the first rename must not replace it.
    writeBytes(data("20050307091530.bak"), "an earlier backup");
    // The message must name the rename that failed and say that the database is still
    // data/Quillcase.dat, with the compacted copy in data/tmp.dat. Paths are given relative to the
    // application folder, not as the temporary path.
    QString message = failureOf([&] { compactDatabase(folder(), moment); });
    EXPECT_TRUE(message.contains(QStringLiteral("无法把 data/Quillcase.dat 改名为 data/20050307091530.bak")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(
        QStringLiteral("数据库未改动，仍是 data/Quillcase.dat，压缩后的文件是 data/tmp.dat")))
        << message.toStdString();
    // The earlier backup keeps its content, so the rename refused to replace it.
    EXPECT_EQ(fileBytes(data("20050307091530.bak")), QByteArray("an earlier backup"));
    EXPECT_EQ(fileBytes(data("Quillcase.dat")), old);
    // The tmp.dat left behind is a complete compacted copy holding the same records.
    EXPECT_EQ(allRecords(*PatientStore::open(data("tmp.dat"))), m_records);
    // Removing the stamped .bak lets the next scenario get past that rename.
    QFile::remove(data("20050307091530.bak"));

    // The tmp.dat that run left behind cannot be removed (here: a folder with a file in it).
    QFile::remove(data("tmp.dat"));
    // A folder with a file in it cannot be removed like a file, so clearing the leftover tmp.dat
    // fails before any export is done.
    QDir(folder()).mkpath(QStringLiteral("tmp.dat/inside"));
    message = failureOf([&] { compactDatabase(folder(), moment); });
    EXPECT_TRUE(message.contains(QStringLiteral("data/tmp.dat 无法删除"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("数据库仍是 data/Quillcase.dat"))) << message.toStdString();
    // Nothing new appears and the database bytes stay the same, so the run stopped at that first
    // step.
    EXPECT_EQ(entries(folder()), QStringList({"Quillcase.dat", "tmp.dat"}));
    EXPECT_EQ(fileBytes(data("Quillcase.dat")), old);
    QDir(data("tmp.dat")).removeRecursively();

    // A database that does not open is left alone and nothing is created.
    writeBytes(data("Quillcase.dat"), QByteArray(2048, '\x11'));
    // A file of 2048 copies of one byte does not open as the database. No tmp.dat or .bak is
    // created, so the open comes before anything is written.
    message = failureOf([&] { compactDatabase(folder(), moment); });
    EXPECT_TRUE(message.contains(QStringLiteral("无法打开 data/Quillcase.dat"))) << message.toStdString();
    EXPECT_EQ(entries(folder()), QStringList({"Quillcase.dat"}));

    QFile::remove(data("Quillcase.dat"));
    // With no database at all, the message reports that the file does not exist, and the folder
    // stays empty.
    message = failureOf([&] { compactDatabase(folder(), moment); });
    EXPECT_TRUE(message.contains(QStringLiteral("文件不存在"))) << message.toStdString();
    EXPECT_TRUE(entries(folder()).isEmpty());
}

namespace {

// Stopped is unrelated to Error, so failureOf and the Error handlers let it through, and
// EXPECT_THROW can check for it alone.
struct Stopped
{
};

// Stops compaction after the given step, as a power cut at that moment would.
class StopAfter
{
public:
    // The hook is called with each step the run reaches. Throwing at the chosen step leaves the
    // files exactly as that step left them.
    explicit StopAfter(CompactionStep step)
    {
        setCompactionStepHook([step](CompactionStep reached) {
            if (reached == step)
                throw Stopped();
        });
    }
    // Clearing the hook in the destructor, which runs even when the test leaves by exception, lets
    // later compactions in the same process run to the end.
    ~StopAfter() { setCompactionStepHook({}); }
};

} // namespace

TEST_F(CompactionTest, StoppedAfterAnyStepTheDatabaseIsThereAndTheNextStartTidiesUp)
{
    const QByteArray old = fileBytes(data("Quillcase.dat"));
    // afterStop is the folder right after the stop, afterStart is the folder after the database
    // has been opened and closed again, and compacted says whether Quillcase.dat is already the
    // new copy.
    struct Case
    {
        CompactionStep step;
        const char *name;
        QStringList afterStop;
        QStringList afterStart;
        bool compacted;
    };
    // After Exported, only tmp.dat is added. After KeptOld, the .bak and tmp.dat sit beside the
    // untouched file, and the start clears both away. After Replaced, the new file is in place and
    // the .bak stays.
    const Case cases[] = {
        {CompactionStep::Exported, "exported", {"Quillcase.dat", "tmp.dat"}, {"Quillcase.dat"}, false},
        {CompactionStep::KeptOld,
         "old file kept",
         {"20050307091530.bak", "Quillcase.dat", "tmp.dat"},
         {"Quillcase.dat"},
         false},
        {CompactionStep::Replaced,
         "replaced",
         {"20050307091530.bak", "Quillcase.dat"},
         {"20050307091530.bak", "Quillcase.dat"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner braces end StopAfter before openDatabase runs, so the start runs without
            // the hook.
            StopAfter stop(c.step);
            EXPECT_THROW(compactDatabase(folder(), moment), Stopped);
        }
        EXPECT_EQ(entries(folder()), c.afterStop);
        // Quillcase.dat is a complete database at that moment: the old one or the compacted one.
        EXPECT_EQ(fileBytes(data("Quillcase.dat")) == old, !c.compacted);

        // openDatabase is given the folder, not the file, and it clears leftovers before handing
        // back the store.
        auto store = startup::openDatabase(folder());
        EXPECT_EQ(allRecords(*store), m_records);
        // The store is closed before the folder is listed, so the listing sees the folder as it
        // stays after the program closes the database.
        store.reset();
        EXPECT_EQ(entries(folder()), c.afterStart);
        if (c.compacted) {
            // The kept .bak is the exact old file and stays owner-only.
            EXPECT_EQ(fileBytes(data("20050307091530.bak")), old);
            EXPECT_EQ(permissions(data("20050307091530.bak")), 0600);
            // Back to the old file for the next case.
            QFile::remove(data("Quillcase.dat"));
            // Putting the old file back makes every case start from the same bytes, which the
            // check below confirms.
            QFile::rename(data("20050307091530.bak"), data("Quillcase.dat"));
        }
        EXPECT_EQ(fileBytes(data("Quillcase.dat")), old);
    }
    text::setPendingFolder(QString());
}

TEST_F(CompactionTest, AStartWithoutTheDatabaseNamesTheCompleteCopyAndTouchesNothing)
{
    {
        StopAfter stop(CompactionStep::KeptOld);
        EXPECT_THROW(compactDatabase(folder(), moment), Stopped);
    }
    // What the two renames of old could leave: the old file under its .bak name and tmp.dat.
    QFile::remove(data("Quillcase.dat"));
    // With the database gone, the message must still report it missing, point at tmp.dat as a
    // complete compacted database, ask for tmp.dat to be renamed to Quillcase.dat, and name the
    // .bak. The listing shows that nothing was renamed.
    QString message = failureOf([&] { startup::openDatabase(folder()); });
    EXPECT_TRUE(message.contains(QStringLiteral("文件不存在"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("完整的压缩后的病历资料库 data/tmp.dat")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("请把 data/tmp.dat 改名为 data/Quillcase.dat")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("data/20050307091530.bak"))) << message.toStdString();
    EXPECT_EQ(entries(folder()), QStringList({"20050307091530.bak", "tmp.dat"}));

    // Only the .bak: it is named, with what to do.
    QFile::remove(data("tmp.dat"));
    // With only the .bak left, the advice changes to copying the .bak to Quillcase.dat.
    message = failureOf([&] { startup::openDatabase(folder()); });
    EXPECT_TRUE(message.contains(QStringLiteral("请把 data/20050307091530.bak 复制为 data/Quillcase.dat")))
        << message.toStdString();
    EXPECT_EQ(entries(folder()), QStringList({"20050307091530.bak"}));

    // A broken tmp.dat and no .bak: nothing can stand in, and the message is the plain one.
    QFile::remove(data("20050307091530.bak"));
    writeBytes(data("tmp.dat"), "half a copy");
    // A tmp.dat that does not open as a complete database is not offered at all. The message does
    // not name it, and the file is left where it is.
    message = failureOf([&] { startup::openDatabase(folder()); });
    EXPECT_FALSE(message.contains(QStringLiteral("tmp.dat"))) << message.toStdString();
    EXPECT_EQ(entries(folder()), QStringList({"tmp.dat"}));
}

TEST_F(CompactionTest, OnAFullDiskTheDatabaseStaysAsItWas)
{
    // The test is skipped when SmallDisk cannot mount its disk, and it reports the reason.
    SmallDisk disk(1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString onDisk = disk.filePath(QStringLiteral("data"));
    QDir().mkpath(onDisk);
    // The database is copied onto the small disk before the disk is filled, so only the export
    // runs out of room.
    ASSERT_TRUE(QFile::copy(data("Quillcase.dat"), onDisk + QStringLiteral("/Quillcase.dat")));
    const QByteArray old = fileBytes(onDisk + QStringLiteral("/Quillcase.dat"));
    disk.fill();
    // The message must name the export to data/tmp.dat, the lack of disk space, and the fact that
    // the database is unchanged.
    const QString message = failureOf([&] { compactDatabase(onDisk, moment); });
    EXPECT_TRUE(message.contains(QStringLiteral("导出到 data/tmp.dat 时出错"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("磁盘空间不足"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("数据库未改动，仍是 data/Quillcase.dat")))
        << message.toStdString();
    // The half-written tmp.dat is gone, and the database keeps its bytes.
    EXPECT_EQ(entries(onDisk), QStringList{"Quillcase.dat"});
    EXPECT_EQ(fileBytes(onDisk + QStringLiteral("/Quillcase.dat")), old);
}
