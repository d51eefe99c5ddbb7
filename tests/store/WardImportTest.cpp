// Moving one desktop's database to the ward server.
#include "TestServer.h"

#include "store/ColumnTable.h"
#include "store/CourseTypes.h"
#include "store/file/PatientStore.h"
#include "store/file/SqlCipher.h"
#include "store/ward/WardImport.h"
#include "store/ward/WardStore.h"
#include "text/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using servertest::WardDatabase;

namespace {

// Finds a column's index by its UTF-8 name, because records are built and compared here as maps
// and lists keyed by column index.
int column(const char *name)
{
    return columns::indexOf(QString::fromUtf8(name));
}

// Each test gets a new desktop file in its own temporary folder and makes its own empty ward
// database, so imports never meet rows from another test.
class WardImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips before anything is created when no cluster was started.
        QC_REQUIRE_SERVER();
        m_file = m_dir.filePath(QStringLiteral("Quillcase.dat"));
        PatientStore::create(m_file);
    }

    // Puts a known trail and archive flags into the tables the desktop keeps them in.
    void addTrailAndArchive(const std::vector<qint64> &archived)
    {
        // Opens the file directly rather than through PatientStore, so it can put in trail rows
        // with a fixed operator and times that ordinary edits would not produce.
        sqlite3 *db = storedb::openKeyed(m_file);
        // Two known trail rows in place of those the records' own posts wrote.
        storedb::exec(db, "DELETE FROM PatientsHistory");
        // The second row changes 甲 to O'Brien (the doubled quote is SQL escaping); the test later
        // reads it back as the ward's second trail row to show the quote and the original time
        // came across unchanged.
        storedb::exec(db, "INSERT INTO PatientsHistory VALUES (1, '1', 'Name', '', '甲', '本机医生', "
                          "'2024-03-01T08:00:00+08:00'), (1, '1', 'Name', '甲', 'O''Brien', '本机医生', "
                          "'2024-03-02T09:30:00+08:00')");
        // Each listed id gets one archive row with a fixed time and operator, so the import's
        // archived count equals the list's length.
        for (qint64 id : archived) {
            storedb::Statement flag(
                db, "INSERT INTO PatientsArchive VALUES (?1, '2024-04-01T10:00:00+08:00', '本机医生')");
            flag.bindInt64(1, id);
            flag.next();
        }
        // Closes the raw handle before the file is opened again by PatientStore or read by the
        // import.
        storedb::closeQuietly(db);
    }

    QTemporaryDir m_dir;
    QString m_file;
};

TEST_F(WardImportTest, RecordsArchiveFlagsAndTrailArriveWholeAndOnlyOnce)
{
    std::vector<QStringList> records;
    {
        auto file = PatientStore::open(m_file);
        QHash<int, QString> full;
        // Every column holds quotes, a SQL comment, a backslash and a $1 placeholder, so any value
        // the import alters shows up in the record comparison below.
        for (int c = 0; c < int(columns::all().size()); ++c)
            full.insert(c, QStringLiteral("值%1 '); DROP TABLE x; -- \\ $1").arg(c));
        full[column("Bed")] = QStringLiteral("1");
        file->insertRecord(full);
        file->insertRecord(
            {{column("Bed"), QStringLiteral("2")}, {column("Name"), QStringLiteral("出院者")}});
        // The age column is set to an empty string, which must come back as it was stored.
        file->insertRecord({{column("Bed"), QStringLiteral("2")},
                            {column("Name"), QStringLiteral("新病人")},
                            {column("age"), QString()}});
        // A new file numbers its records 1, 2 and 3 in insert order, and the checks below rely on
        // those ids.
        for (qint64 id : {1, 2, 3})
            records.push_back(file->loadRecord(id));
    }
    // Archiving record 2 leaves record 3 as the only open record of bed 2, which is why
    // findBed("2") must give 3.
    addTrailAndArchive({2});

    WardDatabase ward;
    const wardimport::Counts counts = wardimport::importFile(ward.superuser().get(), m_file);
    EXPECT_EQ(counts.records, 3);
    EXPECT_EQ(counts.archived, 1);
    EXPECT_EQ(counts.trail, 2);

    // Reads back through an ordinary doctor role rather than the superuser that ran the import.
    auto server = ward.openAs(ward.addDoctor(QStringLiteral("钱医生")));
    for (qint64 id : {1, 2, 3})
        EXPECT_EQ(server->loadRecord(id), records[size_t(id - 1)]) << id;
    EXPECT_TRUE(server->isArchived(2));
    EXPECT_FALSE(server->isArchived(3));
    EXPECT_EQ(server->findBed(QStringLiteral("2")), 3);

    pg::Connection raw = ward.superuser();
    const pg::Result trail =
        pg::exec(raw.get(), "SELECT \"NewText\", \"Operator\", \"ChangedAt\" FROM \"PatientsHistory\" "
                            "ORDER BY \"HistoryId\"");
    ASSERT_EQ(pg::rows(trail.get()), 2); // the import itself wrote no trail of its own
    EXPECT_EQ(pg::text(trail.get(), 1, 0), QStringLiteral("O'Brien"));
    EXPECT_EQ(pg::text(trail.get(), 1, 1), QStringLiteral("本机医生"));
    EXPECT_EQ(pg::text(trail.get(), 1, 2), QStringLiteral("2024-03-02T09:30:00+08:00"));

    // New records continue after the imported ids, and the trail trigger is on again.
    const qint64 next = server->insertRecord({{column("Bed"), QStringLiteral("4")}});
    // The ward's id sequence must continue after the highest imported id, which is 3.
    EXPECT_GT(next, 3);
    // Three rows: the two imported ones plus one written by the trigger for the new record.
    EXPECT_EQ(pg::rows(pg::exec(raw.get(), "SELECT 1 FROM \"PatientsHistory\"").get()), 3);

    // A second import is refused and changes nothing.
    EXPECT_THROW(wardimport::importFile(raw.get(), m_file), Error);
    // Three imported records plus the one inserted give 4, so the refused second import added
    // nothing.
    EXPECT_EQ(server->recordCount(), 4);
}

TEST_F(WardImportTest, ABedWithTwoOpenRecordsIsRefusedAndTheServerStaysEmpty)
{
    {
        auto file = PatientStore::open(m_file);
        file->insertRecord({{column("Bed"), QStringLiteral("6")}});
        // A second open record for the same bed breaks the ward's rule of one open record per bed.
        file->insertRecord({{column("Bed"), QStringLiteral("6")}});
    }
    WardDatabase ward;
    pg::Connection raw = ward.superuser();
    try {
        wardimport::importFile(raw.get(), m_file);
        ADD_FAILURE() << "import accepted";
    } catch (const Error &error) {
        // The message names the offending bed, so the user can find it in the desktop file.
        EXPECT_TRUE(error.message().contains(QStringLiteral("床号“6”"))) << error.message().toStdString();
    }
    // Zero rows: none of the file's records stay behind after the refusal.
    EXPECT_EQ(pg::text(pg::exec(raw.get(), "SELECT count(*) FROM \"PatientsData\"").get(), 0, 0),
              QStringLiteral("0"));
    // A file that does not exist is refused with an Error too.
    EXPECT_THROW(wardimport::importFile(raw.get(), m_dir.filePath(QStringLiteral("missing.dat"))), Error);
}

TEST_F(WardImportTest, ANulCharacterInAFieldIsRefusedNotCutShort)
{
    {
        auto file = PatientStore::open(m_file);
        file->insertRecord({{column("Bed"), QStringLiteral("3")}});
    }
    {
        // Text with a NUL in it, as another program may have written it into the file.
        sqlite3 *db = storedb::openKeyed(m_file);
        // Casting to TEXT makes SQLite keep the value as text rather than a blob, so the import
        // sees a text field with a NUL inside.
        storedb::exec(db, "UPDATE PatientsData SET Name = CAST(X'E5898D00E5908E' AS TEXT)");
        storedb::closeQuietly(db);
    }
    WardDatabase ward;
    pg::Connection raw = ward.superuser();
    try {
        wardimport::importFile(raw.get(), m_file);
        ADD_FAILURE() << "import accepted";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("“Name”含有空字符（NUL）")))
            << error.message().toStdString();
    }
    // Nothing was written before the refusal.
    EXPECT_EQ(pg::text(pg::exec(raw.get(), "SELECT count(*) FROM \"PatientsData\"").get(), 0, 0),
              QStringLiteral("0"));
}

TEST_F(WardImportTest, TheCourseRecordArrivesWithItsIdsAndSignaturesAndGoesBackIntoABackup)
{
    qint64 id = 0;
    qint64 deleted = 0;
    {
        auto file = PatientStore::open(m_file);
        // The display name becomes the signer; the server's copy of the signature is later checked
        // to start with it.
        file->setDisplayName(QStringLiteral("本机医生"));
        id = file->insertRecord({{column("Bed"), QStringLiteral("6")}});
        course::CourseNote note;
        note.recordId = id;
        note.kind = course::kRounds;
        note.title = QStringLiteral("主治医师首次查房记录");
        note.recordedAt = QDateTime(QDate(2026, 11, 30), QTime(9, 15));
        note.body = QStringLiteral("'); DROP TABLE \"CourseNotes\"; -- {\\rtf1}\t");
        const course::CourseNote first = file->saveNote(note);
        file->signNote(first.id, first.version);
        note.kind = course::kDaily;
        note.title.clear();
        note.body = QStringLiteral("未签名的");
        // Saves one unsigned note to keep, then a second that is deleted at once, so two live
        // notes and one deleted id remain.
        file->saveNote(note);
        const course::CourseNote gone = file->saveNote(note);
        file->deleteNote(gone.id, gone.version);
        deleted = gone.id;
        file->setCondition(id, QStringLiteral("病重"));
        file->setCondition(id, QStringLiteral("病危"));
        // The print mark points at the signed note, so the import must keep note ids for the mark
        // to stay valid.
        file->setPrintMark(id, {first.id, 1, 123.5, true});
    }
    // Reopened after the writes above and kept open as the reference that the server's notes,
    // levels, mark and trail are compared with.
    auto file = PatientStore::open(m_file);

    WardDatabase ward;
    const wardimport::Counts counts = wardimport::importFile(ward.superuser().get(), m_file);
    // Two notes: the deleted one is not counted.
    EXPECT_EQ(counts.notes, 2);
    EXPECT_EQ(counts.conditionChanges, 2);
    EXPECT_EQ(counts.printMarks, 1);
    auto server = ward.openAs(ward.addDoctor(QStringLiteral("钱医生")));
    ASSERT_EQ(server->loadNotes(id).size(), 2u);
    EXPECT_EQ(server->loadNotes(id), file->loadNotes(id));
    EXPECT_TRUE(server->loadNotes(id)[0].signedBy.startsWith(QStringLiteral("本机医生")));
    EXPECT_EQ(server->conditionChanges(id), file->conditionChanges(id));
    EXPECT_EQ(server->printMark(id), file->printMark(id));
    EXPECT_EQ(server->history(id), file->history(id)); // the notes' trail came once, with the records'

    // A new note never takes the id the trail gives a deleted one.
    course::CourseNote later;
    later.recordId = id;
    later.kind = course::kDaily;
    later.recordedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    later.body = QStringLiteral("服务器上写的");
    // The deleted note's id remains in use by its trail, so the server must hand out a higher id.
    EXPECT_GT(server->saveNote(later).id, deleted);

    // The ward's backup is a desktop database with the same course record.
    auto wardStore = WardStore::open(ward.connectionString(), storeColumnList());
    const QString copy = m_dir.filePath(QStringLiteral("ward.dat"));
    // Backs up through the superuser connection string, which has no role name.
    wardStore->backup(copy);
    auto restored = PatientStore::open(copy);
    EXPECT_EQ(restored->loadNotes(id), server->loadNotes(id));
    EXPECT_EQ(restored->conditionChanges(id), server->conditionChanges(id));
    EXPECT_EQ(restored->printMark(id), server->printMark(id));
    // Gives the copy the same display name as the original before writing a note into it.
    restored->setDisplayName(QStringLiteral("本机医生"));
    later.body = QStringLiteral("备份里再写的");
    // Ids in the backup copy continue above the highest note id the server has given out.
    EXPECT_GT(restored->saveNote(later).id, server->loadNotes(id).back().id);
}

} // namespace
