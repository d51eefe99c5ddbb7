// The quillcase-ward program itself: its commands, exit codes and messages.
#include "TestServer.h"

#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Outcome of one run of the tool; exitCode stays -1 unless the process ended normally.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tool with a one-minute wait and decodes both streams as UTF-8.
ToolRun ward(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QC_BINARY_DIR "/quillcase-ward"), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Works on a database of its own, made through an admin connection and dropped at the end. It runs
// init, add-doctor with and without titles, and import from a file store with pictures, then
// checks the usage and connection errors.
TEST(WardTool, InitAddDoctorAndImportFromTheCommandLine)
{
    QC_REQUIRE_SERVER();
    pg::Connection admin = pg::connect(servertest::clusterConnection());
    const QString name = servertest::uniqueName("qctool");
    // template0 lets the new database take UTF8 whatever encoding template1 has.
    pg::exec(admin.get(), "CREATE DATABASE " + pg::identifier(name) + " TEMPLATE template0 ENCODING 'UTF8'");
    const QString connection = servertest::clusterConnection() + QStringLiteral(" dbname=") + name;

    for (int run = 0; run < 2; ++run) { // a second init renews what the first made
        const ToolRun init = ward({QStringLiteral("init"), connection});
        EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    }
    const QString role = servertest::uniqueName("qctooldoc");
    const ToolRun doctor = ward({QStringLiteral("add-doctor"), connection, role, QStringLiteral("孙医生")});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.err.toStdString();
    EXPECT_TRUE(doctor.out.contains(QStringLiteral("孙医生")));
    // A title is recorded for countersigning; adding the doctor again without one keeps it, and
    // a title not among the four is refused.
    const auto titleOf = [&] {
        pg::Connection db = pg::connect(connection);
        return pg::text(
            pg::exec(db.get(), "SELECT coalesce(\"Title\", '') FROM \"QuillcaseDoctors\" WHERE \"Role\" = $1",
                     {role.toUtf8()})
                .get(),
            0, 0);
    };
    // Options come before the connection string and the role.
    const ToolRun titled = ward({QStringLiteral("add-doctor"), QStringLiteral("--title"),
                                 QStringLiteral("主治医师"), connection, role, QStringLiteral("孙医生")});
    EXPECT_EQ(titled.exitCode, 0) << titled.err.toStdString();
    EXPECT_TRUE(titled.out.contains(QStringLiteral("主治医师"))) << titled.out.toStdString();
    // Adding the same role again without --title must not clear the title, as the next check
    // shows.
    EXPECT_EQ(ward({QStringLiteral("add-doctor"), connection, role, QStringLiteral("孙医生")}).exitCode, 0);
    EXPECT_EQ(titleOf(), QStringLiteral("主治医师"));
    // An unknown title fails the whole command with exit 1, even with --admin present, and the
    // stored title stays.
    const ToolRun unknown =
        ward({QStringLiteral("add-doctor"), QStringLiteral("--admin"), QStringLiteral("--title"),
              QStringLiteral("院长"), connection, role, QStringLiteral("孙医生")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("职称“院长”不在可选的职称")))
        << unknown.err.toStdString();
    EXPECT_EQ(titleOf(), QStringLiteral("主治医师"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quillcase.dat"));
    // A one-record store with bed "1", plus one image folder "5-甲" holding a single 4-byte file.
    // This gives the counts 1 record, 1 folder and 1 picture in the summary.
    PatientStore::create(file);
    PatientStore::open(file)->insertRecord({{columns::indexOf(QStringLiteral("Bed")), QStringLiteral("1")}});
    QDir().mkpath(dir.filePath(QStringLiteral("images/5-甲")));
    QFile picture(dir.filePath(QStringLiteral("images/5-甲/a.jpg")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly) && picture.write("jpeg") == 4);
    picture.close();
    const ToolRun imported = ward({QStringLiteral("import"), connection, file});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("已导入 1 份病历"))) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("1 个图片文件夹（共 1 个图片文件）")))
        << imported.out.toStdString();
    // Progress goes to stderr and the summary to stdout.
    EXPECT_TRUE(imported.err.contains(QStringLiteral("已导入 1 / 1 份病历（100%）"))) << "progress on the way";
    // A second import into a database that already holds records is refused with exit 1.
    const ToolRun again = ward({QStringLiteral("import"), connection, file});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("已有 1 份病历"))) << again.err.toStdString();

    // No arguments, or a command without its connection string, is a usage error (exit 2).
    EXPECT_EQ(ward({}).exitCode, 2);
    EXPECT_EQ(ward({QStringLiteral("init")}).exitCode, 2);
    // Port 1 on localhost has no server, so this is a connection failure (exit 1), not a usage
    // error.
    const ToolRun unreachable =
        ward({QStringLiteral("init"), QStringLiteral("host=127.0.0.1 port=1 dbname=x")});
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_TRUE(unreachable.err.startsWith(QStringLiteral("无法连接病区服务器……")));

    // WITH (FORCE) ends any sessions still open, so the drop cannot be blocked by them.
    pg::exec(admin.get(), "DROP DATABASE " + pg::identifier(name) + " WITH (FORCE)");
}

} // namespace
