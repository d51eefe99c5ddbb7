/*
 * Runs the built quillcase-initdb program as a separate process. --passphrase creates a database
 * keyed by a passphrase read twice from standard input, and --verify reads an encrypted or XML
 * backup and prints a summary of it. The test checks exit codes, standard output and error, and
 * the files left behind, and it is skipped when the program has not been built.
 */
#include "RestoreSupport.h"

using namespace storetest;
using namespace restoretest;

namespace {

// QC_BINARY_DIR is a macro the build supplies, and the adjacent string literals join into one
// path.
const QString tool = QStringLiteral(QC_BINARY_DIR "/quillcase-initdb");

TEST(InitdbTool, PassphraseFromInputAndVerifyOfGoodAndBadBackups)
{
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "quillcase-initdb is not built";
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    // The passphrase never on the command line: typed twice (here fed on standard input).
    ToolResult made = runTool(tool, {"--passphrase", data}, "病房 口令\n病房 口令\n");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString database = data + "/Quillcase.dat";
    // The store's built-in password no longer opens the file; only the passphrase does.
    EXPECT_THROW(PatientStore::open(database), storedb::WrongKey);
    PatientStore::open(database, "病房 口令")->insertRecord(record({{"Bed", "5"}, {"DoA", "2026-1-2"}}));
    // Two different entries are refused with exit code 1, and no database is created.
    EXPECT_EQ(runTool(tool, {"--passphrase", dir.filePath("other")}, "a\nb\n").exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other/Quillcase.dat")));

    PatientStore::open(database, "病房 口令")->backupEncrypted(dir.filePath("b.dat"));
    PatientStore::open(database, "病房 口令")->backupXml(dir.filePath("b.xml"));
    ToolResult good = runTool(tool, {"--verify", dir.filePath("b.dat")}, "病房 口令\n");
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    // The summary of the encrypted backup gives the record count ("病历数：1") and the stored value of
    // the inserted record.
    EXPECT_TRUE(good.out.contains("病历数：1"));
    EXPECT_TRUE(good.out.contains("2026-1-2"));
    // An XML backup is verified with no passphrase on input.
    good = runTool(tool, {"--verify", dir.filePath("b.xml")});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_TRUE(good.out.contains("XML"));
    EXPECT_TRUE(good.out.contains("已归档病历：0 份"));

    // Truncated copies of both backups and a missing file must each fail with a non-zero exit code
    // and some text on standard error.
    writeBytes(dir.filePath("cut.xml"), fileBytes(dir.filePath("b.xml")).left(300));
    writeBytes(dir.filePath("cut.dat"), fileBytes(dir.filePath("b.dat")).left(2000));
    for (const char *bad : {"cut.xml", "cut.dat", "missing.dat"}) {
        const ToolResult result = runTool(tool, {"--verify", dir.filePath(bad)}, "病房 口令\n");
        EXPECT_NE(result.exitCode, 0) << bad;
        EXPECT_FALSE(result.err.isEmpty()) << bad;
    }
    // A wrong passphrase three times, or none at all.
    EXPECT_EQ(runTool(tool, {"--verify", dir.filePath("b.dat")}, "x\ny\nz\n").exitCode, 1);
    EXPECT_EQ(runTool(tool, {"--verify", dir.filePath("b.dat")}).exitCode, 1);
}

} // namespace
