/*
 * Drives the main window through AppFixture. Each test seeds records with addRecords, calls
 * start(), then acts through menu actions, shortcuts, mouse clicks or session() calls. It then
 * checks widget state, the RecordSession state, the stored() table and the prompts the fixture's
 * dialogs object records. Answers to input, confirm, file and filter prompts are queued in dialogs
 * before the action that asks them, and an unanswered input prompt counts as Cancel. stored()
 * reads what reached the table, so it tells posted edits apart from ones still pending in the
 * session.
 */
#include "AppFixture.h"
#include "records/DBCtrlGrid.h"
#include "records/DBEdit.h"
#include "records/DBMemo.h"
#include "records/DBNavigator.h"
#include "ui/LongWork.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using MainWindow = AppFixture;

// Checks the start-up state: caption, application name, both tab widgets, which navigator buttons
// carry captions or show, and every menu item's caption, shortcut and visibility.
TEST_F(MainWindow, StartsWithCaptionTabsNavigatorsAndMenu)
{
    start();
    EXPECT_EQ(form1()->windowTitle(), "Quillcase BetaVersion-0.03.8");
    EXPECT_EQ(QApplication::applicationName(), "Quillcase");
    // The shared text settings must point at the same application folder the fixture started from.
    EXPECT_EQ(text::shared().applicationFolder, folder());

    QTabWidget *left = find<QTabWidget>("PageControl2");
    QTabWidget *right = find<QTabWidget>("PageControl1");
    QStringList leftTabs, rightTabs;
    // Joining caption and object name as "caption/name" checks the tab order and which page sits
    // under each caption in one comparison.
    for (int i = 0; i < left->count(); ++i)
        leftTabs << left->tabText(i) + "/" + left->widget(i)->objectName();
    for (int i = 0; i < right->count(); ++i)
        rightTabs << right->tabText(i) + "/" + right->widget(i)->objectName();
    EXPECT_EQ(leftTabs, (QStringList{"入院记录/TabSheet5", "体格检查/TabSheet6", "辅检诊断/TabSheet8",
                                     "首次病程/TabSheet11", "图片资料/TabSheet12", "病程记录/TabSheetCourse"}));
    EXPECT_EQ(rightTabs, (QStringList{"病人管理/TabSheet1", "体格检查/TabSheet2", "模板编辑/TabSheet10"}));
    EXPECT_EQ(left->currentIndex(), 0);
    EXPECT_EQ(right->currentIndex(), 0);

    auto *nav1 = find<DBNavigator>("DBNavigator1");
    EXPECT_EQ(nav1->button(DBNavigator::Post)->text(), "存档");
    EXPECT_EQ(nav1->button(DBNavigator::Cancel)->text(), "取消");
    EXPECT_EQ(nav1->button(DBNavigator::First)->text(), "首笔");
    // DBNavigator1 captions Post, Cancel and First but hides First. isVisibleTo is used so the
    // answer does not depend on whether the top-level window is mapped.
    EXPECT_FALSE(nav1->button(DBNavigator::First)->isVisibleTo(nav1));
    // The other three navigators keep an uncaptioned but visible Post button, disabled because the
    // session starts in Browse with nothing to post.
    for (const char *name : {"DBNavigator2", "DBNavigator3", "DBNavigator4"}) {
        auto *nav = find<DBNavigator>(name);
        EXPECT_TRUE(nav->button(DBNavigator::Post)->text().isEmpty()) << name;
        EXPECT_TRUE(nav->button(DBNavigator::Post)->isVisibleTo(nav));
        EXPECT_FALSE(nav->button(DBNavigator::Post)->isEnabled()); // Browse
    }

    // Each entry gives the action's object name, caption, shortcut and visibility. The
    // separator-like items carry a row of hyphens as text, and N2 is the only hidden item.
    struct Item { const char *name, *caption; QKeySequence shortcut; bool visible; };
    const Item items[] = {
        {"N3", "新建", QKeySequence("Ctrl+N"), true},     {"N4", "保存", QKeySequence("Ctrl+S"), true},
        {"N6", "删除", QKeySequence("Ctrl+E"), true},     {"N5", "-------------", QKeySequence(), true},
        {"N8", "备份至文件", QKeySequence("Ctrl+B"), true}, {"N9", "由文件恢复", QKeySequence("Ctrl+R"), true},
        {"N7", "-------------", QKeySequence(), true},   {"Exit1", "退出", QKeySequence("Ctrl+Q"), true},
        {"Generate1", "病历生成 （&Generate）", QKeySequence("Ctrl+G"), true},
        {"N2", "压缩病历资料库并退出程序", QKeySequence(), false},
        {"Options1", "选项     （&Options）", QKeySequence("Ctrl+O"), true},
        {"About1", "关于", QKeySequence(), true},         {"N1", "帮助", QKeySequence("Ctrl+H"), true},
        {"N10", "退出(&Q)", QKeySequence(), true},
    };
    for (const Item &item : items) {
        QAction *action = form1()->menuItem(item.name);
        // ASSERT ends the test on a missing action, since the checks below would dereference a
        // null pointer.
        ASSERT_TRUE(action) << item.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption)) << item.name;
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
        EXPECT_EQ(action->isVisible(), item.visible) << item.name;
    }
    QStringList menus;
    for (QAction *action : form1()->menuBar()->actions())
        menus << action->text();
    // The bar holds exactly these four entries in this order; the fourth shares its caption with
    // N10.
    EXPECT_EQ(menus, (QStringList{"文件(&F)", "工具(&T)", "帮助(&H)", "退出(&Q)"}));
    // The hyphen items do nothing when chosen.
    form1()->menuItem("N5")->trigger();
    EXPECT_TRUE(dialogs.informations.isEmpty() && dialogs.confirmations.isEmpty());
}

// Checks the admission-record labels by caption and width, then that every non-flag column in
// columns::all() has a widget named by its control field.
TEST_F(MainWindow, LabelsOfTheAdmissionRecordCarryTheirCaptions)
{
    start();
    const std::pair<const char *, const char *> labels[] = {
        {"Label22", "姓名："}, {"Label21", "出 生 地："}, {"Label6", "性别："},   {"Label18", "职  业："},
        {"Label5", "年龄："},  {"Label4", "入院日期："},  {"Label93", "民族："},  {"Label3", "记录日期："},
        {"Label2", "婚姻："},  {"Label15", "病史陈述者："}, {"Label9", "主诉："}, {"Label8", "现病史："},
        {"Label19", "既往史："}, {"Label10", "个人史："}, {"Label11", "家族史："}, {"Label14", "入院诊断："},
    };
    for (const auto &[name, caption] : labels) {
        auto *label = find<QLabel>(name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(caption));
        EXPECT_GE(label->width(), label->sizeHint().width()) << name; // not clipped
    }
    // Every column has its control, named as the table names it.
    for (const Column &column : columns::all()) {
        if (column.kind == ColumnKind::Flag)
            continue; // the ticks live in the past-history builder
        EXPECT_TRUE(find<QWidget>(column.control)) << column.name;
    }
    // The tooltips tell which trigger each field accepts: DBMemo1 both F1 and a double-click,
    // DBMemo6 only F1, DBEdit18 only a double-click.
    EXPECT_EQ(find<QWidget>("DBMemo1")->toolTip(), "F1键、双击有效");
    EXPECT_EQ(find<QWidget>("DBMemo6")->toolTip(), "F1键有效");
    EXPECT_EQ(find<QWidget>("DBEdit18")->toolTip(), "双击有效");
}

// Feeds the new-record prompt one answer per case, checking each rejection's message while the
// session stays in Browse with its single row; then a valid bed is added.
TEST_F(MainWindow, NewRecordAnswers)
{
    addRecords({{{"Bed", "7"}, {"Name", "王五"}}});
    start();
    struct Case
    {
        // std::nullopt is the cancelled prompt, printed as "<cancel>" when a case fails.
        std::optional<QString> answer;
        QString information; // expected information message, empty for none
        // Expected error text, empty for none; only the non-integer answer produces one.
        QString error;
    };
    // Blank and all-space answers are dropped silently. 0 and -3 are refused as not positive, and
    // 100 as too large. "abc" fails integer parsing. " 7 " is trimmed to 7, a bed that already
    // exists from addRecords.
    const Case cases[] = {
        {std::nullopt, "", ""},
        {QString(""), "", ""},
        {QString("   "), "", ""},
        {QString("0"), "床号不能为零或负值！", ""},
        {QString("-3"), "床号不能为零或负值！", ""},
        {QString("100"), "晕，你家哪有这么多床！", ""},
        {QString("abc"), "", "'abc' is not a valid integer value."},
        {QString(" 7 "), "床号7已经存在，继续编辑或删除重建！", ""},
    };
    for (const Case &c : cases) {
        // Both lists are cleared per case so join("") compares only this trigger's output.
        dialogs.informations.clear();
        dialogs.errors.clear();
        dialogs.inputAnswers.push_back(c.answer);
        form1()->menuItem("N3")->trigger();
        // Every case, cancelled ones included, must still have shown the bed-number prompt.
        EXPECT_EQ(dialogs.inputCaptions.last(), "请输入床号！");
        EXPECT_EQ(dialogs.informations.join(""), c.information) << c.answer.value_or("<cancel>").toStdString();
        EXPECT_EQ(dialogs.errors.join(""), c.error);
        EXPECT_EQ(session()->state(), RecordSession::State::Browse);
        EXPECT_EQ(session()->rowCount(), 1);
    }

    // Surrounding spaces are trimmed, so the bed field shows "12" and the session enters Insert.
    dialogs.inputAnswers.push_back(QString(" 12 "));
    form1()->menuItem("N3")->trigger();
    EXPECT_EQ(session()->state(), RecordSession::State::Insert);
    EXPECT_EQ(find<QLineEdit>("DBEdit1")->text(), "12");
    dialogs.inputAnswers.push_back(QString("99"));
    form1()->menuItem("N3")->trigger(); // stores 12 first, then appends 99
    form1()->menuItem("N4")->trigger();
    const auto records = stored();
    EXPECT_TRUE(records.contains("12"));
    EXPECT_TRUE(records.contains("99"));
    // Rows come in numeric bed order, so the seeded bed 7 stays first and 12, 99 follow.
    EXPECT_EQ(session()->listValue(0, 0), "7");
    EXPECT_EQ(session()->listValue(1, 0), "12");
    EXPECT_EQ(session()->listValue(2, 0), "99");
}

// Sends each shortcut as a key click to a focused edit field, so the shortcut route is tested
// rather than trigger().
TEST_F(MainWindow, ShortcutsTriggerTheirItems)
{
    addRecords({{{"Bed", "3"}}});
    start();
    QWidget *focus = find<QWidget>("DBEdit2");
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier); // nothing answered: Cancel
    EXPECT_EQ(dialogs.inputCaptions, QStringList{"请输入床号！"});
    // Delete is confirmed, yet only an information message follows and the table keeps its one
    // record.
    dialogs.confirmAnswers.push_back(true);
    QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(dialogs.confirmations, QStringList{"删除记录？"});
    EXPECT_EQ(dialogs.informations, QStringList{"出于安全考虑，此功能被取消！"});
    EXPECT_EQ(stored().size(), 1);

    // Typing into the name field puts the session into Edit; Ctrl+S then posts it and returns to
    // Browse.
    type(focus, "李");
    EXPECT_EQ(session()->state(), RecordSession::State::Edit);
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(session()->state(), RecordSession::State::Browse);
    EXPECT_EQ(stored()["3"]["Name"], "李");

    // In a memo, whose key releases put the record into edit, the release of Ctrl+S and then
    // of Ctrl leave the stored record in browse state.
    auto *memo = find<QWidget>("DBMemo1");
    memo->setFocus();
    type(memo, "咳嗽");
    // Ctrl is pressed and released around the Ctrl+S click so the memo sees the separate Ctrl
    // release described above.
    QTest::keyPress(memo, Qt::Key_Control);
    QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
    QTest::keyRelease(memo, Qt::Key_Control);
    EXPECT_EQ(session()->state(), RecordSession::State::Browse);
    // Any stored value containing the typed text passes, so the memo's column name is not assumed.
    EXPECT_TRUE(stored()["3"].values().join("|").contains("咳嗽"));

    QTest::keyClick(focus, Qt::Key_B, Qt::ControlModifier); // backup chooser, cancelled
    ASSERT_EQ(dialogs.fileInitialNames.size(), 1);
    // The proposed name sits under the data folder's backups folder with a fixed prefix; the
    // clock-dependent rest is not compared.
    EXPECT_TRUE(dialogs.fileInitialNames[0].startsWith(dataFolder() + "backups/Quillcase-备份-"));
    QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier); // restore: nothing at all
    // informations still holds only the delete attempt's message, so restore added none.
    EXPECT_EQ(dialogs.informations.size(), 1);
}

// Edits the first panel's patient, clicks the other panel, and checks the edit was posted and the
// fields now show the second patient.
TEST_F(MainWindow, ClickingAnotherPatientStoresTheEdits)
{
    addRecords({{{"Bed", "10"}, {"Name", "甲"}}, {{"Bed", "2"}, {"Name", "乙"}}});
    start();
    auto *grid = find<DBCtrlGrid>("DBCtrlGrid1");
    EXPECT_EQ(grid->panelText(0, 0), "2"); // bed 2 before bed 10
    EXPECT_EQ(grid->panelText(1, 0), "10");
    auto *name = find<QLineEdit>("DBEdit2");
    name->setFocus();
    name->selectAll();
    type(name, "乙改");
    // The grid panel mirrors the typed name before any post.
    EXPECT_EQ(grid->panelText(0, 2), "乙改");
    grid->clickPanel(1);
    EXPECT_EQ(session()->currentRow(), 1);
    EXPECT_EQ(name->text(), "甲");
    EXPECT_EQ(stored()["2"]["Name"], "乙改");
    // An unchanged edit is cancelled on leaving, not stored.
    QTest::keyClick(find<QWidget>("DBMemo1"), Qt::Key_Left);
    EXPECT_EQ(session()->state(), RecordSession::State::Edit);
    grid->clickPanel(0);
    EXPECT_EQ(session()->state(), RecordSession::State::Browse);
}

// PriDiagnosis is derived only on DBNavigator1's Post, from the trimmed first diagnosis line: "
// 高血压病  \r\n冠心病\r\n" yields "高血压病".
TEST_F(MainWindow, PrincipalDiagnosisFollowsNavigatorPostOnly)
{
    addRecords({{{"Bed", "1"}}});
    start();
    session()->fill("diagnosis", "  高血压病  \r\n冠心病\r\n");
    form1()->menuItem("N4")->trigger(); // Ctrl+S leaves PriDiagnosis alone
    EXPECT_EQ(stored()["1"]["PriDiagnosis"], "");

    session()->fill("diagnosis", "  高血压病  \r\n冠心病\r\n"); // Edit again
    find<DBNavigator>("DBNavigator1")->button(DBNavigator::Post)->click();
    EXPECT_EQ(stored()["1"]["PriDiagnosis"], "高血压病");
    // DBEdit7 shows the derived value and must agree with the stored column.
    EXPECT_EQ(find<QLineEdit>("DBEdit7")->text(), "高血压病");

    session()->fill("diagnosis", "糖尿病");
    find<DBNavigator>("DBNavigator4")->button(DBNavigator::Post)->click(); // no before-action
    // Posting through DBNavigator4 leaves PriDiagnosis at its earlier value.
    EXPECT_EQ(stored()["1"]["PriDiagnosis"], "高血压病");
    session()->fill("diagnosis", "冠心病");
    // Cancel discards the pending edit, so neither the stored column nor DBEdit7 changes.
    find<DBNavigator>("DBNavigator3")->button(DBNavigator::Cancel)->click();
    EXPECT_EQ(stored()["1"]["PriDiagnosis"], "高血压病");
    EXPECT_EQ(find<QLineEdit>("DBEdit7")->text(), "高血压病");
}

// Fixes the clock so double-click fills of date fields give a known timestamp, then checks which
// columns the double-clicked edits fill.
TEST_F(MainWindow, DoubleClickFills)
{
    text::setClock([] { return QDateTime(QDate(2005, 3, 7), QTime(9, 15, 30)); });
    start(); // empty table: the first fill starts a new record
    QTest::mouseDClick(find<QWidget>("DBEdit8"), Qt::LeftButton);
    EXPECT_EQ(session()->state(), RecordSession::State::Insert);
    EXPECT_EQ(find<QLineEdit>("DBEdit8")->text(), "2005-03-07 09:15:30");
    // Together the three date fields fill DoA, DoR and tmp18 with the one fixed clock value.
    QTest::mouseDClick(find<QWidget>("DBEdit9"), Qt::LeftButton);
    QTest::mouseDClick(find<QWidget>("DBEdit25"), Qt::LeftButton);
    QTest::mouseDClick(find<QWidget>("DBEdit6"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("DBEdit6")->text(), "山东省澄岚市");
    form1()->menuItem("N4")->trigger();
    // No bed was entered, so the record is looked up with an empty bed key.
    const auto record = stored()[""];
    EXPECT_EQ(record["DoA"], "2005-03-07 09:15:30");
    EXPECT_EQ(record["DoR"], "2005-03-07 09:15:30");
    EXPECT_EQ(record["tmp18"], "2005-03-07 09:15:30");
    EXPECT_EQ(record["home"], "山东省澄岚市");

    // The list's diagnosis cell changes no other column on a double-click.
    QTest::mouseDClick(find<QWidget>("DBEdit7"), Qt::LeftButton);
    EXPECT_EQ(session()->state(), RecordSession::State::Browse);
}

// Closing asks to save only while an edit is pending; the answer decides whether the edit reaches
// the table, and close() succeeds either way.
TEST_F(MainWindow, ClosePromptOnlyWhileEditing)
{
    addRecords({{{"Bed", "5"}, {"Name", "旧"}}});
    start();
    EXPECT_TRUE(form1()->close()); // Browse: no question
    EXPECT_TRUE(dialogs.confirmations.isEmpty());

    // show() reopens the window so the next close goes through the same check.
    form1()->show();
    session()->fill("Name", "新");
    // Answering No discards the edit and keeps the stored name.
    dialogs.confirmAnswers.push_back(false);
    EXPECT_TRUE(form1()->close());
    EXPECT_EQ(dialogs.confirmations, QStringList{"保存修改(取消为不保存)？"});
    EXPECT_EQ(stored()["5"]["Name"], "旧");

    form1()->show();
    dialogs.confirmAnswers.push_back(true);
    EXPECT_TRUE(form1()->close());
    EXPECT_EQ(stored()["5"]["Name"], "新");
}

// Backs up through N8 four times: to a new XML file, over an existing file refused and then
// accepted, and to an unwritable path.
TEST_F(MainWindow, BackupProposesANewNameAndAsksBeforeReplacing)
{
    // The clock is set before the record is stored, so that its trail is not newer than the clock.
    text::setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(8, 5, 30)); });
    // The angle brackets and ampersand must come out escaped in the XML.
    addRecords({{{"Bed", "1"}, {"Name", "<张&三>"}}});
    start();
    session()->fill("age", "45"); // an edit in progress is posted first
    // The fixed clock 2026-12-13 08:05:30 formats as 20261213-0805, seconds dropped.
    const QString proposed = dataFolder() + "backups/Quillcase-备份-20261213-0805.dat";
    // The XML filter chosen and a name typed without an extension: ".xml" is added.
    dialogs.fileAnswers.push_back(dir.filePath("backup"));
    // Filter index 1 is the second entry of saveFilters, the XML one.
    dialogs.filterAnswers.push_back(1);
    form1()->menuItem("N8")->trigger();
    EXPECT_EQ(dialogs.fileInitialNames.last(), proposed);
    EXPECT_EQ(dialogs.saveFilters.last(), (QStringList{"加密备份 (*.dat)", "XML 备份 (*.xml)"}));
    // The backups folder is created even though the file is written elsewhere.
    EXPECT_TRUE(QFileInfo(dataFolder() + "backups").isDir());
    const QString xml = dir.filePath("backup.xml");
    ASSERT_TRUE(QFile::exists(xml));
    // Only the extended name exists; no extensionless file is left behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("backup")));
    // The pending age edit was posted before the backup was written.
    EXPECT_EQ(stored()["1"]["age"], "45");
    QFile file(xml);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("&lt;张&amp;三&gt;"));
    // Success is reported in the status bar, not through an information dialog.
    EXPECT_EQ(form1()->statusBar()->currentMessage(), "备份完成：" + xml);
    EXPECT_TRUE(dialogs.informations.isEmpty());

    // An existing file (here the RTF saved earlier) is replaced only after OK.
    const QString rtf = dir.filePath("1-张三-入院记录.rtf");
    QFile old(rtf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\\rtf1 record}");
    old.close();
    dialogs.fileAnswers.push_back(rtf);
    // Declining the replace prompt must leave the file's bytes untouched.
    dialogs.confirmAnswers.push_back(false);
    form1()->menuItem("N8")->trigger();
    EXPECT_EQ(dialogs.confirmations, QStringList{"文件“1-张三-入院记录.rtf”已存在，要替换它吗？"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "{\\rtf1 record}");
    old.close();
    dialogs.fileAnswers.push_back(rtf);
    dialogs.confirmAnswers.push_back(true);
    form1()->menuItem("N8")->trigger();
    // Accepting asked only one more confirmation, and the small file was overwritten by the
    // backup.
    EXPECT_EQ(dialogs.confirmations.size(), 2);
    EXPECT_GT(QFileInfo(rtf).size(), 1000); // the encrypted copy now

    // A place that cannot be written is refused with the reason; the run goes on.
    dialogs.fileAnswers.push_back(dir.filePath("no/such/folder/b.dat"));
    form1()->menuItem("N8")->trigger();
    EXPECT_EQ(dialogs.errors.size(), 1);
}

// A backup that takes long shows what it does, record by record (slowed by the test seam).
TEST_F(MainWindow, SlowBackupShowsItsProgress)
{
    // Eight records give enough steps to catch an intermediate progress text.
    std::vector<QHash<QString, QString>> records;
    for (int bed = 1; bed <= 8; ++bed)
        records.push_back({{"Bed", QString::number(bed)}});
    addRecords(records);
    start();
    dialogs.fileAnswers.push_back(dir.filePath("slow.xml"));
    // Each record is slowed so the progress text gets shown; resetting to 0 keeps later tests at
    // full speed.
    LongWork::slowDownForTests(100);
    form1()->menuItem("N8")->trigger();
    LongWork::slowDownForTests(0);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("slow.xml")));
    const QStringList shown = LongWork::shownForTests();
    // After seven of eight records the text reads "7 / 8"; the joined list is printed on failure.
    EXPECT_TRUE(shown.contains("正在备份病历…\n已完成 7 / 8 份病历")) << shown.join("|").toStdString();
    // Once done, neither the busy cursor nor a visible progress dialog remains.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "ProgressDialog" && w->isVisible());
}

// About disables the main window; closing it by Button2 or by its close box enables the window
// again.
TEST_F(MainWindow, AboutDisablesTheMainWindowUntilClosed)
{
    start();
    form1()->menuItem("About1")->trigger();
    QWidget *about = nullptr;
    // The about window is top-level, so it is found among topLevelWidgets by its object name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "Form8")
            about = w;
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "自由软件");
    EXPECT_EQ(about->findChild<QLabel *>("Label1")->text(), "Quillcase BetaVersion-0.03.8");
    EXPECT_FALSE(about->findChild<QLabel *>("Label5")->isVisibleTo(about));
    EXPECT_FALSE(about->findChild<QLabel *>("Label8")->isVisibleTo(about));
    EXPECT_FALSE(form1()->isEnabled());
    about->findChild<QPushButton *>("Button2")->click();
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(form1()->isEnabled());
    form1()->menuItem("About1")->trigger();
    about->close(); // the close box
    EXPECT_TRUE(form1()->isEnabled());
    // Help with the help file missing shows nothing.
    form1()->menuItem("N1")->trigger();
    // A missing help file raises no error dialog.
    EXPECT_TRUE(dialogs.errors.isEmpty());
}
