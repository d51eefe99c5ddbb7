/*
 * Checks how the save dialog completes and confirms a chosen path. withExtension adds the first
 * pattern of the selected filter only when the typed name has no extension of its own, and
 * backupName builds the default name from a time. Each ask call takes one scripted file answer and
 * asks before replacing the file that the completed path names.
 */
#include "ui/SaveFileDialog.h"
#include "ScriptedDialogs.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SaveFileDialog, ExtensionComesFromTheFilterOnlyWhenNoneWasTyped)
{
    const char *dat = "加密备份 (*.dat)";
    const char *all = "所有文件 (*)";
    // Each case holds the typed path, the selected filter and the path expected back.
    const struct
    {
        const char *path, *filter, *expected;
    } cases[] = {
        {"/b/备份", dat, "/b/备份.dat"},
        {"/b/备份.dat", dat, "/b/备份.dat"},
        {"/b/备份.xml", dat, "/b/备份.xml"}, // a typed extension decides
        {"/b/x.y/备份", dat, "/b/x.y/备份.dat"}, // a dot in a folder is no extension
        {"/b/备份", "XML 备份 (*.xml)", "/b/备份.xml"},
        {"/b/备份", "RTF 文档 (*.rtf *.doc)", "/b/备份.rtf"},
        {"/b/备份", all, "/b/备份"},
        {"/b/备份", "", "/b/备份"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(savefile::withExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.expected))
            << c.path << " " << c.filter;
    // The time is cut to minutes, not rounded: 03:04:59 gives 0304.
    EXPECT_EQ(savefile::backupName(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 59))), "Quillcase-备份-20260102-0304.dat");
}

TEST(SaveFileDialog, AsksBeforeReplacingTheFileThatWouldBeWritten)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    QFile existing(dir.filePath("a.dat"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    SaveFileDialog::Request request;
    request.folder = dir.path();
    request.proposedName = "new.dat";
    request.filters = {"加密备份 (*.dat)"};

    // "a" becomes "a.dat", which exists: Cancel writes nothing, OK gives the path.
    dialogs.fileAnswers = {dir.filePath("a"), dir.filePath("a"), dir.filePath("b"), std::nullopt};
    dialogs.confirmAnswers = {false, true};
    SaveFileDialog chooser;
    EXPECT_EQ(chooser.ask(nullptr, request), std::nullopt);
    EXPECT_EQ(chooser.ask(nullptr, request), dir.filePath("a.dat"));
    // The question names only the file, with its extension already added. It comes once for each
    // ask that met the existing file.
    EXPECT_EQ(dialogs.confirmations, QStringList(2, "文件“a.dat”已存在，要替换它吗？"));
    EXPECT_EQ(chooser.ask(nullptr, request), dir.filePath("b.dat")); // new: no question
    EXPECT_EQ(chooser.ask(nullptr, request), std::nullopt);            // cancelled
    EXPECT_EQ(dialogs.confirmations.size(), 2);
    // Every file question starts from the proposed name in the request's folder, whatever was
    // answered before.
    EXPECT_EQ(dialogs.fileInitialNames, QStringList(4, dir.filePath("new.dat")));
}
