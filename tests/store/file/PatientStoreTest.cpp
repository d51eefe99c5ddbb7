/*
 * Tests PatientStore, the encrypted file store of patient records, together with ListRow and the
 * bed order in storeorder. Opening must refuse any file that is not the store's database without
 * writing anything, and creating must make an owner-only keyed file and never overwrite one.
 * Records, the open-record list and the bed order must come back exactly as written, including odd
 * text and values longer than any integer type. Several tests build files with the external
 * sqlcipher client and are skipped when it is not installed.
 */
#include "StoreTestSupport.h"

#include "store/BedOrder.h"
#include "text/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

using namespace storetest;

namespace {

// The store's built-in password as a QString, passed to the sqlcipher client so that its files
// open with PatientStore::open's default.
const QString key = QString::fromLatin1(PatientStore::password);

class PatientStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // Creating over an existing file is an error, so this runs once per test.
    std::unique_ptr<PatientStore> freshStore()
    {
        const QString file = path("Quillcase.dat");
        PatientStore::create(file);
        return PatientStore::open(file);
    }
};

// Every column name with its type, for building tables with the sqlcipher client.
QString columnDefinitions(const QStringList &skip = {})
{
    QStringList definitions;
    for (const Column &c : columns::all()) {
        // Skipped names must match exactly. Leaving columns out makes a table the store has to
        // refuse.
        if (!skip.contains(QString::fromUtf8(c.name)))
            definitions << QStringLiteral("\"%1\" TEXT").arg(QString::fromUtf8(c.name));
    }
    return definitions.join(QStringLiteral(", "));
}

} // namespace

TEST_F(PatientStoreTest, OpenRefusesWhatIsNotItsDatabaseAndChangesNothing)
{
    if (!haveTool("sqlcipher"))
        GTEST_SKIP() << "sqlcipher client not installed";
    writeBytes(path("empty.dat"), {});
    // A 4096-byte run of one value followed by text makes a file that is not a database.
    writeBytes(path("garbage.dat"), QByteArray(4096, '\x5a') + "not a database at all");
    // A folder whose name looks like a database file.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.dat"));
    // plain.dat gets no passphrase from the test, and open must report it as not encrypted.
    sqlcipher(path("plain.dat"), QStringLiteral("CREATE TABLE PatientsData (%1);").arg(columnDefinitions()),
              {});
    sqlcipher(path("otherkey.dat"),
              QStringLiteral("CREATE TABLE PatientsData (%1);").arg(columnDefinitions()),
              QStringLiteral("OtherPassword"));
    sqlcipher(path("notable.dat"), QStringLiteral("CREATE TABLE Something (a TEXT);"), key);
    sqlcipher(path("fewcolumns.dat"),
              QStringLiteral("CREATE TABLE PatientsData (%1);").arg(columnDefinitions({"fuzhu", "Boolen08"})),
              key);

    struct Case
    {
        const char *file;
        const char *reason;
    };
    // The expected reasons are: file does not exist, folder, file is empty, wrong passphrase, not
    // encrypted, no PatientsData table, and the missing columns in the order given. The garbage
    // file gets the same reason as a wrong passphrase.
    const Case cases[] = {
        {"missing.dat", "文件不存在"},
        {"folder.dat", "文件夹"},
        {"empty.dat", "文件是空的"},
        {"garbage.dat", "口令不对"},
        {"plain.dat", "未加密"},
        {"otherkey.dat", "口令不对"},
        {"notable.dat", "没有病人资料表 PatientsData"},
        {"fewcolumns.dat", "缺少字段 fuzhu、Boolen08"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The folder listing and file bytes are taken before each open and compared after it, and
        // the message must contain the full path.
        const QStringList before = entries(m_dir.path());
        const QByteArray bytes = fileBytes(path(c.file));
        try {
            PatientStore::open(path(c.file));
            ADD_FAILURE() << "opened";
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(path(c.file))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason)))
                << error.message().toStdString();
        }
        EXPECT_EQ(entries(m_dir.path()), before); // nothing created: no database, no journal
        EXPECT_EQ(fileBytes(path(c.file)), bytes);
    }
}

TEST_F(PatientStoreTest, OpenRefusesAnUnreadableFile)
{
    // The super-user bypasses permission bits, so the test is skipped when run as root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the super-user reads every file";
    PatientStore::create(path("Quillcase.dat"));
    // An empty permission set leaves the file readable by nobody.
    QFile::setPermissions(path("Quillcase.dat"), QFileDevice::Permissions());
    EXPECT_THROW(PatientStore::open(path("Quillcase.dat")), Error);
}

TEST_F(PatientStoreTest, CreateMakesAnOwnerOnlyKeyedDatabaseAndNeverOverwrites)
{
    const QString file = path("Quillcase.dat");
    PatientStore::create(file);
    EXPECT_EQ(permissions(file), 0600);
    const QByteArray bytes = fileBytes(file);
    // Unencrypted SQLite files begin with this header text, so its absence shows the file is keyed
    // from the first page.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3")); // encrypted from the first page
    // A second create throws and leaves the existing bytes as they were.
    EXPECT_THROW(PatientStore::create(file), Error);
    EXPECT_EQ(fileBytes(file), bytes);
    // create does not make missing folders.
    EXPECT_THROW(PatientStore::create(path("no/such/folder/Quillcase.dat")), Error);
    EXPECT_EQ(PatientStore::open(file)->recordCount(), 0);

    if (haveTool("sqlcipher")) {
        const ToolResult withKey = sqlcipher(file, QStringLiteral("SELECT count(*) FROM PatientsData;"), key);
        EXPECT_EQ(withKey.out.trimmed(), QStringLiteral("0")) << withKey.err.toStdString();
    }
}

TEST_F(PatientStoreTest, OpensADatabaseMadeByTheClient)
{
    if (!haveTool("sqlcipher"))
        GTEST_SKIP() << "sqlcipher client not installed";
    const QString file = path("client.dat");
    // A table made by the client, with an extra column the store does not know, must still open.
    sqlcipher(file,
              QStringLiteral("CREATE TABLE PatientsData (%1, extra TEXT);"
                             "INSERT INTO PatientsData (Bed, Name, extra) VALUES ('7', '张三', 'x');")
                  .arg(columnDefinitions()),
              key);
    auto store = PatientStore::open(file);
    ASSERT_EQ(store->recordCount(), 1);
    const std::vector<ListRow> list = store->loadList();
    ASSERT_EQ(list.size(), 1u);
    // In a list row, value 0 is the bed and value 2 is the name.
    EXPECT_EQ(list[0].value(0), QStringLiteral("7"));
    EXPECT_EQ(list[0].value(2), QStringLiteral("张三"));
    EXPECT_EQ(store->loadRecord(list[0].rowId).at(column("Name")), QStringLiteral("张三"));
}

// The open records are kept apart by triggers, so the list at start never reads the archived
// ones: a file made before that gets them counted out at its next open, and every writer (the
// sqlcipher client too) keeps them right.
TEST_F(PatientStoreTest, TheOpenRecordsStayRightForOlderFilesAndEveryWriter)
{
    if (!haveTool("sqlcipher"))
        GTEST_SKIP() << "sqlcipher client not installed";
    const QString file = path("Quillcase.dat");
    std::vector<qint64> ids;
    {
        auto store = freshStore();
        for (const char *bed : {"1", "2", "3"})
            ids.push_back(store->insertRecord({{column("Bed"), QString::fromUtf8(bed)}}));
        // Archiving the second record leaves beds 1 and 3 open.
        store->setArchived(ids[1], true);
    }
    const auto openBeds = [](PatientStore &store) {
        QStringList beds;
        for (const ListRow &row : store.loadOpenList())
            beds << row.value(0);
        return beds.join(u',');
    };
    // As a file of the version before: neither the table nor its triggers.
    sqlcipher(file,
              QStringLiteral("DROP TRIGGER PatientsOpenOnInsert; DROP TRIGGER PatientsOpenOnDelete; "
                             "DROP TRIGGER PatientsOpenOnArchive; DROP TRIGGER PatientsOpenOnUnarchive; "
                             "DROP TABLE PatientsOpen;"),
              key);
    {
        // The open rebuilds the open-record table from the archive rows, which gives 1,3.
        auto store = PatientStore::open(file);
        EXPECT_EQ(openBeds(*store), QStringLiteral("1,3"));
        EXPECT_EQ(store->openRecordIds().size(), 2u);
    }
    // Writes made straight through the client add bed 4, archive the first record and unarchive
    // the second, and the rebuilt triggers must keep the open list in step: 2,3,4.
    sqlcipher(file,
              QStringLiteral("INSERT INTO PatientsData (Bed) VALUES ('4');"
                             "INSERT INTO PatientsArchive (RecordId, ArchivedAt, Operator) VALUES (%1, 'x', 'y');"
                             "DELETE FROM PatientsArchive WHERE RecordId = %2;")
                  .arg(ids[0])
                  .arg(ids[1]),
              key);
    auto store = PatientStore::open(file);
    EXPECT_EQ(openBeds(*store), QStringLiteral("2,3,4"));
    // The store's own archive calls must keep the list in step as well.
    store->setArchived(ids[0], false);
    store->setArchived(ids[2], true);
    EXPECT_EQ(openBeds(*store), QStringLiteral("1,2,4"));
}

// The list row keeps its values in one block: each value comes back exactly, whatever it holds.
TEST(ListRowValues, EveryValueComesBackExactly)
{
    const QStringList cases[] = {
        {},
        {QString(), QString(), QString()},
        {QStringLiteral("12"), QStringLiteral("20260001"), QStringLiteral("张三"), QString(),
         QStringLiteral("𠀀😀\uE000"), QStringLiteral("  空格  ")},
    };
    for (const QStringList &values : cases) {
        ListRow row(5, values, true);
        // Values must round-trip through the constructor, and then below through setUtf8Values,
        // which takes arrays of byte pointers and byte counts.
        EXPECT_EQ(row.values(), values);
        EXPECT_EQ(row.size(), values.size());
        // utf8 owns the encoded bytes, so the pointers in data stay valid until decoding ends.
        QByteArrayList utf8;
        std::vector<const char *> data;
        std::vector<int> bytes;
        for (const QString &value : values)
            utf8 << value.toUtf8();
        for (const QByteArray &text : utf8) {
            data.push_back(text.constData());
            bytes.push_back(int(text.size()));
        }
        ListRow decoded;
        decoded.setUtf8Values(data.data(), bytes.data(), int(values.size()));
        EXPECT_EQ(decoded.values(), values);
    }
    // Bytes that are not UTF-8 read as the decoder reads them, never past the row's block.
    const char *broken[] = {"\xE5\xBC", "\x80\x80" "ab", "ok", "\xF0\x9F\x98\x80\xC0\xAF"};
    // The byte counts are passed explicitly, so each value is decoded over exactly its own bytes
    // and compared with QString::fromUtf8 given the same length.
    const int brokenBytes[] = {2, 4, 2, 6};
    ListRow odd;
    odd.setUtf8Values(broken, brokenBytes, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(odd.value(i), QString::fromUtf8(broken[i], brokenBytes[i])) << i;
    // A value longer than the list keeps is cut there; the row's other values stay whole.
    ListRow longRow(1, {QString(70000, u'长'), QStringLiteral("短")});
    EXPECT_EQ(longRow.utf8(0).size(), 0xFFFF);
    EXPECT_EQ(longRow.value(1), QStringLiteral("短"));
    // The second value can still be replaced after the first value was cut.
    longRow.setValue(1, QStringLiteral("改"));
    EXPECT_EQ(longRow.value(1), QStringLiteral("改"));
    // An index past the row's two values gives an empty string rather than failing.
    EXPECT_EQ(longRow.value(7), QString());
}

TEST(PatientStoreOrder, NumbersByValueThenOtherTexts)
{
    struct Case
    {
        QString before;
        QString after;
    };
    // Numbers are ordered by value and equal values by text, numbers come before the empty bed,
    // the empty bed comes before other texts, and texts follow code-point order.
    const Case cases[] = {
        {"2", "10"},
        {"9", "10"},
        {"02", "2"}, // same value: by text
        {"002", "02"},
        {"0", "00"},
        {"00", "1"},
        {"99", ""}, // numbers before the empty bed
        {"99", "abc"},
        {"99", "3a"},
        {"12345678901234567890", "123456789012345678901"}, // longer than any integer type
        {"", " 3"},
        {" 3", "3a"},
        {"加1", "加2"},
        {QStringLiteral("\uFFFD"), QString::fromUcs4(U"\U0001F600")}, // code-point order above U+FFFF
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " < " + c.after.toStdString());
        // Both directions are checked, so every pair must compare oppositely each way.
        EXPECT_LT(storeorder::compareBeds(c.before, c.after), 0);
        EXPECT_GT(storeorder::compareBeds(c.after, c.before), 0);
    }
    EXPECT_EQ(storeorder::compareBeds("10", "10"), 0);
    EXPECT_EQ(storeorder::compareBeds("", ""), 0);
}

TEST(PatientStoreOrder, FastSortAgreesWithTheComparison)
{
    // Random beds built from the characters that matter, against a plain sort by compareBeds.
    const QStringList pieces = {
        "0", "1", "2", "9", "a", " ", "加", "99999", QString::fromUcs4(U"\U0001F600")};
    // A fixed seed makes every run build the same beds.
    std::mt19937 random(11);
    std::vector<ListRow> rows;
    for (qint64 id = 1; id <= 3000; ++id) {
        QString bed;
        // Between 0 and 5 pieces per bed, so empty beds occur too.
        for (int n = std::uniform_int_distribution<int>(0, 5)(random); n > 0; --n)
            bed += pieces[std::uniform_int_distribution<int>(0, int(pieces.size()) - 1)(random)];
        // Since 3001 is prime, id * 7 % 3001 gives 3000 distinct row ids out of creation order (id
        // 1 gets 7, id 429 gets 2), so ties between equal beds test the row-id tie-break.
        rows.push_back({id * 7 % 3001, {bed}});
    }
    std::vector<ListRow> expected = rows;
    // The reference order sorts by compareBeds and breaks ties by row id.
    std::sort(expected.begin(), expected.end(), [](const ListRow &a, const ListRow &b) {
        const int order = storeorder::compareBeds(a.value(0), b.value(0));
        return order != 0 ? order < 0 : a.rowId < b.rowId;
    });
    // sortByBed must give the same row ids in the same order, tie-break included.
    storeorder::sortByBed(rows);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].rowId, expected[i].rowId) << i << " " << rows[i].value(0).toStdString();
    }
}

TEST_F(PatientStoreTest, ListIsOrderedByBedWithRowIdBreakingTies)
{
    auto store = freshStore();
    const QStringList beds = {"10",
                              "2",
                              "",
                              "abc",
                              "02",
                              "1",
                              "3a",
                              " 3",
                              "2",
                              "99",
                              "12345678901234567890",
                              "999999999999999999",
                              "0001234567890123456789"};
    QHash<QString, QList<qint64>> ids;
    for (const QString &bed : beds)
        ids[bed] << store->insertRecord(record({{"Bed", bed}, {"Name", "病人" + bed}}));
    store->insertRecord(record({{"Name", "无床号"}})); // Bed NULL: read as empty, listed with the texts

    const std::vector<ListRow> list = store->loadList();
    QStringList order;
    for (const ListRow &row : list)
        order << row.value(0);
    // 999999999999999999 has 18 digits, 0001234567890123456789 is worth a 19-digit value, and
    // 12345678901234567890 has 20 digits, so they order by value. The two empty beds, one of them
    // NULL, follow the numbers, then " 3", "3a" and "abc".
    EXPECT_EQ(order,
              QStringList({"1", "02", "2", "2", "10", "99", "999999999999999999", "0001234567890123456789",
                           "12345678901234567890", "", "", " 3", "3a", "abc"}));
    // The two records of bed 2 in the order they were made.
    EXPECT_EQ(list[2].rowId, ids["2"][0]);
    EXPECT_EQ(list[3].rowId, ids["2"][1]);
    // Each list row holds seven values.
    EXPECT_EQ(list[0].size(), 7);
    EXPECT_EQ(list[0].value(2), QStringLiteral("病人1"));

    // findBed matches the bed text exactly and returns the first record of that bed, so "2" and
    // "02" are different beds.
    EXPECT_EQ(store->findBed("2"), ids["2"][0]);
    EXPECT_EQ(store->findBed("02"), ids["02"][0]);
    EXPECT_EQ(store->findBed("4"), std::nullopt);
    // Thirteen beds plus the record with no bed make 14.
    EXPECT_EQ(store->recordCount(), 14);
}

TEST_F(PatientStoreTest, RecordsRoundTripThroughInsertUpdateAndReopen)
{
    auto store = freshStore();
    // Line breaks, blank lines and surrounding spaces must be stored unchanged.
    const QString memo =
        QStringLiteral("患者3天前无诱因出现发热。\r\n\r\n  体温最高39.5℃，伴咳嗽、咳痰。\r\n");
    // Characters outside the GBK character set must round-trip as well.
    const QString outsideGbk = QString::fromUcs4(U"한국어 café 😀 \U00020000 ‘’ ∮");
    QHash<int, QString> first = record({{"Bed", "12"},
                                        {"Name", "李四"},
                                        {"PresentIllness", memo},
                                        {"Pripro1", outsideGbk},
                                        {"Boolen01", "True"},
                                        {"Boolen08", "False"},
                                        {"development", ""},
                                        {"complaint", "  发热3天  "}});
    const qint64 id = store->insertRecord(first);
    const qint64 other = store->insertRecord(record({{"Bed", "3"}}));

    // The list holds one slot per column, and columns never written stay empty.
    QStringList expected(79);
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        expected[it.key()] = it.value();
    EXPECT_EQ(store->loadRecord(id), expected);

    // Only the three given columns change; every other value keeps what the insert wrote.
    store->updateRecord(
        id, record({{"Name", "李四四"}, {"diagnosis", "社区获得性肺炎\r\n高血压病2级"}, {"Bed", "1"}}));
    expected[column("Name")] = QStringLiteral("李四四");
    expected[column("diagnosis")] = QStringLiteral("社区获得性肺炎\r\n高血压病2级");
    expected[column("Bed")] = QStringLiteral("1");
    EXPECT_EQ(store->loadRecord(id), expected);
    EXPECT_EQ(store->loadRecord(other).at(column("Bed")), QStringLiteral("3"));
    // Moving from bed 12 to bed 1 puts this record before the one in bed 3.
    EXPECT_EQ(store->loadList().front().rowId, id); // bed 1 now comes first

    // The path is read before the store is released.
    const QString file = store->path();
    store.reset();
    auto again = PatientStore::open(file);
    EXPECT_EQ(again->loadRecord(id), expected);
}

TEST_F(PatientStoreTest, BadRequestsAreErrorsAndLeaveTheRecordAlone)
{
    auto store = freshStore();
    const qint64 id = store->insertRecord(record({{"Bed", "5"}, {"Name", "王五"}}));
    const QStringList before = store->loadRecord(id);

    // id + 100 names no record, so reading and updating it are errors.
    EXPECT_THROW(store->loadRecord(id + 100), Error);
    EXPECT_THROW(store->updateRecord(id + 100, record({{"Name", "x"}})), Error);
    // Column 79 lies past the table, and the valid change to column 0 is not applied either: the
    // record still reads as before.
    EXPECT_THROW(store->updateRecord(id, {{0, "6"}, {79, "beyond the table"}}), Error);
    // A negative column index is refused on insert, and the count shows that no record was added.
    EXPECT_THROW(store->insertRecord({{-1, "x"}}), Error);
    EXPECT_EQ(store->loadRecord(id), before);
    EXPECT_EQ(store->recordCount(), 1);

    // After a failed statement the store goes on working.
    store->updateRecord(id, record({{"Name", "王五五"}}));
    EXPECT_EQ(store->loadRecord(id).at(column("Name")), QStringLiteral("王五五"));

    // After close, every read throws instead of using the closed file.
    store->close();
    EXPECT_THROW(store->loadList(), Error);
    EXPECT_THROW(store->loadRecord(id), Error);
}
