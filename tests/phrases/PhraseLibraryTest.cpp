/*
 * Tests PhraseLibrary. Names map to paths in the data folder, and names() lists only plain
 * lower-case .txt files. A successful save() writes GBK with CR LF and emits saved once with the
 * full path. A failed save throws Error and emits nothing.
 */
#include "phrases/PhraseLibrary.h"
#include "PhraseTestFolder.h"
#include "text/Error.h"

#include <QSignalSpy>

namespace {

class PhraseLibraryTest : public PhraseTestFolder
{
};

TEST_F(PhraseLibraryTest, NamesStandForPathsInTheDataFolder)
{
    // An empty name gives an empty path, relative names including subfolders are joined to the
    // data folder, and an absolute path comes back unchanged.
    const struct
    {
        QString name;
        QString path;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("examine.txt"), dataPath(QStringLiteral("examine.txt"))},
        {QStringLiteral("sub/x.txt"), dataPath(QStringLiteral("sub/x.txt"))},
        {QStringLiteral("/elsewhere/x.txt"), QStringLiteral("/elsewhere/x.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhraseLibrary::pathOf(c.name), c.path) << c.name.toStdString();
}

TEST_F(PhraseLibraryTest, ListsOrdinaryTxtFilesOfExactCaseByName)
{
    // Upper-case extension, hidden, backup and tilde files are all left out, as is a folder named
    // folder.txt; the rest come back sorted, A.txt before b.txt.
    for (const char *name : {"b.txt", "A.txt", "c.TXT", ".hidden.txt", "notes.txt.bak", "d.txt~"})
        writeBytes(QString::fromLatin1(name), "x");
    ASSERT_TRUE(QDir(dataPath(QString())).mkdir(QStringLiteral("folder.txt")));
    EXPECT_EQ(PhraseLibrary::names(dataPath(QString())), QStringList({"A.txt", "b.txt"}));
    // An empty or missing folder gives an empty list rather than an error.
    EXPECT_TRUE(PhraseLibrary::names(QString()).isEmpty());
    EXPECT_TRUE(PhraseLibrary::names(dataPath(QStringLiteral("missing"))).isEmpty());
}

TEST_F(PhraseLibraryTest, EverySaveIsAnnouncedAndAFailedOneIsNot)
{
    QSignalSpy saved(&PhraseLibrary::instance(), &PhraseLibrary::saved);
    PhraseLibrary::instance().save(QStringLiteral("examine.txt"), QStringLiteral("血常规\n尿常规"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), dataPath(QStringLiteral("examine.txt")));
    // The LF in the saved text becomes CR LF in the GBK bytes, and lines() reads the two lines
    // back without their line ends.
    EXPECT_EQ(readBytes(dataPath(QStringLiteral("examine.txt"))), gbk(QStringLiteral("血常规\r\n尿常规")));
    EXPECT_EQ(PhraseLibrary::lines(QStringLiteral("examine.txt")), QStringList({"血常规", "尿常规"}));

    // A missing subfolder and an empty name both throw, and the saved count stays at 1.
    EXPECT_THROW(PhraseLibrary::instance().save(QStringLiteral("missing/examine.txt"), QStringLiteral("x")), Error);
    EXPECT_THROW(PhraseLibrary::instance().save(QString(), QStringLiteral("x")), Error);
    EXPECT_EQ(saved.size(), 1);
}

} // namespace
