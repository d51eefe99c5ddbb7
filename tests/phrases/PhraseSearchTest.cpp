#include "phrases/PhraseMemo.h"
#include "phrases/TemplateEditor.h"
#include "phrases/TemplateEditorTab.h"
#include "PhraseTestFolder.h"
#include "ScriptedDialogs.h"
#include "ui/ErrorBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

// Fifty lines, so the text scrolls; the interesting ones sit far down.
QString phraseFile()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("第%1行：一般情况可\r\n").arg(i);
    text += QStringLiteral("原发性高血压\r\n  高血压病3级（极高危）\t\r\n高度怀疑血压偏高\r\n糖尿病\r\n");
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("尾%1\r\n").arg(i);
    return text;
}

} // namespace

class PhraseSearchTest : public PhraseTestFolder
{
protected:
    void SetUp() override
    {
        PhraseTestFolder::SetUp();
        writeBytes("diagnosis.txt", gbk(phraseFile()));
        m_tab = new TemplateEditorTab;
        m_editor = new TemplateEditor(m_tab, m_tab);
        QObject::connect(m_editor, &TemplateEditor::phraseChosen,
                         [this](const QString &line) { m_chosen << line; });
        m_tab->resize(400, 300);
        m_tab->show();
        ASSERT_TRUE(runHandler([this] { m_editor->OpenPhraseFile("diagnosis", "diagnosis.txt"); }));
        m_box = m_tab->findChild<QLineEdit *>("EditPhraseSearch");
        m_list = m_tab->findChild<QListWidget *>("ListPhraseMatches");
    }
    void TearDown() override
    {
        delete m_tab;
        PhraseTestFolder::TearDown();
    }

    QStringList shown() const
    {
        QStringList lines;
        for (int i = 0; i < m_list->count(); ++i)
            lines << m_list->item(i)->text();
        return lines;
    }

    ScriptedDialogs m_dialogs;
    TemplateEditorTab *m_tab = nullptr;
    TemplateEditor *m_editor = nullptr;
    QLineEdit *m_box = nullptr;
    QListWidget *m_list = nullptr;
    QStringList m_chosen;
};

TEST_F(PhraseSearchTest, FiltersBestFirstAndEnterChoosesAsADoubleClick)
{
    ASSERT_NE(m_box, nullptr);
    ASSERT_NE(m_list, nullptr);
    EXPECT_EQ(m_box->placeholderText(), "拼音首字母或文字");
    EXPECT_TRUE(m_list->isHidden());

    QTest::keyClicks(m_box, "gxy");
    EXPECT_TRUE(m_tab->Memo4()->isHidden());
    EXPECT_FALSE(m_list->isHidden());
    // From the start (leading blanks aside), then consecutive, then scattered; stored lines untrimmed.
    EXPECT_EQ(shown(), (QStringList{"  高血压病3级（极高危）\t", "原发性高血压", "高度怀疑血压偏高"}));
    EXPECT_EQ(m_list->currentRow(), 0);

    // Down, Down, Up: the second line; Enter hands it on while a field is the target.
    QTest::keyClick(m_box, Qt::Key_Down);
    QTest::keyClick(m_box, Qt::Key_Down);
    QTest::keyClick(m_box, Qt::Key_Up);
    QTest::keyClick(m_box, Qt::Key_Return);
    EXPECT_EQ(m_chosen, QStringList{"原发性高血压"});
    // A double-click on a listed line does the same.
    QListWidgetItem *first = m_list->item(0);
    doubleClick(m_list->viewport(), m_list->visualItemRect(first).center());
    EXPECT_EQ(m_chosen.value(1), "  高血压病3级（极高危）\t");

    // Without a phrase target nothing is handed on, as with a double-click on the text.
    text::shared().phraseTarget.clear();
    QTest::keyClick(m_box, Qt::Key_Return);
    EXPECT_EQ(m_chosen.size(), 2);

    // Nothing matching: an empty list, and Enter does nothing.
    QTest::keyClicks(m_box, "qqq");
    EXPECT_TRUE(shown().isEmpty());
    QTest::keyClick(m_box, Qt::Key_Return);
    EXPECT_EQ(m_chosen.size(), 2);
    EXPECT_TRUE(m_dialogs.errors.isEmpty());
}

TEST_F(PhraseSearchTest, EscShowsTheTextAgainAsItWasAndTheFileStaysUntouched)
{
    PhraseMemo *memo = m_tab->Memo4();
    const QByteArray before = readBytes(dataPath("diagnosis.txt"));
    const QString text = memo->toPlainText();
    QTextCursor cursor(memo->document()->findBlockByNumber(30));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    memo->setTextCursor(cursor);
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum() / 2);
    const int caret = memo->textCursor().position();
    const int scroll = memo->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    QTest::keyClicks(m_box, "tnb");
    EXPECT_EQ(shown(), QStringList{"糖尿病"});
    QTest::keyClick(m_box, Qt::Key_Escape);
    EXPECT_TRUE(m_box->text().isEmpty());
    EXPECT_TRUE(m_list->isHidden());
    EXPECT_FALSE(memo->isHidden());
    EXPECT_EQ(memo->toPlainText(), text);
    EXPECT_EQ(memo->textCursor().position(), caret);
    EXPECT_EQ(memo->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(readBytes(dataPath("diagnosis.txt")), before);

    // Clearing by hand does the same; blanks alone search nothing.
    QTest::keyClicks(m_box, "   ");
    EXPECT_FALSE(memo->isHidden());
    m_box->clear();
    EXPECT_EQ(memo->textCursor().position(), caret);
}

TEST_F(PhraseSearchTest, FollowsEditsSavesAndOtherFilesAndTakesAnyInput)
{
    PhraseMemo *memo = m_tab->Memo4();
    // A line typed into the text is found at the next search.
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(QStringLiteral("慢阻肺急性加重"));
    QTest::keyClicks(m_box, "mzf");
    EXPECT_EQ(shown(), QStringList{"慢阻肺急性加重"});

    // Another file opened while searching is searched at once.
    writeBytes("other.txt", gbk(QStringLiteral("慢性阻塞性肺疾病\r\n𠀀慢阻肺\r\n")));
    ASSERT_TRUE(runHandler([this] { m_editor->OpenPhraseFile("diagnosis", "other.txt"); }));
    EXPECT_EQ(shown(), (QStringList{"𠀀慢阻肺", "慢性阻塞性肺疾病"}));

    // Punctuation, emoji, full-width letters and a long paste give an answer, never a hang.
    const QString inputs[] = {"，。！？", "😀", "ＭＺＦ", QString(1000, QChar(u'慢')), "%1%s\\"};
    for (const QString &input : inputs) {
        m_box->setText(input);
        EXPECT_EQ(shown().isEmpty(), input != "ＭＺＦ") << input.left(10).toStdString();
    }
    m_box->clear();
    EXPECT_FALSE(memo->isHidden());
}
