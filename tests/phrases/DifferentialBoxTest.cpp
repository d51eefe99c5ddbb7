/*
 * Tests the differential-diagnosis box on an editable drop-down combo named ComboBox4. Each
 * drop-down reads the names in differential.txt again, and choosing a name hands that name's
 * section from differentials.txt to a receiver. The fixture puts the combo, a template editor tab
 * and its editor on one window and builds the box over them. Sections handed over are collected in
 * m_received in order, and ScriptedDialogs records any error messages. Each test writes GBK files
 * into the test folder before dropping down or choosing.
 */
#include "phrases/DifferentialBox.h"
#include "phrases/TemplateEditor.h"
#include "phrases/TemplateEditorTab.h"
#include "PhraseTestFolder.h"
#include "ScriptedDialogs.h"
#include "ui/DropDownComboBox.h"
#include "ui/FileListBox.h"

#include <QKeyEvent>
#include <QLineEdit>

class DifferentialBoxTest : public PhraseTestFolder
{
protected:
    void SetUp() override
    {
        PhraseTestFolder::SetUp();
        m_combo = new DropDownComboBox(&m_window);
        m_combo->setObjectName("ComboBox4");
        m_tab = new TemplateEditorTab(&m_window);
        m_editor = new TemplateEditor(m_tab, &m_window);
        // Built last, over the combo and the editor that already exist; its section receiver
        // appends to m_received, which the tests compare item by item.
        m_box = new DifferentialBox(m_combo, m_editor, &m_window);
        m_box->setSectionReceiver([this](const QString &text) { m_received << text; });
        m_window.resize(400, 300);
        m_window.show();
    }

    QStringList items() const
    {
        QStringList list;
        for (int i = 0; i < m_combo->count(); ++i)
            list << m_combo->itemText(i);
        return list;
    }

    // Opening the popup is what makes the box read differential.txt again, as the item lists after
    // each call show; it is closed at once so no popup stays open.
    void dropDown()
    {
        m_combo->showPopup();
        m_combo->hidePopup();
    }

    // Press and release go straight to the target with sendEvent, so no focus or visible popup is
    // needed for the key to arrive.
    void key(QWidget *target, int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }

    // Collects error messages in errors instead of showing them; the tests count them and look for
    // the file path in the text.
    ScriptedDialogs m_dialogs;
    QWidget m_window;
    DropDownComboBox *m_combo = nullptr;
    TemplateEditorTab *m_tab = nullptr;
    TemplateEditor *m_editor = nullptr;
    DifferentialBox *m_box = nullptr;
    QStringList m_received;
};

TEST_F(DifferentialBoxTest, DropDownReadsTheNamesAgainAndKeepsThemOnError)
{
    EXPECT_TRUE(m_combo->isEditable());
    dropDown();
    ASSERT_EQ(m_dialogs.errors.size(), 1); // none before the first successful reading
    EXPECT_TRUE(m_dialogs.errors.front().contains(dataPath("differential.txt")));
    EXPECT_TRUE(items().isEmpty());

    // CR LF line ends with a blank middle line: the blank line becomes an item of its own, giving
    // three items.
    writeBytes("differential.txt", gbk("肺炎\r\n\r\n冠心病"));
    dropDown();
    EXPECT_EQ(items(), (QStringList{"肺炎", "", "冠心病"}));
    // A successful reading also points the editor tab's file list at the data folder; directory()
    // has no trailing slash where dataFolder() has one.
    EXPECT_EQ(m_tab->FileListBox1()->directory() + "/", text::shared().dataFolder());

    // Text typed before the reload survives it, so reading the names again leaves the edit part
    // alone; LF-only line ends read the same as CR LF.
    m_combo->setEditText("心衰");
    writeBytes("differential.txt", gbk("心衰\n脑梗死\n"));
    dropDown();
    EXPECT_EQ(items(), (QStringList{"心衰", "脑梗死"}));
    EXPECT_EQ(m_combo->currentText(), "心衰");

    // With the file gone the reading fails again, raising the error count to two, while the
    // earlier two items stay.
    QFile::remove(dataPath("differential.txt"));
    dropDown();
    EXPECT_EQ(m_dialogs.errors.size(), 2);
    EXPECT_EQ(items(), (QStringList{"心衰", "脑梗死"}));
    EXPECT_TRUE(m_received.isEmpty());
}

TEST_F(DifferentialBoxTest, ChoosingANameHandsOverItsSection)
{
    writeBytes("differential.txt", gbk("肺炎\r\n哮喘\r\n\r\n"));
    writeBytes("differentials.txt",
               gbk("说明行\r\n<section.肺炎> 社区获得性\r\n诊断依据：\r\n\r\n鉴别诊断：\r\n"
                   "见上 </section>\r\n<section.>\r\n空名\r\n</section>\r\n"));
    dropDown();
    // Item 0 is 肺炎. The line before the first header, the rest of the header line and the 见上
    // before the closing tag are all left out. That leaves the three whole lines between them,
    // blank one included, each ending in CR LF.
    m_box->ComboBox4Select(0);
    m_box->ComboBox4Select(1); // no section: an empty text
    m_box->ComboBox4Select(2); // the empty name searches "<section.>"
    EXPECT_EQ(m_received, (QStringList{QStringLiteral("诊断依据：\r\n\r\n鉴别诊断：\r\n"), QString(),
                                       QStringLiteral("空名\r\n")}));
    EXPECT_TRUE(m_dialogs.errors.isEmpty());

    // Without differentials.txt, choosing reports one error naming its path and hands nothing
    // over, so m_received keeps its three entries.
    QFile::remove(dataPath("differentials.txt"));
    m_box->ComboBox4Select(0);
    ASSERT_EQ(m_dialogs.errors.size(), 1);
    EXPECT_TRUE(m_dialogs.errors.front().contains(dataPath("differentials.txt")));
    EXPECT_EQ(m_received.size(), 3);
}

TEST_F(DifferentialBoxTest, ChoosingByKeysCountsButTypingANameDoesNot)
{
    writeBytes("differential.txt", gbk("肺炎\r\n哮喘\r\n"));
    writeBytes("differentials.txt",
               gbk("<section.肺炎>\r\nP\r\n</section>\r\n<section.哮喘>\r\nA\r\n</section>\r\n"));
    dropDown();
    m_combo->setFocus();

    // A typed name that matches an item, ended with Return or by leaving the box.
    m_combo->setEditText("哮喘");
    // Return and a focus-out on the edit part both end the typing, yet neither hands over a
    // section, although 哮喘 is in the list.
    key(m_combo, Qt::Key_Return);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(m_combo->lineEdit(), &out);
    EXPECT_TRUE(m_received.isEmpty());

    // Down in the closed box chooses the next item of the list.
    m_combo->setCurrentIndex(0);
    // Down from 肺炎 at index 0 selects 哮喘 at index 1, whose section is the single line A.
    key(m_combo, Qt::Key_Down);
    EXPECT_EQ(m_received, QStringList{"A\r\n"});
}
