/*
 * Widget tests that start the program against the ward's server and check where it reads and
 * stores records, which menu commands it refuses in that mode, how it fails when the server cannot
 * be reached, and that the environment takes priority over the settings file. Each test seeds the
 * server or the settings file, calls start(), and then inspects the session, the scripted dialogs
 * or the server's own record count.
 */
#include "WardFixture.h"
#include "records/DBCtrlGrid.h"
#include "text/Error.h"

#include <QAction>

namespace {

using ServerStart = WardFixture;

TEST_F(ServerStart, SettingsFileOpensTheServerAndTheFileStaysUntouched)
{
    // Bed 2 is added second, yet the test expects it first in the list and as the current record.
    addServerRecords({{{"Bed", "10"}, {"Name", "服务器乙"}}, {{"Bed", "2"}, {"Name", "服务器甲"}}});
    // This record sits in the local file only, so the list must still hold just the two server
    // rows.
    addRecords({{{"Bed", "1"}, {"Name", "文件里的"}}});
    start();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("").toStdString();
    EXPECT_EQ(session()->store()->operatorName(), doctor);
    const std::vector<ListRow> list = session()->store()->loadList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].value(2), "服务器甲");
    EXPECT_EQ(session()->value("Name"), "服务器甲");

    // A record stored through the window reaches the server, not the file.
    session()->append();
    session()->fill("Bed", "3");
    session()->fill("Name", "新病人");
    session()->post();
    // Two seeded records plus the appended one make three on the server, while stored() still
    // shows only the file's single record.
    EXPECT_EQ(ward->openAs(doctor)->recordCount(), 3);
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(ServerStart, FileCommandsAreRefusedAndTheRunGoesOn)
{
    addServerRecords({{{"Bed", "1"}, {"Name", "甲"}}});
    start();
    // Errors are cleared for each item, so every item must raise exactly one error of its own.
    for (const char *item : {"N2", "N9", "Passphrase1"}) {
        dialogs.errors.clear();
        form1()->menuItem(item)->trigger();
        ASSERT_EQ(dialogs.errors.size(), 1) << item;
        EXPECT_TRUE(dialogs.errors[0].startsWith("病区服务器模式下请由病区管理员")) << item;
    }
    EXPECT_TRUE(dialogs.informations.isEmpty());
    EXPECT_TRUE(form1()->isVisible());
    EXPECT_EQ(ward->openAs(doctor)->recordCount(), 1);
}

TEST_F(ServerStart, UnreachableServerEndsTheStartWithAClearMessage)
{
    // A port nobody listens on: the cluster's own host with port 1.
    writeConf(QStringLiteral("host=127.0.0.1 port=1 dbname=quillcase connect_timeout=5"));
    // start() must throw Error; reaching the next line means it opened without a server.
    try {
        start();
        FAIL() << "started without a server";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().startsWith("无法连接病区服务器……")) << error.message().toStdString();
    }
}

TEST_F(ServerStart, EnvironmentWinsOverTheSettingsFile)
{
    writeConf(QStringLiteral("host=127.0.0.1 port=1 dbname=quillcase"));
    // The guard removes the variable when the test body ends, so later tests do not see it. The
    // settings file names port 1, so a successful start shows the environment's connection string
    // was used.
    struct Environment
    {
        explicit Environment(const QByteArray &value) { qputenv("QUILLCASE_SERVER", value); }
        ~Environment() { qunsetenv("QUILLCASE_SERVER"); }
    } environment(ward->connectionString(doctor).toUtf8());
    start();
    EXPECT_EQ(session()->store()->operatorName(), doctor);
}

} // namespace
