// The first start of the installed form: the data folder is made whole or not at all,
// and only on the doctor's answer.
#include "app/DataFolderSetup.h"
#include "app/DatabaseAtStart.h"
#include "app/FirstStart.h"
#include "ScriptedDialogs.h"
#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"
#include "text/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace {

// The starter files come from the source tree's data folder; the path ends in a slash because
// tests append file names to it directly, as in starter + name.
const QString starter = QStringLiteral(QC_SOURCE_DIR "/data/");

// Lists every entry under folder, including hidden ones and those in subfolders, as paths relative
// to folder. The list is sorted so that snapshots taken before and after a call compare equal
// whatever order the iterator gives. An empty folder gives an empty list.
QStringList everything(const QString &folder)
{
    QStringList names;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Each test gets a fresh temporary directory with a fake home inside it, so nothing is created in
// the real home.
class DataFolderSetup : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    // Ends in a slash because tests append file names such as Quillcase.dat to it.
    QString dataFolder() const { return home() + QStringLiteral("/.local/share/Quillcase/data/"); }

    // Builds a file database holding one record, with Bed 7 and a name, in its own old folder. The
    // folder is made first because nothing exists under the temporary directory yet.
    QString databaseWithOneRecord()
    {
        const QString path = dir.path() + QStringLiteral("/old/Quillcase.dat");
        QDir().mkpath(dir.path() + QStringLiteral("/old"));
        PatientStore::create(path);
        // Columns are looked up by name through columns::indexOf, so the record does not depend on
        // column positions.
        PatientStore::open(path)->insertRecord(
            {{columns::indexOf(QStringLiteral("Bed")), QStringLiteral("7")},
             {columns::indexOf(QStringLiteral("Name")), QStringLiteral("张三")}});
        return path;
    }
};

} // namespace

TEST_F(DataFolderSetup, NewDatabaseGetsTheStarterFilesAndPictureRoot)
{
    createDataFolder(dataFolder(), starter);
    // The assertion stops an empty or wrong starter folder from letting the comparison below pass
    // with no text files at all.
    const QStringList starterFiles = QDir(starter).entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_FALSE(starterFiles.isEmpty());
    QStringList expected = starterFiles;
    expected << QStringLiteral("Quillcase.dat") << QStringLiteral("images");
    expected.sort();
    EXPECT_EQ(everything(dataFolder()), expected);
    for (const QString &name : starterFiles) {
        QFile a(starter + name), b(dataFolder() + name);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }
    EXPECT_EQ(PatientStore::open(dataFolder() + QStringLiteral("Quillcase.dat"))->recordCount(), 0);
    // 0x0077 keeps only the group and other permission bits, so any access beyond the owner's
    // makes the result non-zero.
    EXPECT_EQ(QFileInfo(dataFolder()).permissions() & 0x0077, 0) << "the data folder is the owner's alone";
    // Nothing but the data folder in its parent: no staging folder left.
    EXPECT_EQ(
        everything(home() + QStringLiteral("/.local/share/Quillcase")).filter(QStringLiteral(".data-new")),
        QStringList());
}

TEST_F(DataFolderSetup, ExistingDatabaseIsCopiedAndTheOriginalKept)
{
    // The store returned by open lives only for this statement; the raw connection drops the trail
    // and settings tables to make the file look like an older program's.
    const QString old = databaseWithOneRecord();
    // A file of an older program, without the trail's tables: taking it brings only the copy
    // up to date, never the file the doctor chose.
    ASSERT_EQ(sqlite3_exec(PatientStore::open(old)->connectionForCopy(),
                           "DROP TABLE PatientsHistory; DROP TABLE PatientsArchive; DROP TABLE QuillcaseSettings;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    QFile original(old);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The original's bytes are taken before setup so that they can be compared exactly afterwards.
    const QByteArray before = original.readAll();
    createDataFolder(dataFolder(), starter, old);
    auto store = PatientStore::open(dataFolder() + QStringLiteral("Quillcase.dat"));
    ASSERT_EQ(store->recordCount(), 1);
    EXPECT_EQ(store->loadList().front().value(2), QStringLiteral("张三"));
    EXPECT_EQ(QFileInfo(dataFolder() + QStringLiteral("Quillcase.dat")).permissions() & 0x0077, 0);
    // The file was already read to its end, so it must be rewound before reading it again.
    original.seek(0);
    EXPECT_EQ(original.readAll(), before);
    // Taking an existing database still brings in the starter files alongside the copy.
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("complaints.txt")));
}

// Every failure leaves the disk as it was: no data folder, no parent folders made for it.
TEST_F(DataFolderSetup, FailuresLeaveNothingBehind)
{
    QFile notDatabase(dir.path() + QStringLiteral("/letter.dat"));
    ASSERT_TRUE(notDatabase.open(QIODevice::WriteOnly));
    notDatabase.write("not a database at all, just some words of a letter");
    notDatabase.close();
    QFile plainFile(dir.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    // An empty existing path asks for a new database. In the last case plain is an ordinary file,
    // so no folders can be made beneath it.
    struct Case
    {
        const char *what;
        QString data, existing;
    };
    const Case cases[] = {
        {"not a record database", dataFolder(), notDatabase.fileName()},
        {"missing database", dataFolder(), dir.path() + QStringLiteral("/none.dat")},
        {"parent is a file", dir.path() + QStringLiteral("/plain/Quillcase/data/"), QString()},
    };
    // One snapshot serves every case, so anything one case leaves behind fails that case and every
    // case after it.
    const QStringList before = everything(dir.path());
    for (const Case &c : cases) {
        try {
            createDataFolder(c.data, starter, c.existing);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error &error) {
            EXPECT_FALSE(error.message().isEmpty()) << c.what;
        }
        EXPECT_EQ(everything(dir.path()), before) << c.what;
    }
}

TEST_F(DataFolderSetup, ReadOnlyHomeGivesAClearMessageAndNothingHalfMade)
{
    // File permissions do not stop root, so the test cannot fail for the intended reason when run
    // as root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QDir().mkpath(home());
    // Owner read and execute only: the fake home can be listed but nothing can be created in it.
    QFile::setPermissions(home(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    try {
        createDataFolder(dataFolder(), starter);
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("无法创建文件夹")))
            << error.message().toStdString();
    }
    // The data folder's parent folders are not left half made inside home either.
    EXPECT_EQ(everything(home()), QStringList());
    // Write permission is given back so that the temporary directory can be removed after the
    // test.
    QFile::setPermissions(home(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(DataFolderSetup, AnExistingDataFolderIsNeverTouched)
{
    QDir().mkpath(dataFolder());
    QFile mine(dataFolder() + QStringLiteral("mine.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("kept");
    mine.close();
    // An existing data folder makes setup throw; the next check shows that its contents were left
    // exactly as they were.
    EXPECT_THROW(createDataFolder(dataFolder(), starter), Error);
    EXPECT_EQ(everything(dataFolder()), QStringList{QStringLiteral("mine.txt")});
}

// A data folder of an earlier version gets the later records' phrase files it lacks; a file
// the doctor has (edited or not) stays as it is, and the older phrase files are not brought back.
TEST_F(DataFolderSetup, AnOlderDataFolderGetsTheLaterPhraseFilesItLacks)
{
    QDir().mkpath(dataFolder());
    QFile edited(dataFolder() + QStringLiteral("discharge.txt"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("mine");
    edited.close();
    // The later list must include course.txt and death.txt and exclude complaints.txt, so the test
    // can check both what is added and what is not brought back.
    const QStringList later = laterStarterFiles(starter);
    ASSERT_TRUE(later.contains(QStringLiteral("course.txt")) && later.contains(QStringLiteral("death.txt")));
    EXPECT_FALSE(later.contains(QStringLiteral("complaints.txt")));

    addMissingStarterFiles(dataFolder(), starter, later);
    // The folder ends up matching the later list exactly. The discharge.txt written above is
    // therefore one of the later files, yet it keeps its own contents.
    EXPECT_EQ(everything(dataFolder()), later);
    QFile kept(dataFolder() + QStringLiteral("discharge.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    QFile death(dataFolder() + QStringLiteral("death.txt"));
    QFile shipped(starter + QStringLiteral("death.txt"));
    ASSERT_TRUE(death.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(death.readAll(), shipped.readAll());
}

TEST_F(DataFolderSetup, FirstStartCreatesOnlyOnTheDoctorsAnswer)
{
    DataLocation location = resolveDataLocation(dir.path() + QStringLiteral("/bin"), false, {}, home());
    // The starter folder is pointed at the source tree rather than at the one the location
    // resolved to.
    location.starterFolder = starter;
    ScriptedDialogs dialogs;

    // Closing the question: nothing is made.
    EXPECT_FALSE(offerDataFolder(location, dialogs));
    // No choice answer is scripted, so the only question asked counts as closed. It names the data
    // folder in its cleaned form.
    EXPECT_EQ(dialogs.choices.size(), 1);
    EXPECT_TRUE(dialogs.choices.front().contains(QDir::cleanPath(location.dataFolder)));
    EXPECT_FALSE(QFileInfo::exists(home()));

    // Taking a file: a cancelled chooser asks again; a wrong file is reported and asked again.
    dialogs.choiceAnswers = {1, 1, -1};
    // Trace of {1, 1, -1}: taking a file opens a chooser that is cancelled, so the question is
    // asked again. Taking a file gives none.dat, which is reported as one error and asked again.
    // The answer -1 then closes it. That makes 1 + 3 = 4 choices in all.
    dialogs.fileAnswers.push_back(std::nullopt);
    dialogs.fileAnswers.push_back(dir.path() + QStringLiteral("/none.dat"));
    EXPECT_FALSE(offerDataFolder(location, dialogs));
    EXPECT_EQ(dialogs.choices.size(), 4);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(home()));

    const QString old = databaseWithOneRecord();
    // This time the file is a real database, so taking it succeeds and the copy holds its one
    // record.
    dialogs.choiceAnswers = {1};
    dialogs.fileAnswers.push_back(old);
    EXPECT_TRUE(offerDataFolder(location, dialogs));
    EXPECT_EQ(PatientStore::open(location.dataFolder + QStringLiteral("Quillcase.dat"))->recordCount(), 1);
}

// A database with a passphrase of its own is taken once the doctor gives the passphrase.
TEST_F(DataFolderSetup, FirstStartTakesADatabaseWithAPassphrase)
{
    DataLocation location = resolveDataLocation(dir.path() + QStringLiteral("/bin"), false, {}, home());
    location.starterFolder = starter;
    const QString old = databaseWithOneRecord();
    PatientStore::open(old)->rekey(QStringLiteral("病房口令").toUtf8());
    ScriptedDialogs dialogs;
    dialogs.choiceAnswers = {1};
    dialogs.fileAnswers.push_back(old);
    // The wrong passphrase comes first: it is met with a second prompt that counts the tries left,
    // not with an entry in errors.
    dialogs.passwordAnswers = {QStringLiteral("错的"), QStringLiteral("病房口令")};
    EXPECT_TRUE(offerDataFolder(location, dialogs));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(dialogs.passwordPrompts,
              (QStringList{"请输入病历库口令", "口令不对，请重新输入（还可输入 2 次）"}));
    EXPECT_EQ(PatientStore::open(location.dataFolder + QStringLiteral("Quillcase.dat"), QStringLiteral("病房口令").toUtf8())
                  ->recordCount(),
              1);
    // The start that follows opens the copy without asking again; a later one asks.
    EXPECT_EQ(startup::openDatabase(location.dataFolder, dialogs)->recordCount(), 1);
    // The following start reuses the passphrase given at the first start, so the prompt count
    // stays at 2.
    EXPECT_EQ(dialogs.passwordPrompts.size(), 2);
    // A later start prompts again. Both scripted passphrases are used up by then, so opening
    // throws.
    EXPECT_THROW(startup::openDatabase(location.dataFolder, dialogs), Error);
    EXPECT_EQ(dialogs.passwordPrompts.size(), 3);
}

TEST_F(DataFolderSetup, FirstStartNewDatabaseAndNoHome)
{
    DataLocation location = resolveDataLocation(dir.path() + QStringLiteral("/bin"), false, {}, home());
    location.starterFolder = starter;
    ScriptedDialogs dialogs;
    // Choice 0 asks for a new database.
    dialogs.choiceAnswers = {0};
    EXPECT_TRUE(offerDataFolder(location, dialogs));
    EXPECT_EQ(PatientStore::open(location.dataFolder + QStringLiteral("Quillcase.dat"))->recordCount(), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // An empty home leaves no place for the data folder, so choosing a new database fails with a
    // single error naming HOME.
    const DataLocation homeless = resolveDataLocation(dir.path() + QStringLiteral("/bin"), false, {}, {});
    dialogs.choiceAnswers = {0};
    EXPECT_FALSE(offerDataFolder(homeless, dialogs));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().contains(QStringLiteral("HOME")));
}
