// The course record in the encrypted file: a database from before, the copies that must carry
// it (encrypted backup, compaction, the XML backup and its restore), and what only the file
// decides (countersigning).
#include "RestoreSupport.h"

#include "store/CourseTypes.h"
#include "store/file/BackupCheck.h"
#include "store/file/Compaction.h"
#include "store/file/PatientStore.h"
#include "store/file/Restore.h"
#include "store/file/XmlBackup.h"

#include <QDir>
#include <QFile>

#include <map>

using namespace storetest;
using namespace restoretest;

namespace {

// Compaction and both restore commits use this moment; the second commit adds one second to it, so
// the two commits get different moments.
const QDateTime restoreMoment(QDate(2026, 1, 2), QTime(3, 4, 5));

class CourseStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // folder() keeps a trailing slash and holds the database. path() names files in the temporary
    // root, so backups sit beside the data folder and not in it.
    QString folder() const { return m_dir.path() + QStringLiteral("/data/"); }
    QString database() const { return folder() + QStringLiteral("Quillcase.dat"); }
    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QString::fromUtf8(name); }

    // Every test starts from a newly created, empty database.
    void SetUp() override
    {
        QDir().mkpath(folder());
        PatientStore::create(database());
    }

    // The note's id is left unset, and saveNote hands back the stored note whose id and version
    // the later sign and delete calls use. The hour is the only thing that differs between notes
    // made here.
    static course::CourseNote note(qint64 recordId, const QString &body, int hour)
    {
        course::CourseNote result;
        result.recordId = recordId;
        result.kind = course::kDaily;
        result.recordedAt = QDateTime(QDate(2026, 12, 1), QTime(hour, 0));
        result.body = body;
        return result;
    }

    // Two records: the first with a signed note, a note changed after signing, a deleted note
    // (the highest id at the time), a condition history and a print mark; the second with one
    // note. Returns the first record's id.
    qint64 fillCourse()
    {
        // The display name is set before any write. The store closes when fillCourse returns, so
        // callers open it again.
        auto store = PatientStore::open(database());
        store->setDisplayName(QStringLiteral("王建国"));
        const qint64 first = store->insertRecord(record({{"Bed", "1"}, {"Name", "张三"}}));
        const qint64 second = store->insertRecord(record({{"Bed", "2"}, {"Name", "李四"}}));
        course::CourseNote signedNote =
            store->saveNote(note(first, QStringLiteral("签了名的&<>'\"\r\n第二行"), 8));
        // signNote takes the id and version the caller last saw. Keeping the returned note makes
        // signedNote current, and its id is later used for the print mark.
        signedNote = store->signNote(signedNote.id, signedNote.version);
        course::CourseNote changed = store->saveNote(note(first, QStringLiteral("签名后要改"), 9));
        // The signed note is then edited and saved with its signed version, which later shows up
        // as changedAfterSigning and as a Body and ChangedAfterSigning trail pair.
        changed = store->signNote(changed.id, changed.version);
        changed.body = QStringLiteral("签名后改过");
        store->saveNote(changed);
        // The second record's note is saved between the changed note and the deleted one, so its
        // id lies between theirs.
        store->saveNote(note(second, QStringLiteral("第二份病历的"), 10));
        const course::CourseNote gone = store->saveNote(note(first, QStringLiteral("要删除的"), 11));
        // This note is deleted last, so its id is the highest one given out, and the later tests
        // read it from sqlite_sequence.
        store->deleteNote(gone.id, gone.version);
        // Two condition changes give two history rows and two trail entries.
        store->setCondition(first, QStringLiteral("病重"));
        store->setCondition(first, QStringLiteral("病危"));
        // The print mark points at the signed note and is compared as a whole.
        store->setPrintMark(first, {signedNote.id, 1, 123.5, true});
        return first;
    }

    // The whole course record of a database as it reads back through the store, by bed.
    struct Course
    {
        // The defaulted equality compares notes, changes and mark member by member, so a
        // difference in content or order fails it.
        std::vector<course::CourseNote> notes;
        std::vector<course::ConditionChange> changes;
        course::PrintMark mark;
        bool operator==(const Course &) const = default;
    };
    std::map<QString, Course> courseOf(const QString &file)
    {
        // Each record's course is read through the store, as the program would read it.
        auto store = PatientStore::open(file);
        std::map<QString, Course> result;
        for (const ListRow &row : store->loadList()) {
            Course entry{store->loadNotes(row.rowId), store->conditionChanges(row.rowId),
                         store->printMark(row.rowId)};
            // Restored records get new row ids; what belongs to which record is compared by bed.
            for (auto &n : entry.notes)
                n.recordId = 0;
            // recordId is zeroed in both lists because restored records get new row ids and are
            // matched by bed instead.
            for (auto &c : entry.changes)
                c.recordId = 0;
            // The map is keyed by bed, so two records with the same bed would collapse into one
            // entry; fillCourse gives its records beds 1 and 2.
            result[row.value(0)] = entry;
        }
        return result;
    }

    // The id the next note of a database gets.
    qint64 nextNoteId(const QString &file)
    {
        // This writes a real note into the file, so the tests call it only after the comparisons
        // it must not disturb. The id it returns is the next one the store gives out.
        auto store = PatientStore::open(file);
        store->setDisplayName(QStringLiteral("王建国"));
        return store->saveNote(note(store->loadList().front().rowId, QStringLiteral("新的"), 12)).id;
    }
};

TEST_F(CourseStoreTest, ADatabaseFromBeforeGetsTheCourseTablesOnceAndKeepsEverythingElse)
{
    {
        // A record is inserted before the tables are dropped, so the upgrade runs on a database
        // that holds data.
        auto store = PatientStore::open(database());
        store->insertRecord(record({{"Bed", "5"}, {"Name", "钱七"}}));
    }
    // A database as the program made it before the course record.
    execKeyed(database(),
              "DROP TABLE CourseNotes; DROP TABLE ConditionChanges; DROP TABLE CoursePrintMarks;");
    // The trail and settings are captured after the drop and before the first open that adds the
    // tables again.
    const auto trailBefore = tableRows(database(), "PatientsHistory");
    const auto settingsBefore = tableRows(database(), "QuillcaseSettings");
    // The ASSERT stops the test unless the drop removed every name beginning with "Co".
    ASSERT_TRUE(queryRows(database(), "SELECT name FROM sqlite_master WHERE name LIKE 'Co%'").empty());

    {
        // This first open adds the tables, and reading, saving a note and setting a condition all
        // work on the upgraded file.
        auto store = PatientStore::open(database());
        const qint64 id = store->loadList().front().rowId;
        EXPECT_EQ(store->loadRecord(id).at(column("Name")), QStringLiteral("钱七"));
        EXPECT_TRUE(store->loadNotes(id).empty());
        store->saveNote(note(id, QStringLiteral("迁移后写的"), 8));
        store->setCondition(id, QStringLiteral("一般"));
        EXPECT_EQ(store->loadNotes(id).size(), 1u);
    }
    // The open adds exactly these five names, listed in name order.
    EXPECT_EQ(queryRows(database(), "SELECT name FROM sqlite_master WHERE name LIKE 'Co%' ORDER BY name"),
              (std::vector<QStringList>{{"ConditionChanges"},
                                        {"ConditionChangesRecord"},
                                        {"CourseNotes"},
                                        {"CourseNotesRecord"},
                                        {"CoursePrintMarks"}}));
    EXPECT_EQ(tableRows(database(), "QuillcaseSettings"), settingsBefore);
    // The old trail stays as it was, the new rows follow it.
    const auto trailAfter = tableRows(database(), "PatientsHistory");
    // The trail grew, and std::equal over the old length shows that the old rows are untouched and
    // the new ones come after them.
    ASSERT_GT(trailAfter.size(), trailBefore.size());
    EXPECT_TRUE(std::equal(trailBefore.begin(), trailBefore.end(), trailAfter.begin()));
    // A second start finds everything in place and writes nothing.
    const QByteArray bytes = fileBytes(database());
    // Opening and closing at once leaves the file byte-identical, so a second open neither
    // upgrades nor writes.
    PatientStore::open(database()).reset();
    EXPECT_EQ(fileBytes(database()), bytes);
}

TEST_F(CourseStoreTest, ACourseTableLackingColumnsIsRefusedAndLeftAlone)
{
    execKeyed(database(),
              "DROP TABLE CourseNotes; CREATE TABLE CourseNotes (Id INTEGER PRIMARY KEY, Body TEXT);"
              "INSERT INTO CourseNotes VALUES (1, '别人的');");
    // Open must throw; FAIL is reached only if it returns.
    try {
        PatientStore::open(database());
        FAIL() << "opened";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("CourseNotes"))) << error.message().toStdString();
    }
    // The foreign row is still there, so refusing the table wrote nothing to it.
    EXPECT_EQ(tableRows(database(), "CourseNotes"), (std::vector<QStringList>{{"1", "别人的"}}));
}

TEST_F(CourseStoreTest, CountersigningNeedsTheWardServer)
{
    const qint64 first = fillCourse();
    auto store = PatientStore::open(database());
    // A different display name is set for the countersigning attempt.
    store->setDisplayName(QStringLiteral("主任"));
    // The first note loaded is the signed one, and the ASSERT guards that before countersigning.
    const course::CourseNote signedNote = store->loadNotes(first).front();
    ASSERT_TRUE(signedNote.isSigned());
    try {
        store->countersignNote(signedNote.id, signedNote.version);
        FAIL() << "countersigned";
    } catch (const Error &error) {
        // The message must point to the ward server ("病区服务器").
        EXPECT_TRUE(error.message().contains(QStringLiteral("病区服务器"))) << error.message().toStdString();
    }
    // The refused countersign leaves the note equal in every field.
    EXPECT_EQ(store->loadNotes(first).front(), signedNote);
}

TEST_F(CourseStoreTest, TheTrailNamesEachNoteAndKeepsADeletedOne)
{
    const qint64 first = fillCourse();
    auto store = PatientStore::open(database());
    // The deleted note is not loaded, so only two notes remain.
    const std::vector<course::CourseNote> notes = store->loadNotes(first);
    ASSERT_EQ(notes.size(), 2u);
    std::vector<std::string> written;
    for (const TrailEntry &entry : store->history(first)) {
        // History rows for the record's own columns are skipped, leaving the course entries.
        if (columns::indexOf(entry.columnName) >= 0)
            continue; // the record's own columns
        // Inserting at the front reverses the trail, so the list below reads in the order the
        // changes were written. That makes the test expect history() to list the newest entry
        // first.
        written.insert(written.begin(), entry.columnName.toStdString());
        EXPECT_EQ(entry.bed, QStringLiteral("1"));
        EXPECT_EQ(entry.operatorName, store->operatorName());
    }
    // For example, if the signed note got id 5 and the changed note id 6, then the second record's
    // note got 7 and the deleted one 8, which is b + 2.
    const qint64 a = notes[0].id, b = notes[1].id, gone = b + 2; // the second record's note lies between
    auto name = [](qint64 id, const char *field) {
        return course::noteTrailColumn(id, QString::fromLatin1(field)).toStdString();
    };
    // A save writes Kind, RecordedAt and Body, and a signature adds SignedBy and SignedAt. An edit
    // after signing writes Body and ChangedAfterSigning, and a delete repeats Kind, RecordedAt and
    // Body before Deleted. The two condition changes and the print mark come last.
    const std::vector<std::string> expected = {name(a, "Kind"),
                                               name(a, "RecordedAt"),
                                               name(a, "Body"),
                                               name(a, "SignedBy"),
                                               name(a, "SignedAt"),
                                               name(b, "Kind"),
                                               name(b, "RecordedAt"),
                                               name(b, "Body"),
                                               name(b, "SignedBy"),
                                               name(b, "SignedAt"),
                                               name(b, "Body"),
                                               name(b, "ChangedAfterSigning"),
                                               name(gone, "Kind"),
                                               name(gone, "RecordedAt"),
                                               name(gone, "Body"),
                                               name(gone, "Kind"),
                                               name(gone, "RecordedAt"),
                                               name(gone, "Body"),
                                               name(gone, "Deleted"),
                                               "病情",
                                               "病情",
                                               "病程记录.续打位置"};
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(notes[1].changedAfterSigning);
}

TEST_F(CourseStoreTest, EncryptedBackupAndCompactionCarryTheCourseRecord)
{
    fillCourse();
    const auto before = courseOf(database());
    // Two records give two map entries, one per bed.
    ASSERT_EQ(before.size(), 2u);
    // The encrypted copy is written beside the data folder, and courseOf opens it with the store's
    // default password.
    PatientStore::open(database())->backupEncrypted(path("copy.dat"));
    EXPECT_EQ(courseOf(path("copy.dat")), before);
    // The summary counts live notes only: the signed one, the changed one and the second record's
    // note make 3, and the deleted note is not counted.
    const BackupSummary summary = backupcheck::check(path("copy.dat"), {storedb::defaultKey()});
    EXPECT_EQ(summary.notes, 3);
    // The description must include the line "course records: 3" ("病程记录：3 条").
    EXPECT_TRUE(backupcheck::describe(summary).contains(QStringLiteral("病程记录：3 条")));

    // sqlite_sequence keeps the highest id CourseNotes has handed out, which is the deleted note's
    // id even though its row is gone.
    const qint64 highest = queryRows(database(), "SELECT seq FROM sqlite_sequence WHERE name = 'CourseNotes'")
                               .at(0)
                               .at(0)
                               .toLongLong();
    compactDatabase(folder(), restoreMoment);
    EXPECT_EQ(courseOf(database()), before);
    // The deleted note's id is not given again.
    EXPECT_EQ(nextNoteId(database()), highest + 1);
    // The encrypted copy carries that sequence as well.
    EXPECT_EQ(nextNoteId(path("copy.dat")), highest + 1);
}

TEST_F(CourseStoreTest, XmlBackupWritesTheNotesFileAndRestoreBringsThemBack)
{
    fillCourse();
    const auto before = courseOf(database());
    const qint64 highest = queryRows(database(), "SELECT seq FROM sqlite_sequence WHERE name = 'CourseNotes'")
                               .at(0)
                               .at(0)
                               .toLongLong();
    // backupXml writes the notes to backup.notes.xml, beside backup.xml.
    PatientStore::open(database())->backupXml(path("backup.xml"));
    ASSERT_TRUE(QFile::exists(path("backup.notes.xml")));
    // For this name, notesFileOf finds the sibling notes file.
    EXPECT_EQ(storexml::notesFileOf(path("backup.xml")), path("backup.notes.xml"));

    // Changed after the backup, so that the restore has something to undo.
    {
        auto store = PatientStore::open(database());
        store->setDisplayName(QStringLiteral("王建国"));
        const qint64 first = store->loadList().front().rowId;
        store->saveNote(note(first, QStringLiteral("备份后写的"), 13));
        store->setCondition(first, QStringLiteral("一般"));
        // Setting an empty print mark replaces the one the backup holds.
        store->setPrintMark(first, {});
    }
    // An XML backup is checked without any key, and the summary names the notes file it found.
    const BackupSummary summary = backupcheck::check(path("backup.xml"), {});
    EXPECT_EQ(summary.notes, 3);
    EXPECT_EQ(summary.notesPath, path("backup.notes.xml"));
    EXPECT_TRUE(backupcheck::describe(summary).contains(QStringLiteral("病程记录：3 条")));
    {
        // The inner braces end the prepared restore before the database is opened again.
        restore::PreparedRestore prepared(folder(), summary, storedb::defaultKey());
        prepared.commit(restoreMoment);
    }
    // The restore undoes all three later changes and brings back the course as it was at the
    // backup.
    EXPECT_EQ(courseOf(database()), before);
    EXPECT_EQ(nextNoteId(database()), highest + 1);

    // A backup without the notes file restores the records with no course record.
    QFile::remove(path("backup.notes.xml"));
    // A missing notes file gives -1, not 0, which tells "no notes file" apart from "no notes", and
    // the description then leaves the course line out.
    const BackupSummary alone = backupcheck::check(path("backup.xml"), {});
    EXPECT_EQ(alone.notes, -1);
    EXPECT_FALSE(backupcheck::describe(alone).contains(QStringLiteral("病程记录")));
    {
        restore::PreparedRestore prepared(folder(), alone, storedb::defaultKey());
        prepared.commit(restoreMoment.addSecs(1));
    }
    // Every restored record comes back with an empty course: no notes, no changes and a default
    // mark.
    for (const auto &[bed, entry] : courseOf(database()))
        EXPECT_EQ(entry, Course{}) << bed.toStdString();
    // The trail still names the notes, so their ids are not given again.
    EXPECT_EQ(nextNoteId(database()), highest + 1);
}

TEST_F(CourseStoreTest, ABadNotesFileIsRefusedBeforeAnythingChanges)
{
    fillCourse();
    PatientStore::open(database())->backupXml(path("backup.xml"));
    // The good bytes are read once, and each damage below starts again from them.
    QFile in(path("backup.notes.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    in.close();
    // Each pair changes one place: a source table the notes file may not fill, a record row the
    // backup does not hold, and a renamed column.
    const std::pair<QByteArray, QByteArray> damages[] = {
        {"Source='CourseNotes'", "Source='PatientsData'"}, // a table the file may not fill
        {"RecordRow='1'", "RecordRow='9'"},                // a record the backup does not hold
        {"name='Body'", "name='Text'"},                    // a column missing
    };
    for (const auto &[from, to] : damages) {
        QByteArray bad = good;
        // The ASSERT makes sure the text really occurs, since otherwise replace would change
        // nothing and the check would run on the good file.
        ASSERT_TRUE(bad.contains(from)) << from.constData();
        writeBytes(path("backup.notes.xml"), bad.replace(from, to));
        // check must throw for each damage, before any restore step could use the notes file.
        EXPECT_THROW(backupcheck::check(path("backup.xml"), {}), Error) << to.constData();
    }
}

} // namespace
