/*
 * Tests RecordSession, the editing layer over a PatientStore, on a fresh encrypted file in each
 * test. The fixture creates the file, inserts rows directly through the store and then opens a
 * session on it. storedValue reopens the file separately, so checks see what was written rather
 * than the session's buffer. The tests follow the states: Browse after opening, Edit on the first
 * change, and Insert on an empty table or an append. Moving, locating, appending and archiving
 * first settle a pending edit, posting it if it changed and cancelling it otherwise.
 */
#include "records/RecordSession.h"
#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"
#include "StoreTestSupport.h"
#include "text/Error.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using State = RecordSession::State;
using storetest::column;
using storetest::record;

class RecordSessionTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so dir must come before path, which reads it. They
    // are destroyed in reverse, so session, which holds store.get(), goes before store.
    QTemporaryDir dir;
    QString path = dir.filePath("Quillcase.dat");
    std::unique_ptr<PatientStore> store;
    std::unique_ptr<RecordSession> session;

    // Each call creates the file anew; with no records given, the session opens on an empty table.
    void open(std::initializer_list<QHash<int, QString>> records = {})
    {
        PatientStore::create(path);
        store = PatientStore::open(path);
        for (const auto &r : records)
            store->insertRecord(r);
        session = std::make_unique<RecordSession>(store.get());
        session->open();
    }
    QString storedValue(const QString &bed, const char *name)
    {
        auto check = PatientStore::open(path);
        const auto id = check->findBed(bed);
        return id ? check->loadRecord(*id).value(column(name)) : QStringLiteral("<none>");
    }
};

TEST_F(RecordSessionTest, OpensOrderedByBedWithFirstRecordCurrent)
{
    // The order is numeric, not textual ("10" after "2"), and the non-numeric bed comes last.
    // Column 0 of the list is the bed.
    open({record({{"Bed", "10"}}), record({{"Bed", "2"}}), record({{"Bed", "甲"}}), record({{"Bed", "1"}})});
    QStringList beds;
    for (int row = 0; row < session->rowCount(); ++row)
        beds << session->listValue(row, 0);
    EXPECT_EQ(beds, (QStringList{"1", "2", "10", "甲"}));
    EXPECT_EQ(session->currentRow(), 0);
    EXPECT_EQ(session->state(), State::Browse);
}

TEST_F(RecordSessionTest, FirstChangeEditsAndPostStoresOnlyChangedColumns)
{
    open({record({{"Bed", "3"}, {"Name", "张三"}, {"age", "40"}})});
    session->userChange(column("Name"), "李四");
    EXPECT_EQ(session->state(), State::Edit);
    // This update stands for another writer changing the file between the session's edit and its
    // post.
    store->updateRecord(*store->findBed("3"), {{column("age"), "41"}}); // written meanwhile elsewhere
    session->post();
    EXPECT_EQ(session->state(), State::Browse);
    EXPECT_EQ(storedValue("3", "Name"), "李四");
    // post writes only the columns the session changed, so the age written meanwhile survives.
    EXPECT_EQ(storedValue("3", "age"), "41"); // an unchanged column is not written back
}

TEST_F(RecordSessionTest, EmptyTableStartsAnInsertAndCancelDropsIt)
{
    open();
    QSignalSpy states(session.get(), &RecordSession::stateChanged);
    // On an empty table, edit starts an insert with one blank row; cancelling removes it and
    // leaves no current row.
    session->edit();
    EXPECT_EQ(session->state(), State::Insert);
    EXPECT_EQ(session->rowCount(), 1);
    session->cancel();
    EXPECT_EQ(session->rowCount(), 0);
    EXPECT_EQ(session->currentRow(), -1);
    session->fill("DoA", "2005-03-07 09:15:30");
    EXPECT_EQ(session->state(), State::Insert);
    session->post();
    EXPECT_EQ(store->recordCount(), 1);
    // The spy sees at least Insert, Browse and Insert again.
    EXPECT_GE(states.count(), 3);
}

TEST_F(RecordSessionTest, FillCountsAsChangeEvenWithTheSameText)
{
    open({record({{"Bed", "1"}, {"home", "山东省澄岚市"}}), record({{"Bed", "2"}})});
    // Filling with the text already stored still counts as a change.
    session->fill("home", "山东省澄岚市");
    EXPECT_TRUE(session->isChanged());
    session->edit();
    // moveTo posts a changed record before moving.
    session->moveTo(1); // a changed record is posted, not cancelled
    EXPECT_EQ(session->state(), State::Browse);
    EXPECT_EQ(session->currentRow(), 1);
    // An edit that changed nothing is cancelled when leaving.
    session->edit();
    EXPECT_FALSE(session->isChanged());
    // This edit changed nothing, so leaving it cancels it and writes nothing.
    session->moveTo(0);
    EXPECT_EQ(session->state(), State::Browse);
}

TEST_F(RecordSessionTest, CancelRestoresStoredValues)
{
    open({record({{"Bed", "1"}, {"Name", "旧"}})});
    session->userChange(column("Name"), "新");
    EXPECT_EQ(session->value("Name"), "新");
    session->cancel();
    EXPECT_EQ(session->value("Name"), "旧");
    EXPECT_EQ(storedValue("1", "Name"), "旧");
}

TEST_F(RecordSessionTest, AppendGoesToTheEndAndIsSortedAfterPost)
{
    open({record({{"Bed", "2"}}), record({{"Bed", "10"}})});
    session->userChange(column("Name"), "先存"); // posted by the append
    // append first posts the pending change on row 0, then adds a blank row at index 2, the end of
    // the list.
    session->append();
    EXPECT_EQ(session->currentRow(), 2);
    EXPECT_EQ(session->state(), State::Insert);
    session->fill("Bed", "5");
    session->post();
    // After the post the list is sorted again, so bed 5 falls between 2 and 10.
    EXPECT_EQ(session->currentRow(), 1); // between 2 and 10
    EXPECT_EQ(session->listValue(1, 0), "5");
    EXPECT_EQ(storedValue("2", "Name"), "先存");
}

TEST_F(RecordSessionTest, LocateBedSettlesFirstAndMatchesExactly)
{
    open({record({{"Bed", "7"}}), record({{"Bed", "17"}})});
    session->userChange(column("Name"), "改");
    // locateBed posts the pending edit even when the search fails. It compares text exactly, so
    // "07" does not find bed 7.
    EXPECT_FALSE(session->locateBed("07"));
    EXPECT_EQ(session->state(), State::Browse);
    EXPECT_EQ(storedValue("7", "Name"), "改");
    EXPECT_TRUE(session->locateBed("17"));
    EXPECT_EQ(session->currentRow(), 1);
}

TEST_F(RecordSessionTest, FailedPostKeepsStateAndEdits)
{
    // The refusing trigger can only be planted through the sqlcipher client with the store's
    // password, so the test is skipped without it.
    if (!storetest::haveTool("sqlcipher"))
        GTEST_SKIP() << "sqlcipher client missing";
    PatientStore::create(path);
    {
        auto setup = PatientStore::open(path);
        setup->insertRecord(record({{"Bed", "1"}}));
    }
    // A trigger stands in for a disk that refuses the write.
    storetest::sqlcipher(path,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON PatientsData BEGIN "
                         "SELECT RAISE(ABORT, 'disk I/O error'); END;",
                         PatientStore::password);
    store = PatientStore::open(path);
    session = std::make_unique<RecordSession>(store.get());
    session->open();
    session->userChange(column("Name"), "未存");
    // The session keeps Edit state and the typed value after the refused write.
    EXPECT_THROW(session->post(), Error);
    EXPECT_EQ(session->state(), State::Edit);
    EXPECT_EQ(session->value("Name"), "未存");
    // moveTo tries to post first and throws too, rather than dropping the unsaved edit.
    EXPECT_THROW(session->moveTo(0), Error); // moving cannot lose it either
    EXPECT_EQ(session->value("Name"), "未存");
}
