/*
 * Exercises the examination window TForm5 on top of the BuilderWindowTest fixture, which supplies
 * the record session, the main window and recorded dialog messages. Each test builds a fresh form
 * whose phrase-folder callback counts its calls and can write examine.txt. Tests fill the
 * blood-count edits or the memo and click Button3 to append a line to the session's "fuzhu" field.
 * They also drop down the names combo, which reloads its list from examine.txt in the shared data
 * folder.
 */
#include "builders/TForm5.h"
#include "BuilderWindowTest.h"
#include "text/PhraseFile.h"
#include "ui/DropDownComboBox.h"

#include <QDateEdit>
#include <QFile>
#include <QPlainTextEdit>

namespace {

// The whole information message expected when any of the four required blood-count values is
// blank; tests compare it as the complete message list.
const QString kIncomplete = QStringLiteral("血常规必填项目（WBC、RBC、HGB、Plt）不全，请重新填写！");

class ExaminationWindowTest : public BuilderWindowTest
{
protected:
    void SetUp() override
    {
        BuilderWindowTest::SetUp();
        // Built after the base SetUp so m_session exists; the lambda is the form's way to open the
        // phrase folder, run on each drop-down as m_folderOpenings shows.
        m_form = std::make_unique<TForm5>(m_session.get(), [this] { openPhraseFolder(); });
    }

    // Stands in for the main window's phrase-folder reading; a test may make it
    // provide examine.txt, which shows that it runs before the file is read.
    void openPhraseFolder()
    {
        // Counted so tests can check that the folder is opened exactly once per drop-down.
        ++m_folderOpenings;
        // When empty, examine.txt is left as it is, so a test that sets nothing sees no file at
        // all.
        if (!m_examineOnOpening.isEmpty())
            text::writePhraseText(examinePath(), m_examineOnOpening);
    }

    QString examinePath() const { return text::shared().dataFolder() + QStringLiteral("examine.txt"); }
    DropDownComboBox *names() { return child<DropDownComboBox>(m_form.get(), "ComboBox1"); }
    QComboBox *place() { return child<QComboBox>(m_form.get(), "ComboBox2"); }
    QString fuzhu() const { return m_session->value(QStringLiteral("fuzhu")); }

    // Opening then closing the popup is what makes the form reload its list; counts are only
    // checked after this.
    void dropDownNames()
    {
        names()->showPopup();
        names()->hidePopup();
    }

    // The order of the expected line shows the mapping: Edit2 WBC, Edit7 RBC, Edit8 HGB, Edit10
    // PLT.
    void fillBloodCount(const QString &wbc, const QString &rbc, const QString &hgb, const QString &plt)
    {
        setText(m_form.get(), "Edit2", wbc);
        setText(m_form.get(), "Edit7", rbc);
        setText(m_form.get(), "Edit8", hgb);
        setText(m_form.get(), "Edit10", plt);
    }

    std::unique_ptr<TForm5> m_form;
    int m_folderOpenings = 0;
    // Text written to examine.txt inside the folder callback; empty means nothing is written.
    QString m_examineOnOpening;
};

} // namespace

// Defaults: the name text is set but the list is empty until a drop-down, and the date is shown
// without leading zeros.
TEST_F(ExaminationWindowTest, StartsOnTheBloodRoutineOfTheEighthOfMay2007)
{
    EXPECT_EQ(m_form->windowTitle(), "辅  助  检  查");
    EXPECT_EQ(names()->currentText(), "血常规");
    EXPECT_EQ(names()->count(), 0);
    EXPECT_EQ(names()->maxVisibleItems(), 20);
    auto *date = child<QDateEdit>(m_form.get(), "DateTimePicker1");
    EXPECT_EQ(date->date(), QDate(2007, 5, 8));
    EXPECT_EQ(date->text(), "2007-5-8");
    EXPECT_EQ(place()->currentText(), "本院");
    EXPECT_EQ(place()->itemText(1), "外院");
}

// Each Button3 click joins a new line to fuzhu after "\r\n". The blood-routine name builds its
// line from the number edits (Edit4 and Edit5 give N% and L%) and ignores Memo2. Any other name
// takes the memo with its line breaks dropped, so "双肺纹理增粗\n心影不大\n" becomes one run of text.
TEST_F(ExaminationWindowTest, PostAppendsLinesAndStaysOpen)
{
    m_session->fill(QStringLiteral("fuzhu"), QStringLiteral("心电图：正常"));
    m_session->post();

    m_form->showOverMainWindow();
    fillBloodCount("5.6", "4.5", "130", "200");
    setText(m_form.get(), "Edit4", "65");
    setText(m_form.get(), "Edit5", "30");
    child<QPlainTextEdit>(m_form.get(), "Memo2")->setPlainText("血常规里不写这段");
    click(m_form.get(), "Button3");
    const QString blood =
        "血常规（2007-5-8，本院）：WBC：5.6X10^9/L、N:65%、L:30%、RBC：4.5X10^12/L、HGB：130 g/L、"
        "PLT：200X10^9/L。";
    EXPECT_EQ(fuzhu(), "心电图：正常\r\n" + blood);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_FALSE(m_main.isEnabled());

    // Another examination from the memo, with another date and place.
    names()->setEditText("胸片");
    place()->setCurrentIndex(1);
    child<QDateEdit>(m_form.get(), "DateTimePicker1")->setDate(QDate(2024, 11, 3));
    child<QPlainTextEdit>(m_form.get(), "Memo2")->setPlainText("双肺纹理增粗\n心影不大\n");
    click(m_form.get(), "Button3");
    const QString chest = "胸片（2024-11-3，外院）：双肺纹理增粗心影不大";
    EXPECT_EQ(fuzhu(), "心电图：正常\r\n" + blood + "\r\n" + chest);
    EXPECT_TRUE(m_dialogs.informations.isEmpty());

    // The clicks only change the session's value; this post is what stores the appended text into
    // record m_firstId.
    m_session->post();
    EXPECT_EQ(stored(m_firstId, "fuzhu"), fuzhu());

    click(m_form.get(), "Button1"); // Close
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_TRUE(m_main.isEnabled());
    // Reopening keeps the last name and place rather than going back to the defaults.
    m_form->showOverMainWindow();
    EXPECT_EQ(names()->currentText(), "胸片");
    EXPECT_EQ(place()->currentText(), "外院");
}

// Blank, spaces and a tab all count as missing. A name with surrounding spaces is still treated as
// blood routine, so its check is not skipped.
TEST_F(ExaminationWindowTest, MissingRequiredBloodValueShowsTheMessageAndWritesNothing)
{
    struct Case
    {
        const char *missing;
        QString wbc, rbc, hgb, plt;
    };
    const Case cases[] = {
        {"WBC", "", "4.5", "130", "200"}, {"RBC", "5.6", "  ", "130", "200"},
        {"HGB", "5.6", "4.5", "", "200"}, {"PLT", "5.6", "4.5", "130", "\t"},
        {"all", "", "", "", ""},
    };
    m_form->showOverMainWindow();
    names()->setEditText(" 血常规 ");
    for (const Case &c : cases) {
        // Cleared so each case's expectation sees only the message from its own click.
        m_dialogs.informations.clear();
        fillBloodCount(c.wbc, c.rbc, c.hgb, c.plt);
        click(m_form.get(), "Button3");
        EXPECT_EQ(m_dialogs.informations, QStringList{kIncomplete}) << c.missing;
        EXPECT_EQ(fuzhu(), "") << c.missing;
        // Browse state shows that the refused click left the session as it was.
        EXPECT_EQ(m_session->state(), RecordSession::State::Browse) << c.missing;
        EXPECT_TRUE(m_form->isVisible()) << c.missing;
    }
    EXPECT_TRUE(m_dialogs.errors.isEmpty());
}

// The callback writes the three lines only during the drop-down, so the list can only hold them if
// the file is read after the callback; the typed text survives the reload.
TEST_F(ExaminationWindowTest, DropDownReadsExamineTxtAfterOpeningThePhraseFolder)
{
    m_examineOnOpening = QStringLiteral("血常规\r\n尿常规\r\n肝功能\r\n");
    names()->setEditText("自己写的");
    dropDownNames();
    EXPECT_EQ(m_folderOpenings, 1);
    ASSERT_EQ(names()->count(), 3);
    EXPECT_EQ(names()->itemText(2), "肝功能");
    EXPECT_EQ(names()->currentText(), "自己写的");
    EXPECT_TRUE(m_dialogs.errors.isEmpty());

    // The file is read again at every drop-down.
    m_examineOnOpening = QStringLiteral("心电图\r\n");
    dropDownNames();
    EXPECT_EQ(m_folderOpenings, 2);
    ASSERT_EQ(names()->count(), 1);
    EXPECT_EQ(names()->itemText(0), "心电图");
}

// Without examine.txt, one error names the file and the list stays empty. After a good read of 2
// items, deleting the file gives a second error but leaves those 2 items and the typed "B超".
TEST_F(ExaminationWindowTest, MissingExamineTxtShowsTheErrorAndKeepsTheList)
{
    dropDownNames();
    ASSERT_EQ(m_dialogs.errors.size(), 1);
    EXPECT_TRUE(m_dialogs.errors[0].contains("examine.txt")) << m_dialogs.errors[0].toStdString();
    EXPECT_EQ(names()->count(), 0);
    EXPECT_EQ(names()->currentText(), "血常规");

    text::writePhraseText(examinePath(), QStringLiteral("血常规\r\n尿常规\r\n"));
    dropDownNames();
    ASSERT_EQ(names()->count(), 2);
    ASSERT_TRUE(QFile::remove(examinePath()));
    names()->setEditText("B超");
    dropDownNames();
    EXPECT_EQ(m_dialogs.errors.size(), 2);
    EXPECT_EQ(names()->count(), 2);
    EXPECT_EQ(names()->itemText(1), "尿常规");
    EXPECT_EQ(names()->currentText(), "B超");
}
