// The record-quality checks read through both stores: the open records alone, at the store's clock.
#include "TestServer.h"

#include "quality/BuiltInRules.h"
#include "quality/Worklist.h"
#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a fresh desktop data file in its own temporary directory and opens it; needsServer false
// lets this case run without a cluster.
class FileQualityStore
{
public:
    static constexpr bool needsServer = false;
    std::unique_ptr<PatientStoreInterface> make()
    {
        const QString file = m_dir.filePath(QStringLiteral("Quillcase.dat"));
        PatientStore::create(file);
        return PatientStore::open(file);
    }

private:
    QTemporaryDir m_dir;
};

// Creates a ward database and opens it as a newly added doctor; m_ward keeps that database alive
// for as long as the store is used.
class ServerQualityStore
{
public:
    static constexpr bool needsServer = true;
    std::unique_ptr<PatientStoreInterface> make()
    {
        m_ward = std::make_unique<servertest::WardDatabase>();
        return m_ward->openAs(m_ward->addDoctor(QStringLiteral("王医生")));
    }

private:
    std::unique_ptr<servertest::WardDatabase> m_ward;
};

template <typename Maker> class QualityStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the server case is skipped when no cluster is configured; the file case still runs.
        if (Maker::needsServer && servertest::clusterConnection().isEmpty())
            GTEST_SKIP()
                << "no test PostgreSQL cluster (ctest starts one; QUILLCASE_TEST_SERVER_FILE is unset)";
        m_store = m_maker.make();
    }
    Maker m_maker;
    // Declared after m_maker, so the store is destroyed before the temporary directory or ward
    // database it works on.
    std::unique_ptr<PatientStoreInterface> m_store;
};

using Stores = ::testing::Types<FileQualityStore, ServerQualityStore>;
class StoreNames
{
public:
    // Names each instantiation File or Server instead of by its index in Stores; the int index is
    // ignored.
    template <typename T> static std::string GetName(int) { return T::needsServer ? "Server" : "File"; }
};
TYPED_TEST_SUITE(QualityStoreTest, Stores, StoreNames);

TYPED_TEST(QualityStoreTest, theWorklistReadsOpenRecordsAtTheStoresClock)
{
    PatientStoreInterface &store = *this->m_store;
    const QDateTime now = store.now();
    // The store's clock must lie within two minutes of this machine's.
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 120);
    // Times are written as local text in the form the records hold, and they are taken from the
    // store's clock rather than the machine's.
    const QString threeDaysAgo =
        now.toLocalTime().addDays(-3).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString anHourAgo =
        now.toLocalTime().addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const int bed = columns::indexOf(QStringLiteral("Bed")), doa = columns::indexOf(QStringLiteral("DoA"));
    const qint64 late = store.insertRecord({{bed, QStringLiteral("1")}, {doa, threeDaysAgo}});
    const qint64 archived = store.insertRecord({{bed, QStringLiteral("2")}, {doa, threeDaysAgo}});
    const qint64 fresh = store.insertRecord({{bed, QStringLiteral("3")}, {doa, anHourAgo}});
    // The archived record is as old as the late one, so its absence below comes from archiving
    // alone.
    store.setArchived(archived, true);

    std::vector<qint64> open = store.openRecordIds();
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<qint64>{late, fresh}));

    // The worklist is judged at the store's own time, so the three-day and one-hour ages hold as
    // written.
    const auto entries = quality::worklist(store, quality::builtInRules(), store.now());
    ASSERT_FALSE(entries.empty());
    // The three-day-old admission sorts first with its admission-record rule overdue, while the
    // hour-old one is in time for every rule that lists it.
    EXPECT_EQ(entries.front().recordId, late);
    EXPECT_EQ(entries.front().deficit.ruleId, QStringLiteral("admission-record"));
    EXPECT_EQ(entries.front().deficit.state, quality::DeficitState::Overdue);
    for (const quality::WorklistEntry &entry : entries) {
        EXPECT_NE(entry.recordId, archived);
        if (entry.recordId == fresh) {
            EXPECT_EQ(entry.deficit.state, quality::DeficitState::InTime)
                << entry.deficit.ruleId.toStdString();
        }
    }
}

} // namespace
