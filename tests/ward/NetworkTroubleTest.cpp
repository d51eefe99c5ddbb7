// The ward server behind a network that misbehaves (a relay on 127.0.0.1 between the desktop
// and the test cluster): a hung server never freezes the window and fails the post within
// 10 s with the edits kept; a post whose answer was lost is recognised as stored.
#include "TcpRelay.h"
#include "TestServer.h"

#include "app/ServerWait.h"
#include "store/ColumnTable.h"
#include "records/RecordSession.h"
#include "text/Error.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using servertest::WardDatabase;
using State = RecordSession::State;

namespace {

int column(const char *name)
{
    return columns::indexOf(QString::fromUtf8(name));
}

class NetworkTroubleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QC_REQUIRE_SERVER();
        m_ward = std::make_unique<WardDatabase>();
        m_role = m_ward->addDoctor(QStringLiteral("张医生"));
        const QString port = QRegularExpression(QStringLiteral("port=(\\d+)"))
                                 .match(servertest::clusterConnection())
                                 .captured(1);
        m_relay = std::make_unique<TcpRelay>(port.toInt());
        m_store = ServerStore::open(QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3")
                                        .arg(m_relay->port())
                                        .arg(m_role, m_ward->name()),
                                    storeColumnList());
        m_id = m_store->insertRecord({{column("Bed"), QStringLiteral("7")}});
        m_session = std::make_unique<RecordSession>(m_store.get());
        m_session->open();
    }
    void TearDown() override { pg::setWaitHook({}); }

    QString storedComplaint() const
    {
        return m_ward->openAs(m_role)->loadRecord(m_id)[column("complaint")];
    }

    std::unique_ptr<WardDatabase> m_ward;
    QString m_role;
    std::unique_ptr<TcpRelay> m_relay;
    std::unique_ptr<ServerStore> m_store;
    qint64 m_id = 0;
    std::unique_ptr<RecordSession> m_session;
};

TEST_F(NetworkTroubleTest, AHungServerFailsThePostWithinTenSecondsAndTheWindowKeepsAnswering)
{
    installServerWait();
    bool timerRan = false;
    bool busyShown = false;
    QTimer::singleShot(800, [&] {
        timerRan = true;
        busyShown = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    });
    m_session->userChange(column("complaint"), QStringLiteral("服务器停顿时写的"));
    m_relay->setMode(TcpRelay::Mode::Stall);
    QElapsedTimer clock;
    clock.start();
    try {
        m_session->post();
        ADD_FAILURE() << "post to a hung server reported as stored";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("无法连接病区服务器……"))) << error.message().toStdString();
    }
    EXPECT_GE(clock.elapsed(), 9000);
    EXPECT_LT(clock.elapsed(), 20000);
    // The window's events ran meanwhile, the busy cursor showed, and it is gone again.
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(busyShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_session->state(), State::Edit);
    EXPECT_EQ(m_session->value(column("complaint")), QStringLiteral("服务器停顿时写的"));

    // The server answers again: the same post goes through.
    m_relay->setMode(TcpRelay::Mode::Pass);
    m_session->post();
    EXPECT_EQ(m_session->state(), State::Browse);
    EXPECT_EQ(storedComplaint(), QStringLiteral("服务器停顿时写的"));
}

TEST_F(NetworkTroubleTest, APostWhoseAnswerWasLostIsTakenAsStored)
{
    m_relay->setCutMarker("UPDATE");
    m_session->userChange(column("complaint"), QStringLiteral("答复丢失的修改"));
    m_relay->setMode(TcpRelay::Mode::CutAtAnswer);
    m_session->post();
    EXPECT_EQ(m_relay->cuts(), 1);
    EXPECT_EQ(m_session->state(), State::Browse);
    EXPECT_EQ(storedComplaint(), QStringLiteral("答复丢失的修改"));
    // The next post is no stale one.
    m_session->userChange(column("complaint"), QStringLiteral("再改一次"));
    m_session->post();
    EXPECT_EQ(storedComplaint(), QStringLiteral("再改一次"));

    // A new record whose answer was lost: stored once, no "床号已存在".
    m_session->append();
    m_session->userChange(column("Bed"), QStringLiteral("8"));
    m_session->userChange(column("Name"), QStringLiteral("新病人"));
    m_relay->setCutMarker("INSERT");
    m_relay->setMode(TcpRelay::Mode::CutAtAnswer);
    m_session->post();
    EXPECT_EQ(m_relay->cuts(), 2);
    EXPECT_EQ(m_session->state(), State::Browse);
    EXPECT_EQ(m_store->recordCount(), 2);
    m_session->userChange(column("Name"), QStringLiteral("新病人甲"));
    m_session->post();
    EXPECT_EQ(m_ward->openAs(m_role)->loadRecord(*m_store->findBed(QStringLiteral("8")))[column("Name")],
              QStringLiteral("新病人甲"));
}

// The answer to a post lost, and the server still away when the desktop asks after it: the
// post fails with the edits kept; sent again, it is recognised, never refused as another's.
TEST_F(NetworkTroubleTest, ARetriedPostThatHadArrivedIsNotRefusedAsStale)
{
    m_session->userChange(column("complaint"), QStringLiteral("未知是否保存"));
    m_relay->setCutMarker("UPDATE");
    m_relay->setModeAfterCut(TcpRelay::Mode::Refuse);
    m_relay->setMode(TcpRelay::Mode::CutAtAnswer);
    try {
        m_session->post();
        ADD_FAILURE() << "post reported as stored while the server was away";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("无法连接病区服务器……"))) << error.message().toStdString();
    }
    EXPECT_EQ(m_session->state(), State::Edit);
    EXPECT_EQ(m_session->value(column("complaint")), QStringLiteral("未知是否保存"));

    m_relay->setMode(TcpRelay::Mode::Pass);
    m_session->post();
    EXPECT_EQ(m_session->state(), State::Browse);
    EXPECT_EQ(storedComplaint(), QStringLiteral("未知是否保存"));
}

} // namespace
