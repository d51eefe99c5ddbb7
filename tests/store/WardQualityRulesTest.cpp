// quillcase-ward set-quality-rules: the ward's one shared rules file, checked before it is kept.
#include "TestServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Outcome of one run of the tool; exitCode stays -1 unless the process ended normally, so a crash
// never passes for a real exit code.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool from the build directory and waits up to a minute. Both streams are decoded as
// UTF-8 so the Chinese messages compare as QStrings.
ToolRun runWard(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QC_BINARY_DIR "/quillcase-ward"), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A valid file is stored byte for byte as the QualityRules setting and read back through a
// doctor's connection. A file with a bad severity exits 1 and leaves the stored text as it was. A
// file holding only a newline clears the setting. A missing path argument exits 2.
TEST(WardQualityRules, theSharedCopyIsCheckedThenKept)
{
    QC_REQUIRE_SERVER();
    servertest::WardDatabase database;
    const QString connection = database.connectionString();
    const auto doctor = database.openAs(database.addDoctor(QStringLiteral("王医生")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quality.conf"));
    // Truncate makes each step's file replace the last one whole. ASSERT_TRUE inside a lambda only
    // returns from the lambda, not from the test.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };

    write("[rescue]\nlimit = 4h\nseverity = 否决\n");
    ToolRun run = runWard({QStringLiteral("set-quality-rules"), connection, path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The trailing newline is kept, so the setting is the file's bytes and not a parsed form.
    EXPECT_EQ(doctor->setting(QStringLiteral("QualityRules")),
              QStringLiteral("[rescue]\nlimit = 4h\nseverity = 否决\n"));

    // A file the program would refuse is refused here, and the kept copy stays.
    write("[rescue]\nlimit = 4h\nseverity = 很严重\n");
    run = runWard({QStringLiteral("set-quality-rules"), connection, path});
    // Exit 1 means refused content, as opposed to 2 for wrong arguments.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("第 3 行：严重程度“很严重”不是“否决”“扣分”“提示”之一。")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("未保存到病区服务器")));
    EXPECT_EQ(doctor->setting(QStringLiteral("QualityRules")),
              QStringLiteral("[rescue]\nlimit = 4h\nseverity = 否决\n"));

    // An empty file removes the shared copy.
    write("\n");
    run = runWard({QStringLiteral("set-quality-rules"), connection, path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A file of a lone newline counts as empty and removes the setting, so it reads back as an
    // empty QString.
    EXPECT_EQ(doctor->setting(QStringLiteral("QualityRules")), QString());

    EXPECT_EQ(runWard({QStringLiteral("set-quality-rules"), connection}).exitCode, 2);
}

} // namespace
