/*
 * Drives the template editor tab inside a real QTabWidget using simulated clicks. It checks what
 * OpenPhraseFile, the file list, the memo's double-click and the Save button do to the shown text,
 * the file name box, the shared phrase target and the files on disk. SetUp builds three pages with
 * the editor tab third and leaves the first page current, so a test can see whether an action
 * switched pages. Offered phrases are gathered from the phraseChosen signal into m_chosen, and
 * reported errors are read from m_dialogs.errors, so each test asserts on both lists alongside the
 * widgets.
 */
#include "phrases/PhraseMemo.h"
#include "phrases/TemplateEditor.h"
#include "phrases/TemplateEditorTab.h"
#include "PhraseTestFolder.h"
#include "ScriptedDialogs.h"
#include "SmallDisk.h"
#include "ui/ErrorBox.h"
#include "ui/FileListBox.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <unistd.h>

namespace {
// Stored with CR LF breaks and a final break; the editor is expected to show it with plain LF
// breaks and the final break kept.
const QString kPresent = QStringLiteral("发热\r\n咳嗽咳痰\r\n");
// Blanks and tabs surround the first line and there is no final break, so the shown text and the
// offered phrase can be checked for keeping them untrimmed.
const QString kPast = QStringLiteral("  \t否认肝炎、结核病史\t  \r\n高血压病史10年");
} // namespace

// The right-hand page control with the template editor as its third tab.
class TemplateEditorTest : public PhraseTestFolder
{
protected:
    // Two filler pages come first so the editor tab lands at index 2. Index 0 is made current
    // last, so a test can tell whether opening a file moved to the editor page.
    void SetUp() override
    {
        PhraseTestFolder::SetUp();
        m_tabs.addTab(new QWidget, QStringLiteral("病人管理"));
        m_tabs.addTab(new QWidget, QStringLiteral("体格检查"));
        m_tab = new TemplateEditorTab;
        m_tabs.addTab(m_tab, TemplateEditorTab::caption());
        // The page control is handed to the editor as well as the tab; the opening test expects
        // currentIndex to become 2 afterwards.
        m_editor = new TemplateEditor(m_tab, &m_tabs);
        // Every offer is appended, empty ones included, so tests can check both the count and the
        // order of offers.
        QObject::connect(m_editor, &TemplateEditor::phraseChosen,
                         [this](const QString &line) { m_chosen << line; });
        // A fixed size and a shown widget give the memo a real layout. cursorRect needs it to map
        // text positions to viewport points, and the long-phrase test needs it for line wrapping.
        m_tabs.resize(500, 600);
        m_tabs.show();
        m_tabs.setCurrentIndex(0);
    }

    QString memoText() const { return m_tab->Memo4()->toPlainText(); }

    // Opens a field's phrase file the way the field's double-click handler does.
    bool openForField(const QString &key, const QString &name)
    {
        // The result is false when opening failed, as the missing-file test expects for a file
        // that does not exist.
        return runHandler([&] { m_editor->OpenPhraseFile(key, name); });
    }

    // Double-clicks in the editor on the character at a position of its text.
    void doubleClickMemoAt(int position)
    {
        // The editor page must be current and laid out before cursorRect gives usable viewport
        // coordinates; processEvents lets the page switch take effect first.
        m_tabs.setCurrentWidget(m_tab);
        QCoreApplication::processEvents();
        QTextCursor cursor(m_tab->Memo4()->document());
        cursor.setPosition(position);
        const QRect rect = m_tab->Memo4()->cursorRect(cursor);
        // Aiming 3 pixels right of the cursor's left edge puts the click on the character at
        // position rather than on the one before it.
        doubleClick(m_tab->Memo4()->viewport(), QPoint(rect.left() + 3, rect.center().y()));
    }

    QPoint listItemPoint(const QString &name)
    {
        m_tabs.setCurrentWidget(m_tab);
        QCoreApplication::processEvents();
        // Exactly one exact match is expected. If there is none, a null point is returned, so the
        // caller's click misses instead of dereferencing an empty list.
        const auto items = m_tab->FileListBox1()->findItems(name, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << name.toStdString();
        return items.isEmpty() ? QPoint() : m_tab->FileListBox1()->visualItemRect(items.front()).center();
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (int i = 0; i < m_tab->FileListBox1()->count(); ++i)
            names << m_tab->FileListBox1()->item(i)->text();
        return names;
    }

    // Members are destroyed in reverse order, so m_dialogs outlives m_tabs and every widget inside
    // it.
    ScriptedDialogs m_dialogs;
    QTabWidget m_tabs;
    // Owned by m_tabs once added as a page.
    TemplateEditorTab *m_tab = nullptr;
    TemplateEditor *m_editor = nullptr;
    QStringList m_chosen;
};

// Pins the object names and widget settings: the *.txt mask, wrapping at widget width, no scroll
// bars on either axis, a 12-pixel font, no frame, and an editable memo.
TEST_F(TemplateEditorTest, TabHoldsItsNamedControls)
{
    EXPECT_EQ(m_tab->objectName(), "TabSheet10");
    EXPECT_EQ(m_tabs.tabText(2), "模板编辑");
    EXPECT_EQ(m_tab->findChild<PhraseMemo *>("Memo4"), m_tab->Memo4());
    EXPECT_EQ(m_tab->findChild<FileListBox *>("FileListBox1"), m_tab->FileListBox1());
    EXPECT_EQ(m_tab->findChild<QLabel *>("Label73")->text(), "模板文件：");
    EXPECT_NE(m_tab->findChild<QLineEdit *>("Edit1"), nullptr);
    EXPECT_EQ(m_tab->findChild<QPushButton *>("Button2")->text(), "Save");
    EXPECT_EQ(m_tab->FileListBox1()->mask(), "*.txt");
    const PhraseMemo *memo = m_tab->Memo4();
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->font().pixelSize(), 12);
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(memo->isReadOnly());
}

TEST_F(TemplateEditorTest, OpenPhraseFileShowsTheFileAndListFileKeepsTheTarget)
{
    writeBytes("PresentIllness.txt", gbk(kPresent));
    writeBytes("pasthistory.txt", gbk(kPast));
    // Of these three extra files, none should be listed: the upper-case extension, the hidden file
    // and the .md file all fail the list check below.
    writeBytes("notes.TXT", "x");
    writeBytes(".hidden.txt", "x");
    writeBytes("readme.md", "x");

    // Opening switches to the editor page, puts the bare file name in the box, and records the
    // field key as the phrase target.
    ASSERT_TRUE(openForField("presenthistory", "PresentIllness.txt"));
    EXPECT_EQ(text::shared().phraseTarget, "presenthistory");
    EXPECT_EQ(m_tab->Edit1()->text(), "PresentIllness.txt");
    EXPECT_EQ(memoText(), QStringLiteral("发热\n咳嗽咳痰\n"));
    EXPECT_EQ(m_tabs.currentIndex(), 2);
    EXPECT_EQ(listedNames(), (QStringList{"PresentIllness.txt", "pasthistory.txt"}));

    // Double-clicking pasthistory.txt in the list shows it; the click puts its full path in the box.
    doubleClick(m_tab->FileListBox1()->viewport(), listItemPoint("pasthistory.txt"));
    // A list double-click puts the full path, not the bare name, in the box, and it leaves the
    // phrase target unchanged.
    EXPECT_EQ(m_tab->Edit1()->text(), dataPath("pasthistory.txt"));
    EXPECT_EQ(memoText(), QStringLiteral("  \t否认肝炎、结核病史\t  \n高血压病史10年"));
    EXPECT_EQ(text::shared().phraseTarget, "presenthistory");

    // A double-click on a phrase line offers the stored line, untrimmed, for the old target.
    doubleClickMemoAt(5);
    // Position 5 falls in the first line, after its two blanks and tab. The single offer is the
    // whole stored line, with the surrounding blanks and tabs kept.
    ASSERT_EQ(m_chosen.size(), 1);
    EXPECT_EQ(m_chosen.front(), QStringLiteral("  \t否认肝炎、结核病史\t  "));
    EXPECT_TRUE(m_dialogs.errors.isEmpty()) << m_dialogs.errors.join("|").toStdString();
}

TEST_F(TemplateEditorTest, MissingPhraseFileLeavesTheFirstStepsDone)
{
    writeBytes("Occupation.txt", gbk("农民\r\n"));
    ASSERT_TRUE(openForField("occupation", "Occupation.txt"));
    m_tabs.setCurrentIndex(0);

    // Opening a missing file reports one error naming its full path. By then the target and the
    // box are already set and the memo emptied, but the page stays on index 0, where it was put
    // just above.
    EXPECT_FALSE(openForField("minzu", "minzu.txt"));
    ASSERT_EQ(m_dialogs.errors.size(), 1);
    EXPECT_TRUE(m_dialogs.errors.front().contains(dataPath("minzu.txt")))
        << m_dialogs.errors.front().toStdString();
    EXPECT_EQ(text::shared().phraseTarget, "minzu");
    EXPECT_EQ(memoText(), QString());
    EXPECT_EQ(m_tab->Edit1()->text(), "minzu.txt");
    EXPECT_EQ(m_tabs.currentIndex(), 0);

    // Saving from here starts the missing file in the data folder.
    m_tab->Memo4()->setPlainText(QStringLiteral("汉族\n回族\n"));
    // With only a bare name in the box, Save writes into the data folder using CR LF breaks and
    // adds no further error.
    m_tab->Button2()->click();
    EXPECT_EQ(readBytes(dataPath("minzu.txt")), gbk("汉族\r\n回族\r\n"));
    EXPECT_EQ(m_dialogs.errors.size(), 1);
}

TEST_F(TemplateEditorTest, PhraseChoiceNeedsATargetAndTakesTheWholeStoredLine)
{
    // 200 copies of one wide character wrap over several display lines at this widget width.
    const QString longPhrase = QString(200, QChar(0x75DB)); // wraps over several display lines
    writeBytes("diagnosis.txt", gbk("冠心病\r\n" + longPhrase + "\r\n"));

    // Before any field opened the editor, a double-click offers nothing.
    m_tab->FileListBox1()->setDirectory(text::shared().dataFolder());
    m_tab->Memo4()->setPlainText(QStringLiteral("冠心病\n"));
    doubleClickMemoAt(1);
    EXPECT_TRUE(m_chosen.isEmpty());

    ASSERT_TRUE(openForField("diagnosis", "diagnosis.txt"));
    // Block 1 is the long phrase; this guards the premise that it wraps before clicking inside it.
    ASSERT_GT(m_tab->Memo4()->document()->findBlockByNumber(1).layout()->lineCount(), 1);
    // 4 skips the three-character first line and its break, so position 154 is 150 characters into
    // the long phrase. The offer must be the whole stored line, not only the display line clicked.
    doubleClickMemoAt(4 + 150); // inside the third or fourth display line of the long phrase
    // characterCount() - 1 is the position after the final break, on the empty last block; that
    // double-click offers an empty string, giving the second entry.
    doubleClickMemoAt(m_tab->Memo4()->document()->characterCount() - 1); // below the last line
    EXPECT_EQ(m_chosen, (QStringList{longPhrase, QString()}));
}

TEST_F(TemplateEditorTest, SingleClickOnAnotherFileThenSaveWritesTheShownText)
{
    writeBytes("a.txt", gbk("甲\r\n乙\r\n"));
    writeBytes("b.txt", gbk("丙"));
    m_editor->OpenPhraseFolder();
    doubleClick(m_tab->FileListBox1()->viewport(), listItemPoint("a.txt"));
    // A single click only changes the box to b.txt's full path. The memo keeps a.txt's lines, so
    // Save then writes those lines into b.txt.
    click(m_tab->FileListBox1()->viewport(), listItemPoint("b.txt"));
    EXPECT_EQ(m_tab->Edit1()->text(), dataPath("b.txt"));
    EXPECT_EQ(memoText(), QStringLiteral("甲\n乙\n"));
    m_tab->Button2()->click();
    EXPECT_EQ(readBytes(dataPath("b.txt")), gbk("甲\r\n乙\r\n"));
    EXPECT_TRUE(m_dialogs.errors.isEmpty());
}

TEST_F(TemplateEditorTest, SaveWritesTheTextExactlyWithCrLf)
{
    struct Case
    {
        const char *what;
        QByteArray stored;
        QByteArray saved;
    };
    // Each case opens the stored bytes and saves them unchanged. Lone LF and lone CR both come
    // back as CR LF; blanks, empty lines, an empty file and a no-break space survive; a missing
    // final break is not added.
    const Case cases[] = {
        {"final break kept", gbk("一\r\n二\r\n"), gbk("一\r\n二\r\n")},
        {"no final break", gbk("一\r\n二"), gbk("一\r\n二")},
        {"LF and CR written as CR LF", gbk("一\n二\r三\n"), gbk("一\r\n二\r\n三\r\n")},
        {"empty lines and blanks kept", gbk("  a \r\n\r\n\t\r\n"), gbk("  a \r\n\r\n\t\r\n")},
        {"empty file", QByteArray(), QByteArray()},
        {"no-break space kept", gbk(QString(QChar(0xA0)) + "x"), gbk(QString(QChar(0xA0)) + "x")},
    };
    for (const Case &c : cases) {
        writeBytes("Pripro3.txt", c.stored);
        ASSERT_TRUE(openForField("Pripro3", "Pripro3.txt")) << c.what;
        m_tab->Button2()->click();
        EXPECT_EQ(readBytes(dataPath("Pripro3.txt")), c.saved) << c.what;
    }
    // A new bare name creates the file in the data folder; it is listed at the next opening.
    m_tab->Edit1()->setText("new.txt");
    m_tab->Button2()->click();
    EXPECT_FALSE(listedNames().contains("new.txt"));
    ASSERT_TRUE(openForField("Pripro3", "Pripro3.txt"));
    EXPECT_TRUE(listedNames().contains("new.txt"));
    EXPECT_TRUE(m_dialogs.errors.isEmpty());
}

TEST_F(TemplateEditorTest, FailedSaveKeepsTheOldFileAndTheEditorText)
{
    writeBytes("keep.txt", gbk("旧内容\r\n"));
    writeBytes("plain", "x");
    const bool permissionsBind = geteuid() != 0; // root writes through read-only bits

    struct Case
    {
        const char *what;
        QString name;
        bool applies;
    };
    // Each case makes the write fail a different way. Every case must give exactly one error and
    // leave the memo, the box and keep.txt's old bytes as they were.
    const Case cases[] = {
        {"missing folder", m_dir.path() + "/nowhere/keep.txt", true},
        {"folder that is a file", dataPath("plain/keep.txt"), true},
        {"empty name", "", true},
        {"name of a folder", m_dir.path() + "/data", true},
        {"read-only file", dataPath("keep.txt"), permissionsBind},
    };
    // Write permission is taken away before the loop so the read-only case meets it, and owner
    // write is given back after the loop.
    QFile::setPermissions(dataPath("keep.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    for (const Case &c : cases) {
        if (!c.applies)
            continue;
        // Cleared per case so the count of one reflects only that case's save.
        m_dialogs.errors.clear();
        m_tab->Memo4()->setPlainText(QStringLiteral("新内容"));
        m_tab->Edit1()->setText(c.name);
        m_tab->Button2()->click();
        EXPECT_EQ(m_dialogs.errors.size(), 1) << c.what;
        EXPECT_EQ(memoText(), QStringLiteral("新内容")) << c.what;
        EXPECT_EQ(m_tab->Edit1()->text(), c.name) << c.what;
        EXPECT_EQ(readBytes(dataPath("keep.txt")), gbk("旧内容\r\n")) << c.what;
    }
    QFile::setPermissions(dataPath("keep.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(TemplateEditorTest, ListClickFillsTheBoxAndRereadingDoesNot)
{
    writeBytes("a.txt", "a");
    m_editor->OpenPhraseFolder();
    click(m_tab->FileListBox1()->viewport(), listItemPoint("a.txt"));
    EXPECT_EQ(m_tab->Edit1()->text(), dataPath("a.txt"));
    // No file selected: the box becomes empty.
    m_tab->FileListBox1()->clearSelection();
    EXPECT_EQ(m_tab->Edit1()->text(), QString());
    click(m_tab->FileListBox1()->viewport(), listItemPoint("a.txt"));

    // The user types a name; another reader of the folder re-reads the list.
    m_tab->Edit1()->setText("typed.txt");
    writeBytes("b.txt", "b");
    // Re-reading the folder picks up b.txt but, unlike a list click, must not overwrite the name
    // typed into the box.
    m_editor->OpenPhraseFolder();
    EXPECT_EQ(listedNames(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(m_tab->Edit1()->text(), "typed.txt");
}

TEST_F(TemplateEditorTest, UnreadableListFileKeepsTheEditorText)
{
    writeBytes("gone.txt", "x");
    m_editor->OpenPhraseFolder();
    m_tab->Memo4()->setPlainText(QStringLiteral("正在编辑"));
    // The point is taken while the item is still listed. Removing the file afterwards makes the
    // double-click hit a listed name that cannot be read, which must report its path and keep the
    // memo's text.
    const QPoint at = listItemPoint("gone.txt");
    QFile::remove(dataPath("gone.txt"));
    doubleClick(m_tab->FileListBox1()->viewport(), at);
    ASSERT_EQ(m_dialogs.errors.size(), 1);
    EXPECT_TRUE(m_dialogs.errors.front().contains(dataPath("gone.txt")));
    EXPECT_EQ(memoText(), QStringLiteral("正在编辑"));
}

TEST_F(TemplateEditorTest, TenMegabyteFileOpensQuickly)
{
    QByteArray big;
    const QByteArray line =
        gbk(QStringLiteral("患者于入院前3天受凉后出现发热，体温最高39.5℃，伴咳嗽、咳黄痰。\r\n"));
    // Whole lines are appended until the size reaches 10 MiB, so big.size() is an exact multiple
    // of line.size().
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    writeBytes("PresentIllness.txt", big);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(openForField("presenthistory", "PresentIllness.txt"));
    QCoreApplication::processEvents();
    // Opening, including the event processing after it, must take under 10 seconds.
    EXPECT_LT(timer.elapsed(), 10000);
    // One block per CR LF line, plus the empty block that follows the final break.
    EXPECT_EQ(m_tab->Memo4()->blockCount(), big.size() / line.size() + 1);
    timer.restart();
    // characterCount() - 5 lands a few characters before the end of the last non-empty line, past
    // the final break's empty block; the double-click must finish within 2 seconds.
    doubleClickMemoAt(m_tab->Memo4()->document()->characterCount() - 5);
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_EQ(m_chosen.size(), 1);
}

TEST_F(TemplateEditorTest, SaveOnAFullDiskShowsTheErrorAndKeepsTheOldFile)
{
    SmallDisk disk;
    // Skipped where the small disk cannot be mounted, with the reason it gives.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString target = disk.filePath(QStringLiteral("complaints.txt"));
    const QByteArray old = gbk("发热\r\n咳嗽\r\n");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // The old file is written first, then the disk is filled, so the 2000-character save has no
    // room.
    disk.fill();
    m_tab->Memo4()->setPlainText(QString(2000, u'喘'));
    m_tab->Edit1()->setText(target);
    m_tab->Button2()->click();
    ASSERT_EQ(m_dialogs.errors.size(), 1);
    EXPECT_TRUE(m_dialogs.errors.first().contains(target)) << m_dialogs.errors.first().toStdString();
    // The error must name both the target path and the disk-full wording.
    EXPECT_TRUE(m_dialogs.errors.first().contains(QStringLiteral("磁盘空间不足")))
        << m_dialogs.errors.first().toStdString();
    // The old bytes must remain, and no partial or temporary file may be left beside them, so the
    // folder lists the target alone.
    EXPECT_EQ(readBytes(target), old);
    EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("complaints.txt")});
    EXPECT_EQ(memoText(), QString(2000, u'喘'));
}
