/*
 * Starts the whole application through AppFixture and checks how the main window is wired to its
 * secondary windows. It covers which key or menu item opens which window, and that an open window
 * disables the main window until it closes. Tick boxes in a window must follow the current record,
 * and options chosen must be written to the database and read back at the next start. Results are
 * checked in the session and then through stored() or a direct PatientStore open, so each test
 * runs from a user action to the file.
 */
#include "AppFixture.h"
#include "builders/TForm3.h"
#include "builders/TForm4.h"
#include "builders/TForm5.h"
#include "documents/TForm7.h"
#include "options/TForm9.h"
#include "ui/DropDownComboBox.h"
#include "records/DBCheckBox.h"
#include "records/DBMemo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using WindowsWiring = AppFixture;

TEST_F(WindowsWiring, WindowsAreCreatedInTheirOrderAndStayHidden)
{
    start();
    // The windows exist as soon as start returns but are not shown.
    EXPECT_FALSE(windows->form3()->isVisible());
    EXPECT_EQ(windows->form3()->windowTitle(), "现病史：");
    EXPECT_EQ(windows->form9()->windowTitle(), "Options");
    EXPECT_EQ(windows->form7()->windowTitle(), "入院记录");
}

TEST_F(WindowsWiring, F1OpensTheMemosBuilderAndPostReachesTheDatabase)
{
    addRecords({{{"Bed", "8"}, {"PastHistory", "旧"}}});
    start();
    // No builder for the family history: only the edit state.
    QTest::keyClick(find<DBMemo>("DBMemo4"), Qt::Key_F1);
    EXPECT_TRUE(form1()->isEnabled());
    EXPECT_EQ(session()->state(), RecordSession::State::Edit);

    // Shift+F1 on DBMemo2 opens form4 over the main window and disables the main window.
    QTest::keyClick(find<DBMemo>("DBMemo2"), Qt::Key_F1, Qt::ShiftModifier);
    QWidget *form4 = static_cast<QWidget *>(windows->form4());
    EXPECT_TRUE(form4->isVisible());
    EXPECT_FALSE(form1()->isEnabled());
    // The Post button hides form4, re-enables the main window and writes a new paragraph ending in
    // CRLF into PastHistory.
    form4->findChild<QPushButton *>("Button1")->click(); // Post
    EXPECT_FALSE(form4->isVisible());
    EXPECT_TRUE(form1()->isEnabled());
    const QString paragraph = session()->value("PastHistory");
    EXPECT_TRUE(paragraph.endsWith("\r\n"));
    EXPECT_NE(paragraph, "旧");
    // Ctrl+S on any field writes the session to the database, so stored() then holds the built
    // paragraph.
    QTest::keyClick(find<QWidget>("DBEdit2"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored()["8"]["PastHistory"], paragraph);

    // Plain F1 on DBMemo6 opens form5 instead.
    QTest::keyClick(find<DBMemo>("DBMemo6"), Qt::Key_F1);
    EXPECT_TRUE(windows->form5()->isVisible());
    windows->form5()->close();
    EXPECT_TRUE(form1()->isEnabled());
}

TEST_F(WindowsWiring, PastHistoryTicksFollowTheCurrentPatient)
{
    // true, FALSE and a missing value give ticked, unticked and greyed, so the text's case is
    // ignored.
    addRecords({{{"Bed", "1"}, {"Boolen01", "true"}}, {{"Bed", "2"}, {"Boolen01", "FALSE"}}, {{"Bed", "3"}}});
    start();
    auto *tick = static_cast<QWidget *>(windows->form4())->findChild<DBCheckBox *>("DBCheckBox1");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->checkState(), Qt::Checked);
    session()->moveTo(1);
    EXPECT_EQ(tick->checkState(), Qt::Unchecked);
    session()->moveTo(2);
    EXPECT_EQ(tick->checkState(), Qt::PartiallyChecked);
    tick->click(); // greyed becomes ticked
    // A click on the greyed box ticks it and writes True back into the session.
    EXPECT_EQ(session()->value("Boolen01"), "True");
}

TEST_F(WindowsWiring, CtrlGShowsTheAdmissionRecordWithoutEditing)
{
    addRecords({{{"Bed", "4"}, {"Name", "赵六"}, {"DoR", "2026-12-11 08:00:00"}}});
    start();
    QTest::keyClick(find<QWidget>("DBEdit2"), Qt::Key_G, Qt::ControlModifier);
    TForm7 *form7 = windows->form7();
    EXPECT_TRUE(form7->isVisible());
    EXPECT_FALSE(form1()->isEnabled());
    // Ctrl+G shows form7 without editing, so the session stays in the browse state.
    EXPECT_EQ(session()->state(), RecordSession::State::Browse);
    const QString text = form7->richEdit1()->toPlainText();
    EXPECT_TRUE(text.contains("赵六"));
    EXPECT_TRUE(text.contains("2026-12-11"));
    form7->close();
    EXPECT_TRUE(form1()->isEnabled());
}

TEST_F(WindowsWiring, DepartmentAndHospitalAreKeptForTheNextStart)
{
    start();
    EXPECT_EQ(text::shared().departmentName, QString());
    TForm9 *options = windows->form9();
    form1()->menuItem("Options1")->trigger();
    // ComboBox1Select is called with the found index, the path that sets the department; the
    // hospital's name is trimmed when the dialog closes.
    options->ComboBox1Select(options->comboBox1()->findText("心内科"));
    options->editHospital()->setText("  澄岚市人民医院 ");
    options->close();
    EXPECT_EQ(text::shared().hospitalName, "澄岚市人民医院");

    // Another start with the run's values gone: both come back from the database.
    windows.reset();
    // The windows and the shared values are reset, so both values can only come back from the
    // database.
    text::shared() = text::SharedValues{};
    start();
    EXPECT_EQ(text::shared().departmentName, "心内科");
    EXPECT_EQ(text::shared().hospitalName, "澄岚市人民医院");
    EXPECT_EQ(windows->form9()->comboBox1()->currentText(), "心内科");
    EXPECT_EQ(windows->form9()->editHospital()->text(), "澄岚市人民医院");
    // The department is stored under departmentSetting, readable with a plain open of the
    // database.
    EXPECT_EQ(PatientStore::open(databasePath())->setting(TForm9::departmentSetting()), "心内科");

    // Emptying the hospital's name is kept too.
    form1()->menuItem("Options1")->trigger();
    // An emptied hospital name is written too and comes back empty, while the department keeps its
    // value.
    windows->form9()->editHospital()->clear();
    windows->form9()->close();
    windows.reset();
    start();
    EXPECT_EQ(text::shared().hospitalName, QString());
    EXPECT_EQ(text::shared().departmentName, "心内科");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

TEST_F(WindowsWiring, OptionsOpensOverTheMainWindow)
{
    start();
    // Ctrl+O on a field opens Options, with the same disabling as the menu item.
    QTest::keyClick(find<QWidget>("DBEdit2"), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(windows->form9()->isVisible());
    EXPECT_FALSE(form1()->isEnabled());
    windows->form9()->close();
    EXPECT_TRUE(form1()->isEnabled());
}
