// What the record-quality checks read of the encrypted file besides the records: the open records'
// ids, whatever the ids are, and the marks that tell a reader what it may keep.
#define SQLITE_HAS_CODEC 1
#include "StoreTestSupport.h"

#include "store/CourseTypes.h"
#include "store/file/PatientStore.h"
#include "store/file/SqlCipher.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace storetest;

namespace {

// Both ends of qint64, so that the cases reach the smallest and largest row ids SQLite accepts.
constexpr qint64 lowest = std::numeric_limits<qint64>::min();
constexpr qint64 highest = std::numeric_limits<qint64>::max();

// Each test gets a temporary folder that is removed with it; database() names the store file
// inside it.
class QualityMarksTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString database() const { return m_dir.filePath(QStringLiteral("Quillcase.dat")); }
};

// Records with the given row ids and archive marks for the given ids (an id without a record
// among them), written by a connection of their own.
void writeRecords(const QString &path, const std::vector<qint64> &records,
                  const std::vector<qint64> &archived)
{
    // A separate connection, so a PatientStore already open on the file has to notice changes it
    // did not make itself.
    sqlite3 *db = storedb::openKeyed(path);
    // The rowid is given explicitly so each case controls its ids; the bed holds the id as text.
    storedb::Statement record(db, "INSERT INTO PatientsData (rowid, Bed) VALUES (?1, ?2)");
    for (qint64 id : records) {
        // Resetting before binding lets one prepared statement run once per id.
        record.reset();
        record.bindInt64(1, id);
        record.bindText(2, QString::number(id));
        record.next();
    }
    // Marks are inserted without looking for a record with that id, which is how a case gets a
    // mark such as 42 with no record.
    storedb::Statement mark(db, "INSERT INTO PatientsArchive (RecordId, ArchivedAt, Operator) VALUES "
                                "(?1, '2026-12-01T08:00:00+08:00', '王建国')");
    for (qint64 id : archived) {
        mark.reset();
        mark.bindInt64(1, id);
        mark.next();
    }
    storedb::closeQuietly(db);
}

TEST_F(QualityMarksTest, openRecordIdsWhateverTheIds)
{
    struct Case
    {
        const char *what;
        std::vector<qint64> records, archived, open;
    };
    // Each case lists the records written, the ids marked archived and the ids expected open, that
    // is, records minus archived, sorted ascending. In the extreme case, lowest, -1, 1 and highest
    // minus lowest, 42 and highest leaves -1 and 1, and the mark for 42 changes nothing.
    const std::vector<Case> cases = {
        {"nothing archived", {1, 2, 3}, {}, {1, 2, 3}},
        {"runs of archived records", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {2, 3, 4, 7, 10}, {1, 5, 6, 8, 9}},
        {"ids negative and far apart",
         {-7, 0, 5, 1000000000000, highest},
         {0, 1000000000000},
         {-7, 5, highest}},
        {"the extreme ids archived, a mark without its record",
         {lowest, -1, 1, highest},
         {lowest, 42, highest},
         {-1, 1}},
        {"everything archived", {3, 9}, {3, 9}, {}},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        // A fresh folder per case, so no records of the previous case remain.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillcase.dat"));
        PatientStore::create(path);
        writeRecords(path, one.records, one.archived);
        auto store = PatientStore::open(path);
        std::vector<qint64> open = store->openRecordIds();
        // The result is sorted before comparing, so the order openRecordIds returns does not
        // matter.
        std::sort(open.begin(), open.end());
        EXPECT_EQ(open, one.open);
    }
}

// Every change of a record moves its record mark (and no other record's) and the store's change
// mark; reading moves neither.
TEST_F(QualityMarksTest, everyChangeMovesTheMarks)
{
    PatientStore::create(database());
    auto store = PatientStore::open(database());
    store->setDisplayName(QStringLiteral("王建国"));
    const qint64 id = store->insertRecord(record({{"Bed", "1"}, {"Name", "张三"}}));
    const qint64 other = store->insertRecord(record({{"Bed", "2"}, {"Name", "李四"}}));
    course::CourseNote note;
    note.recordId = id;
    note.kind = course::kDaily;
    note.recordedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    note.body = QStringLiteral("病情平稳。");
    // Copied before note is first saved, so saving the copy writes a second note for the same
    // record.
    course::CourseNote unsignedNote = note;

    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool changes;
    };
    // The steps depend on their order. The note is saved before it is changed, then signed with
    // the id and version the last save returned. The second note is deleted with its own saved
    // version.
    const std::vector<Step> steps = {
        {"reading",
         [&] {
             (void)store->loadList();
             (void)store->peekRecord(id);
             (void)store->loadNotes(id);
             (void)store->openRecordIds();
         },
         false},
        {"a value stored",
         [&] {
             store->updateRecord(id, record({{"Name", "张三丰"}}));
         },
         true},
        {"a note written", [&] { note = store->saveNote(note); }, true},
        {"the note changed",
         [&] {
             note.body = QStringLiteral("病情好转。");
             note = store->saveNote(note);
         },
         true},
        {"the note signed", [&] { note = store->signNote(note.id, note.version); }, true},
        {"another note written", [&] { unsignedNote = store->saveNote(unsignedNote); }, true},
        {"that note deleted", [&] { store->deleteNote(unsignedNote.id, unsignedNote.version); }, true},
        {"the condition level set", [&] { store->setCondition(id, QStringLiteral("病重")); }, true},
        {"archived", [&] { store->setArchived(id, true); }, true},
        {"unarchived", [&] { store->setArchived(id, false); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The marks are read just before each step, so each step is judged on its own change.
        const QString recordBefore = store->recordMark(id), otherBefore = store->recordMark(other),
                      changeBefore = store->changeMark();
        step.act();
        EXPECT_EQ(store->recordMark(id) != recordBefore, step.changes);
        EXPECT_EQ(store->changeMark() != changeBefore, step.changes);
        // A change to record id must never move the other record's mark.
        EXPECT_EQ(store->recordMark(other), otherBefore);
    }

    // A record added by another connection moves the change mark too.
    const QString before = store->changeMark();
    // A second connection adds record 100 while the store stays open.
    writeRecords(database(), {100}, {});
    EXPECT_NE(store->changeMark(), before);
    const std::vector<qint64> open = store->openRecordIds();
    // The record added from outside is open, since it has no archive mark.
    EXPECT_NE(std::find(open.begin(), open.end(), 100), open.end());
}

} // namespace
