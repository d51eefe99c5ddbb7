// The same cases against both stores: the encrypted file and the ward server.
#include "TestServer.h"

#include "store/BedOrder.h"
#include "store/ColumnTable.h"
#include "store/CourseTypes.h"
#include "store/file/PatientStore.h"
#include "text/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Looks up a column index by its UTF-8 name through columns::indexOf, so the cases name columns
// such as Bed or Name and do not rely on where they sit in the table.
int column(const char *name)
{
    return columns::indexOf(QString::fromUtf8(name));
}

// Number of columns in columns::all(), as an int; every record read by loadRecord is compared
// against this size, and it is also the first index past the end, which the bad-request case uses
// as an invalid column.
int columnCount()
{
    return int(columns::all().size());
}

// Makes stores on one data file in a temporary directory: make creates and opens it, other and
// another reopen the same path, so all connections share records, notes and settings. make must
// run first, as the other two open the file it created.
class FileStoreMaker
{
public:
    // Read by SetUp: the file store needs no database cluster, so its cases are never skipped
    // there.
    static constexpr bool needsServer = false;
    // Read by SharedCourseTest::SetUp; true keeps the course cases running for this store.
    static constexpr bool keepsNotes = true;
    std::unique_ptr<PatientStoreInterface> make()
    {
        // The file lives in m_dir, so each test starts from a fresh file and the directory goes
        // away with the maker.
        const QString file = m_dir.filePath(QStringLiteral("Quillcase.dat"));
        PatientStore::create(file);
        auto store = PatientStore::open(file);
        // Gives this connection a display name that differs from the one other sets, so the
        // writer-only checks can tell the two connections apart.
        store->setDisplayName(QStringLiteral("王医生"));
        return store;
    }
    // The same records written by another doctor.
    std::unique_ptr<PatientStoreInterface> other()
    {
        // A second connection to the same file under a second display name; the writer checks and
        // the record-mark case use it to act as someone else.
        auto store = PatientStore::open(m_dir.filePath(QStringLiteral("Quillcase.dat")));
        store->setDisplayName(QStringLiteral("李医生"));
        return store;
    }
    // Another connection to the same records, as the next start makes.
    std::unique_ptr<PatientStoreInterface> another()
    {
        // Sets no display name; the settings case only reads and writes settings through it.
        return PatientStore::open(m_dir.filePath(QStringLiteral("Quillcase.dat")));
    }

private:
    QTemporaryDir m_dir;
};

// Makes stores on a test ward database: each call adds a doctor and opens a store as that doctor,
// all on the ward that make created. make must run before other or another, since both use m_ward.
class ServerStoreMaker
{
public:
    static constexpr bool needsServer = true;
    static constexpr bool keepsNotes = true;
    std::unique_ptr<PatientStoreInterface> make()
    {
        // A new ward per make, so each test starts with no records; assigning m_ward drops any
        // earlier ward.
        m_ward = std::make_unique<servertest::WardDatabase>();
        return m_ward->openAs(m_ward->addDoctor(QStringLiteral("王医生")));
    }
    // Another doctor of the same ward, the one who reads the settings after the first.
    std::unique_ptr<PatientStoreInterface> another()
    {
        // A third doctor name, different from those of make and other, so the settings are read
        // back by a doctor who did not write them.
        return m_ward->openAs(m_ward->addDoctor(QStringLiteral("赵医生")));
    }
    // The same records written by another doctor.
    std::unique_ptr<PatientStoreInterface> other()
    {
        return m_ward->openAs(m_ward->addDoctor(QStringLiteral("李医生")));
    }

private:
    // Owns the ward; every store opened through openAs comes from it.
    std::unique_ptr<servertest::WardDatabase> m_ward;
};

// Typed fixture: each case runs once per maker in Stores, with m_store from make and m_maker kept
// so a case can open further connections to the same records.
template <typename Maker> class SharedStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the server variant can be skipped here; GTEST_SKIP returns from SetUp before make
        // runs, so no store is made.
        if (Maker::needsServer && servertest::clusterConnection().isEmpty())
            GTEST_SKIP()
                << "no test PostgreSQL cluster (ctest starts one; QUILLCASE_TEST_SERVER_FILE is unset)";
        m_store = m_maker.make();
    }

    // Inserts a record holding only Bed and Name and returns its row id; the other columns are
    // left out and read back empty, as the partial-insert case checks. The default name is a null
    // QString.
    qint64 insertBed(const QString &bed, const QString &name = QString())
    {
        return m_store->insertRecord({{column("Bed"), bed}, {column("Name"), name}});
    }

    // Declared before m_store, so members are destroyed in reverse order: the store goes first,
    // then the maker with its file directory or ward.
    Maker m_maker;
    std::unique_ptr<PatientStoreInterface> m_store;
};

using Stores = ::testing::Types<FileStoreMaker, ServerStoreMaker>;
// Names each typed variant by needsServer, so test names end in File or Server instead of an
// index.
class StoreNames
{
public:
    // The index argument is ignored; the name depends only on the maker type.
    template <typename T> static std::string GetName(int) { return T::needsServer ? "Server" : "File"; }
};
// Registers the typed suite over both makers with the names above.
TYPED_TEST_SUITE(SharedStoreTest, Stores, StoreNames);

// Texts a careless store would mangle or run: quotes, SQL, placeholders, escapes, lines, wide characters.
const QStringList awkwardTexts = {
    QStringLiteral("'); DROP TABLE \"PatientsData\"; --"),    QStringLiteral("$1 ?1 :name %s %1"),
    QStringLiteral("O'Brien \"quoted\" \\backslash\\ \\x00"), QStringLiteral("第一行\r\n第二行\n\t缩进"),
    QStringLiteral("𠀀 emoji 😀 and U+E000 \uE000"),           QStringLiteral("   spaces kept   "),
};

// The department and hospital of the printed header are kept with the records: for the desktop
// in its file, for the whole ward on its server.
TYPED_TEST(SharedStoreTest, SettingsAreKeptForTheNextConnection)
{
    // A setting never written reads as an empty QString rather than throwing.
    EXPECT_EQ(this->m_store->setting(QStringLiteral("Department")), QString());
    this->m_store->setSetting(QStringLiteral("Department"), QStringLiteral("心内科"));
    this->m_store->setSetting(QStringLiteral("Hospital"), QStringLiteral("澄岚市人民医院"));
    // Department is written twice; the next connection must see only the later value.
    this->m_store->setSetting(QStringLiteral("Department"), QStringLiteral("消化内科"));
    // For the file this reopens the same file; for the server it is another doctor of the same
    // ward, so settings are shared across doctors.
    const std::unique_ptr<PatientStoreInterface> next = this->m_maker.another();
    EXPECT_EQ(next->setting(QStringLiteral("Department")), QStringLiteral("消化内科"));
    EXPECT_EQ(next->setting(QStringLiteral("Hospital")), QStringLiteral("澄岚市人民医院"));
    // An unknown key also reads as empty.
    EXPECT_EQ(next->setting(QStringLiteral("Unknown")), QString());
    // Clearing Hospital through the second connection must be visible through the first, so the
    // case requires that a setting is read from the shared store on each call.
    next->setSetting(QStringLiteral("Hospital"), QString());
    EXPECT_EQ(this->m_store->setting(QStringLiteral("Hospital")), QString());
}

TYPED_TEST(SharedStoreTest, ListIsOrderedByBedWithTheSameRuleAsTheFile)
{
    // One record per bed (the server keeps one open record per bed); numbers by value,
    // leading zeros, texts by code point, the empty bed, overlong numbers.
    const QStringList beds = {QStringLiteral("10"),
                              QStringLiteral("2"),
                              QStringLiteral("02"),
                              QStringLiteral("002"),
                              QStringLiteral("0"),
                              QStringLiteral("00"),
                              QStringLiteral("加1"),
                              QStringLiteral(" 3"),
                              QStringLiteral("12a"),
                              QString(),
                              QStringLiteral("𠀀"),
                              QStringLiteral("\uE000"),
                              QStringLiteral("99999999999999999999"),
                              QStringLiteral("3"),
                              QStringLiteral("100000000000000000000"),
                              QStringLiteral("B"),
                              QStringLiteral("a")};
    // The expected order is built independently and sorted with storeorder::sortByBed, so loadList
    // is checked against that one rule rather than a hand-written list.
    std::vector<ListRow> expected;
    for (const QString &bed : beds) {
        ListRow row;
        // The name carries the bed text, so each expected row differs from every other in its
        // values as well as its id.
        row.rowId = this->insertBed(bed, QStringLiteral("病人") + bed);
        // One slot per list column: column 0 is the bed, Name goes at its list index, and every
        // other list column stays empty because insertBed sets nothing else.
        QStringList values(int(columns::listColumns().size()), QString());
        values[0] = bed;
        values[columns::listColumns().indexOf(QStringLiteral("Name"))] = QStringLiteral("病人") + bed;
        row.setValues(values);
        expected.push_back(row);
    }
    storeorder::sortByBed(expected);

    const std::vector<ListRow> list = this->m_store->loadList();
    // ASSERT stops the case before indexing if the list length differs.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // On failure the message shows the place and the bed expected there.
        EXPECT_EQ(list[i].rowId, expected[i].rowId)
            << "place " << i << " bed " << expected[i].value(0).toStdString();
        EXPECT_EQ(list[i].values(), expected[i].values()) << "place " << i;
    }
    // All seventeen records are counted, including the empty bed and the overlong numbers.
    EXPECT_EQ(this->m_store->recordCount(), int(beds.size()));
}

// Archived records are left out of the list read at start, marked in the whole list, and found
// by the search box's rows; each part is in the same bed order as the whole list.
TYPED_TEST(SharedStoreTest, TheOpenListLeavesArchivedRecordsOutAndTheWholeListMarksThem)
{
    PatientStoreInterface &store = *this->m_store;
    std::vector<qint64> ids;
    // Beds are inserted out of order; ids keeps insert order, so ids[0] is bed 10 and ids[3] is
    // bed 7.
    for (const QString &bed : {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("加1"),
                               QStringLiteral("7"), QStringLiteral("1")})
        ids.push_back(this->insertBed(bed, QStringLiteral("病人") + bed));
    EXPECT_FALSE(store.hasArchived());
    // With nothing archived the open list and the whole list are equal row for row.
    EXPECT_EQ(store.loadOpenList(), store.loadList()); // nothing archived: the open list is the list

    store.setArchived(ids[0], true); // bed 10
    store.setArchived(ids[3], true); // bed 7
    EXPECT_TRUE(store.hasArchived());
    QStringList open;
    for (const ListRow &row : store.loadOpenList()) {
        EXPECT_FALSE(row.archived);
        // The expected strings show that value(2) holds the name in a list row.
        open << row.value(0) + u':' + row.value(2);
    }
    // Beds 10 and 7 are gone; the rest keep bed order, with the numbers by value before the text
    // bed.
    EXPECT_EQ(open, QStringList({"1:病人1", "2:病人2", "加1:病人加1"}));

    QStringList whole;
    for (const ListRow &row : store.loadList())
        whole << row.value(0) + (row.archived ? QStringLiteral("档") : QString());
    // The whole list keeps the archived beds in their places, 7 and 10 between 2 and the text bed.
    EXPECT_EQ(whole, QStringList({"1", "2", "7档", "10档", "加1"}));

    QStringList searched;
    for (const ListRow &row : store.loadSearchRows()) {
        // A search row carries exactly three values; ASSERT stops before value(2) is read from a
        // shorter row.
        ASSERT_EQ(row.size(), 3);
        searched << row.value(0) + u'|' + row.value(2) + (row.archived ? QStringLiteral("档") : QString());
    }
    // The search rows are sorted here, so only their content is compared. QStringList::sort
    // compares code units, so "10|…" comes before "1|…" because '0' is below '|'.
    searched.sort();
    EXPECT_EQ(searched, QStringList({"10|病人10档", "1|病人1", "2|病人2", "7|病人7档", "加1|病人加1"}));
}

TYPED_TEST(SharedStoreTest, EveryColumnRoundTripsThroughInsertAndUpdate)
{
    // first and second hold a value for every column, mixing its name with an awkward text; second
    // starts one text later, so every column changes between insert and update.
    QHash<int, QString> first, second;
    for (int c = 0; c < columnCount(); ++c) {
        const QString name = QString::fromUtf8(columns::all()[size_t(c)].name);
        // c modulo the six texts cycles through them; column 7, for example, gets awkwardTexts[1]
        // after its name and a full-width colon.
        first.insert(c, name + QStringLiteral("：") + awkwardTexts[c % awkwardTexts.size()]);
        second.insert(c, awkwardTexts[(c + 1) % awkwardTexts.size()] + name);
    }
    // Bed gets SQL-like text on insert and a plain number on update, so the bed value itself goes
    // through both paths.
    first[column("Bed")] = QStringLiteral("'); DELETE FROM PatientsData; --");
    second[column("Bed")] = QStringLiteral("8");

    const qint64 id = this->m_store->insertRecord(first);
    QStringList expected;
    // QHash::value would give an empty string for a missing column, but every column is present in
    // first.
    for (int c = 0; c < columnCount(); ++c)
        expected << first.value(c);
    EXPECT_EQ(this->m_store->loadRecord(id), expected);

    // An update naming every column replaces the whole record.
    this->m_store->updateRecord(id, second);
    expected.clear();
    for (int c = 0; c < columnCount(); ++c)
        expected << second.value(c);
    EXPECT_EQ(this->m_store->loadRecord(id), expected);

    // A later post of a few columns, one of them emptied, leaves the others alone.
    this->m_store->updateRecord(id, {{column("Name"), QStringLiteral("张三")}, {column("fuzhu"), QString()}});
    // Only the two posted columns change: Name takes the new value and fuzhu, posted as empty,
    // must read back empty instead of keeping its old text.
    expected[column("Name")] = QStringLiteral("张三");
    expected[column("fuzhu")] = QString();
    const QStringList stored = this->m_store->loadRecord(id);
    EXPECT_EQ(stored, expected);
    // Neither update adds a record.
    EXPECT_EQ(this->m_store->recordCount(), 1);
}

TYPED_TEST(SharedStoreTest, PartialAndEmptyInsertsReadEveryOtherColumnAsEmpty)
{
    // age is passed explicitly empty, which must read back the same as a column left out.
    const qint64 some =
        this->m_store->insertRecord({{column("Bed"), QStringLiteral("5")}, {column("age"), QString()}});
    // An insert with no columns still creates a record with its own id.
    const qint64 none = this->m_store->insertRecord({});
    EXPECT_NE(some, none);
    for (const qint64 id : {some, none}) {
        const QStringList values = this->m_store->loadRecord(id);
        // Even the empty insert reads back one value per column.
        ASSERT_EQ(values.size(), columnCount());
        for (int c = 0; c < columnCount(); ++c)
            if (!(id == some && c == column("Bed")))
                EXPECT_TRUE(values[c].isEmpty()) << columns::all()[size_t(c)].name;
    }
    EXPECT_EQ(this->m_store->loadRecord(some)[column("Bed")], QStringLiteral("5"));
}

TYPED_TEST(SharedStoreTest, FindBedMatchesTheTextExactly)
{
    // "17" is inserted as well, so a match on a part of the text would find two beds.
    const qint64 seven = this->insertBed(QStringLiteral("7"));
    const qint64 plus = this->insertBed(QStringLiteral("加1"));
    const qint64 sql = this->insertBed(QStringLiteral("' OR '1'='1"));
    this->insertBed(QStringLiteral("17"));
    EXPECT_EQ(this->m_store->findBed(QStringLiteral("7")), seven);
    EXPECT_EQ(this->m_store->findBed(QStringLiteral("加1")), plus);
    EXPECT_EQ(this->m_store->findBed(QStringLiteral("' OR '1'='1")), sql);
    // Each miss differs from a stored bed only slightly: a leading zero, a space before or after,
    // "1" against "17", the empty text that no record has, and the SQL text with a tail.
    for (const char *miss : {"07", " 7", "7 ", "1", "", "' OR '1'='1' --"})
        EXPECT_EQ(this->m_store->findBed(QString::fromUtf8(miss)), std::nullopt) << miss;
}

TYPED_TEST(SharedStoreTest, BadRequestsAreErrorsAndLeaveTheRecordAlone)
{
    const qint64 id = this->insertBed(QStringLiteral("3"), QStringLiteral("李四"));
    // A successful read first, so the later failures cannot come from an unreadable record.
    this->m_store->loadRecord(id);
    // Only one record exists, so id + 1000 names none.
    EXPECT_THROW(this->m_store->loadRecord(id + 1000), Error);
    EXPECT_THROW(this->m_store->updateRecord(id + 1000, {{column("Name"), QStringLiteral("x")}}), Error);
    // columnCount() is one past the last valid index; the whole update must fail, and its valid
    // Name part must not be kept, as checked below.
    EXPECT_THROW(this->m_store->updateRecord(
                     id, {{column("Name"), QStringLiteral("x")}, {columnCount(), QStringLiteral("y")}}),
                 Error);
    // A negative column index makes the insert fail without adding a record, which recordCount
    // below confirms.
    EXPECT_THROW(this->m_store->insertRecord({{-1, QStringLiteral("y")}}), Error);
    EXPECT_EQ(this->m_store->loadRecord(id)[column("Name")], QStringLiteral("李四"));
    EXPECT_EQ(this->m_store->recordCount(), 1);
    // After close every call throws Error instead of reading.
    this->m_store->close();
    EXPECT_THROW(this->m_store->loadList(), Error);
    EXPECT_THROW(this->m_store->loadRecord(id), Error);
}

// The course record: notes, signatures, condition levels and print marks.
template <typename Maker> class SharedCourseTest : public SharedStoreTest<Maker>
{
protected:
    void SetUp() override
    {
        // keepsNotes is checked before the base SetUp, so a store without notes is skipped before
        // any store is made.
        if (!Maker::keepsNotes)
            GTEST_SKIP() << "this store keeps no course record";
        SharedStoreTest<Maker>::SetUp();
        // Every course case works on this one record, bed 7, which draft attaches notes to.
        m_record = this->insertBed(QStringLiteral("7"), QStringLiteral("赵六"));
    }

    // A daily note for m_record at a fixed day and 9:30 unless the caller gives a time.
    course::CourseNote draft(const QString &body,
                             const QDateTime &at = QDateTime(QDate(2026, 12, 1), QTime(9, 30)))
    {
        course::CourseNote note;
        note.recordId = m_record;
        note.kind = course::kDaily;
        note.recordedAt = at;
        note.body = body;
        return note;
    }

    // The trail rows of one note's field, oldest first.
    std::vector<TrailEntry> trailOf(qint64 noteId, const char *field)
    {
        std::vector<TrailEntry> rows;
        // Keeps only the rows whose column name is the one noteTrailColumn builds from this note's
        // id and field.
        for (const TrailEntry &entry : this->m_store->history(m_record))
            if (entry.columnName == course::noteTrailColumn(noteId, QString::fromLatin1(field)))
                rows.insert(rows.begin(), entry);
        return rows;
    }

    // Zero until SetUp inserts the record.
    qint64 m_record = 0;
};
TYPED_TEST_SUITE(SharedCourseTest, Stores, StoreNames);

// What a refused call throws: its message, or empty when it did not throw.
template <typename Call> QString refusal(Call call)
{
    // Only Error is caught; any other exception leaves the helper and fails the case.
    try {
        call();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

TYPED_TEST(SharedCourseTest, NotesKeepTheirTextInTimeOrderWrittenByTheOperator)
{
    PatientStoreInterface &store = *this->m_store;
    const QDate day(2026, 12, 1);
    // Stored out of order; the caller's writer and signature are not taken; seconds are dropped.
    course::CourseNote late = this->draft(awkwardTexts[0], QDateTime(day, QTime(18, 5, 42)));
    // Writer and signature set by the caller must not be taken: the stored note names the operator
    // and is unsigned.
    late.writer = QStringLiteral("冒名者");
    late.signedBy = QStringLiteral("冒名者");
    late.signedAt = QDateTime(day, QTime(18, 6));
    late.kind = course::kRounds;
    late.title = QStringLiteral("主治医师首次查房记录");
    const course::CourseNote storedLate = store.saveNote(late);
    std::vector<course::CourseNote> stored = {storedLate};
    // Five more notes at 8:01 to 8:05, each body with RTF-like text and control characters added
    // to an awkward text.
    for (int i = 1; i < awkwardTexts.size(); ++i)
        stored.push_back(store.saveNote(this->draft(
            awkwardTexts[i] + QStringLiteral("{\\rtf1 \\par}\x01\x1f"), QDateTime(day, QTime(8, i)))));
    EXPECT_NE(storedLate.id, 0);
    EXPECT_EQ(storedLate.writer, store.operatorName());
    EXPECT_FALSE(storedLate.isSigned());
    EXPECT_EQ(storedLate.recordedAt, QDateTime(day, QTime(18, 5)));
    EXPECT_EQ(storedLate.title, QStringLiteral("主治医师首次查房记录"));
    // A first save gives version 1.
    EXPECT_EQ(storedLate.version, 1);

    const std::vector<course::CourseNote> notes = store.loadNotes(this->m_record);
    ASSERT_EQ(notes.size(), stored.size());
    // loadNotes is in time order: the 8:0i notes come first in the order saved, and the late note,
    // saved first, comes last.
    for (size_t i = 0; i + 1 < notes.size(); ++i)
        EXPECT_EQ(notes[i], stored[i + 1]) << i;
    EXPECT_EQ(notes.back(), storedLate);
    // Notes of a record that does not exist read as an empty list, while saving one there throws.
    EXPECT_TRUE(store.loadNotes(this->m_record + 1000).empty());
    // Each new note is in the trail under its own name.
    ASSERT_EQ(this->trailOf(storedLate.id, "Body").size(), 1u);
    EXPECT_EQ(this->trailOf(storedLate.id, "Body")[0].newText, awkwardTexts[0]);
    EXPECT_EQ(this->trailOf(storedLate.id, "Body")[0].operatorName, store.operatorName());
}

TYPED_TEST(SharedCourseTest, BadNotesAreRefusedAndNothingIsStored)
{
    PatientStoreInterface &store = *this->m_store;
    course::CourseNote noKind = this->draft(QStringLiteral("x"));
    noKind.kind = QStringLiteral("随便写写");
    course::CourseNote noTime = this->draft(QStringLiteral("x"));
    noTime.recordedAt = QDateTime();
    course::CourseNote noRecord = this->draft(QStringLiteral("x"));
    noRecord.recordId = this->m_record + 1000;
    // Each of the three bad notes throws; the kind is printed to tell them apart on failure.
    for (const course::CourseNote &bad : {noKind, noTime, noRecord})
        EXPECT_THROW(store.saveNote(bad), Error) << bad.kind.toStdString();
    // None of the refused notes was stored.
    EXPECT_TRUE(store.loadNotes(this->m_record).empty());
    // No note was saved in this case, so id 4242 names none.
    EXPECT_THROW(store.signNote(4242, 1), Error);
    EXPECT_THROW(store.deleteNote(4242, 1), Error);
}

TYPED_TEST(SharedCourseTest, AStaleSaveIsRefusedAndTheNewerTextStays)
{
    PatientStoreInterface &store = *this->m_store;
    course::CourseNote first = store.saveNote(this->draft(QStringLiteral("第一稿")));
    course::CourseNote edited = first;
    edited.body = QStringLiteral("第二稿");
    // Saving the edited copy, still at version 1, raises the version to 2.
    const course::CourseNote second = store.saveNote(edited);
    EXPECT_EQ(second.version, first.version + 1);
    // Saving again what is stored writes nothing.
    EXPECT_EQ(store.saveNote(second), second);

    // first still holds version 1, now stale, so its save is refused even from the same
    // connection.
    first.body = QStringLiteral("旧窗口里的修改");
    const QString message = refusal([&] { store.saveNote(first); });
    // The refusal begins by naming the operator who saved the newer version, here the same
    // operator.
    EXPECT_TRUE(message.startsWith(QStringLiteral("该病程记录已被") + store.operatorName()))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("修改并保存，本次修改未保存。"))) << message.toStdString();
    // Signing or deleting with the stale version is refused as well.
    EXPECT_FALSE(refusal([&] { store.signNote(first.id, first.version); }).isEmpty());
    EXPECT_FALSE(refusal([&] { store.deleteNote(first.id, first.version); }).isEmpty());
    ASSERT_EQ(store.loadNotes(this->m_record).size(), 1u);
    EXPECT_EQ(store.loadNotes(this->m_record)[0], second);
}

TYPED_TEST(SharedCourseTest, SigningStampsTheOperatorAndTheStoresTimeAndChangesAfterwardsShow)
{
    PatientStoreInterface &store = *this->m_store;
    // A body of spaces and a line break may be saved but counts as empty when signing.
    const course::CourseNote empty = store.saveNote(this->draft(QStringLiteral("  \n ")));
    EXPECT_EQ(refusal([&] { store.signNote(empty.id, empty.version); }),
              QStringLiteral("病程记录内容为空，不能签名。"));

    const course::CourseNote note = store.saveNote(this->draft(QStringLiteral("患者一般情况可。")));
    // A ten-second window around signNote, since the signing time comes from the store's clock,
    // not the caller.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const course::CourseNote signedNote = store.signNote(note.id, note.version);
    const QDateTime after = QDateTime::currentDateTime().addSecs(5);
    EXPECT_EQ(signedNote.signedBy, store.operatorName());
    EXPECT_TRUE(signedNote.signedAt >= before && signedNote.signedAt <= after)
        << signedNote.signedAt.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(signedNote.changedAfterSigning);
    // Signing raises the version, like a save.
    EXPECT_EQ(signedNote.version, note.version + 1);
    // Signing again is refused and names the signer.
    EXPECT_EQ(refusal([&] { store.signNote(signedNote.id, signedNote.version); }),
              QStringLiteral("这份病程记录已由%1签名。").arg(store.operatorName()));
    EXPECT_EQ(refusal([&] { store.deleteNote(signedNote.id, signedNote.version); }),
              QStringLiteral("已签名的病程记录不能删除。"));

    // The writer may still correct it; the note then shows the change, and may be signed again.
    course::CourseNote corrected = signedNote;
    corrected.body = QStringLiteral("患者一般情况可，体温正常。");
    // The writer may save a signed note: the signature stays and changedAfterSigning is set.
    corrected = store.saveNote(corrected);
    EXPECT_TRUE(corrected.changedAfterSigning);
    EXPECT_EQ(corrected.signedBy, store.operatorName());
    // Two Body rows, creation and correction; the later one holds the text before the correction.
    ASSERT_EQ(this->trailOf(note.id, "Body").size(), 2u);
    EXPECT_EQ(this->trailOf(note.id, "Body")[1].oldText, QStringLiteral("患者一般情况可。"));
    EXPECT_EQ(this->trailOf(note.id, "SignedBy").size(), 1u);
    // Signing again clears changedAfterSigning and adds a second SignedBy row.
    const course::CourseNote again = store.signNote(corrected.id, corrected.version);
    EXPECT_FALSE(again.changedAfterSigning);
    EXPECT_EQ(this->trailOf(note.id, "SignedBy").size(), 2u);
    EXPECT_EQ(store.loadNotes(this->m_record).back(), again);
}

TYPED_TEST(SharedCourseTest, OnlyTheWriterChangesSignsOrDeletesAndAnArchivedRecordIsReadOnly)
{
    PatientStoreInterface &store = *this->m_store;
    const course::CourseNote mine = store.saveNote(this->draft(QStringLiteral("王医生写的")));
    // A second connection under a different operator name.
    std::unique_ptr<PatientStoreInterface> other = this->m_maker.other();
    course::CourseNote theirs = mine;
    theirs.body = QStringLiteral("李医生改的");
    // The refusal names the first operator as writer; the three messages differ only in the final
    // verb for change, sign or delete.
    const QString notWriter =
        QStringLiteral("这份病程记录由%1书写，只有书写者本人可以").arg(store.operatorName());
    EXPECT_EQ(refusal([&] { other->saveNote(theirs); }), notWriter + QStringLiteral("修改。"));
    EXPECT_EQ(refusal([&] { other->signNote(mine.id, mine.version); }), notWriter + QStringLiteral("签名。"));
    EXPECT_EQ(refusal([&] { other->deleteNote(mine.id, mine.version); }),
              notWriter + QStringLiteral("删除。"));
    // Both connections read the same notes, and the refused calls changed nothing.
    EXPECT_EQ(other->loadNotes(this->m_record), store.loadNotes(this->m_record));
    EXPECT_EQ(store.loadNotes(this->m_record)[0].body, QStringLiteral("王医生写的"));

    // Deleting an unsigned note of one's own leaves its text in the trail.
    store.deleteNote(mine.id, mine.version);
    EXPECT_TRUE(store.loadNotes(this->m_record).empty());
    // Two Body rows, creation and deletion; the deletion row's old text is the body and its new
    // text is empty.
    ASSERT_EQ(this->trailOf(mine.id, "Body").size(), 2u);
    EXPECT_EQ(this->trailOf(mine.id, "Body")[1].oldText, QStringLiteral("王医生写的"));
    EXPECT_EQ(this->trailOf(mine.id, "Body")[1].newText, QString());

    // A note saved before archiving, which must survive unchanged.
    const course::CourseNote kept = store.saveNote(this->draft(QStringLiteral("归档前写的")));
    store.setArchived(this->m_record, true);
    const QString archived = QStringLiteral("病历已归档，不能修改。");
    course::CourseNote change = kept;
    change.body = QStringLiteral("归档后改的");
    // Every write on the archived record is refused with the same message: changing, adding,
    // signing and deleting notes, and setting the condition level.
    EXPECT_EQ(refusal([&] { store.saveNote(change); }), archived);
    EXPECT_EQ(refusal([&] { store.saveNote(this->draft(QStringLiteral("归档后新写的"))); }), archived);
    EXPECT_EQ(refusal([&] { store.signNote(kept.id, kept.version); }), archived);
    EXPECT_EQ(refusal([&] { store.deleteNote(kept.id, kept.version); }), archived);
    EXPECT_EQ(refusal([&] { store.setCondition(this->m_record, QStringLiteral("病危")); }), archived);
    ASSERT_EQ(store.loadNotes(this->m_record).size(), 1u);
    EXPECT_EQ(store.loadNotes(this->m_record)[0], kept);
}

TYPED_TEST(SharedCourseTest, ConditionChangesAreKeptWithTimeAndOperator)
{
    PatientStoreInterface &store = *this->m_store;
    // A new record has no condition changes.
    EXPECT_TRUE(store.conditionChanges(this->m_record).empty());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    // The second 病重 repeats the level in force and is not recorded, so four calls give three
    // changes.
    for (const char *level : {"病重", "病重", "病危", "一般"})
        store.setCondition(this->m_record, QString::fromUtf8(level));
    // An unknown level and an unknown record both throw and record nothing.
    EXPECT_THROW(store.setCondition(this->m_record, QStringLiteral("很好")), Error);
    EXPECT_THROW(store.setCondition(this->m_record + 1000, QStringLiteral("病重")), Error);

    const std::vector<course::ConditionChange> changes = store.conditionChanges(this->m_record);
    ASSERT_EQ(changes.size(), 3u); // setting the level in force again is no change
    const QStringList levels = {QStringLiteral("病重"), QStringLiteral("病危"), QStringLiteral("一般")};
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].level, levels[int(i)]);
        EXPECT_EQ(changes[i].recordId, this->m_record);
        EXPECT_EQ(changes[i].operatorName, store.operatorName());
        // Each change carries the store's time, within five seconds of the calls.
        EXPECT_TRUE(changes[i].at >= before && changes[i].at <= QDateTime::currentDateTime().addSecs(5));
    }
    int trailRows = 0;
    // One condition trail row per recorded change, three in all.
    for (const TrailEntry &entry : store.history(this->m_record))
        trailRows += entry.columnName == course::conditionTrailColumn();
    EXPECT_EQ(trailRows, 3);
}

TYPED_TEST(SharedCourseTest, ThePrintMarkIsKeptPerRecordAndCanBeForgotten)
{
    PatientStoreInterface &store = *this->m_store;
    // A second record, to show that a mark belongs to one record only.
    const qint64 otherRecord = this->insertBed(QStringLiteral("8"));
    // A record with no mark reads back with valid false.
    EXPECT_FALSE(store.printMark(this->m_record).valid);
    const course::PrintMark mark{12, 3, 187.25, true};
    store.setPrintMark(this->m_record, mark);
    EXPECT_EQ(store.printMark(this->m_record), mark);
    EXPECT_FALSE(store.printMark(otherRecord).valid);
    const course::PrintMark later{15, 4, 20.5, true};
    // A later mark replaces the earlier one.
    store.setPrintMark(this->m_record, later);
    EXPECT_EQ(store.printMark(this->m_record), later);
    // Setting a default-constructed mark forgets it; it then reads back as not valid.
    store.setPrintMark(this->m_record, {});
    EXPECT_FALSE(store.printMark(this->m_record).valid);
    // A mark for a record that does not exist throws.
    EXPECT_THROW(store.setPrintMark(this->m_record + 1000, mark), Error);
}

} // namespace

// The record-quality checks keep what they read of a record while its mark stays: the mark moves
// with every change of the record, its notes, its condition level and its archive mark, and stays
// while the record is only read, whichever desktop made the change.
TYPED_TEST(SharedCourseTest, TheRecordMarkMovesWithEveryChangeAndOnlyThen)
{
    PatientStoreInterface &store = *this->m_store;
    const qint64 record = this->m_record;
    // A neighbour record, so a change to another record can be shown to leave this mark alone.
    const qint64 neighbour = this->insertBed(QStringLiteral("8"), QStringLiteral("钱七"));
    QString mark = store.recordMark(record);
    ASSERT_FALSE(mark.isEmpty());
    // moved checks that the mark differs from the last one seen and then keeps the new value as
    // the baseline, so each later step must move it again.
    const auto moved = [&](const char *what) {
        const QString now = store.recordMark(record);
        EXPECT_NE(now, mark) << what;
        mark = now;
    };
    // Reading the record and its notes, and reading and changing the neighbour, must all leave the
    // mark unchanged.
    store.loadRecord(record);
    store.loadNotes(record);
    store.loadRecord(neighbour);
    store.updateRecord(neighbour, {{column("Name"), QStringLiteral("钱八")}});
    EXPECT_EQ(store.recordMark(record), mark) << "reading, or another record's change";

    // The record is read again before its change, so only the update itself can move the mark.
    store.loadRecord(record);
    store.updateRecord(record, {{column("Name"), QStringLiteral("赵七")}});
    moved("a value");
    const course::CourseNote note = store.saveNote(this->draft(QStringLiteral("病情平稳。")));
    moved("a new note");
    store.signNote(note.id, note.version);
    moved("a signature");
    store.setCondition(record, QStringLiteral("病重"));
    moved("a condition level");
    // A change through another connection must move the mark that this connection reads.
    const std::unique_ptr<PatientStoreInterface> other = this->m_maker.other();
    other->loadRecord(record);
    other->updateRecord(record, {{column("PriDiagnosis"), QStringLiteral("肺炎")}});
    moved("another desktop's change");
    // Archiving is the last change and moves the mark as well.
    store.setArchived(record, true);
    moved("the archive mark");
}
