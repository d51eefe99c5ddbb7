/*
 * GUI tests for archiving records, the change trail and clock warnings, built on AppFixture, whose
 * addRecords seeds the store before start opens the windows. The tests check that the Tools menu
 * keeps its old items first, and that once a record is archived every kind of edit is turned away
 * with one error while reading and composing still work. An archived record is marked by a banner
 * and changed colours even after a restart, its bed can take a new admission, and unarchiving
 * unlocks it. The trail window lists changes newest first and exports them to PDF. Scripted dialog
 * answers stand in for the user, and each dialog shown is recorded for the checks.
 */
#include "AppFixture.h"
#include "builders/TForm3.h"
#include "builders/TForm4.h"
#include "documents/TForm7.h"
#include "phrases/PhraseMemo.h"
#include "phrases/TemplateEditor.h"
#include "records/DBCheckBox.h"
#include "records/DBCtrlGrid.h"
#include "records/DBMemo.h"
#include "records/TFormHistory.h"
#include "records/TrailCommands.h"
#include "ui/DropDownComboBox.h"
#include "ui/ErrorBox.h"

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimeZone>

using ArchiveTest = AppFixture;

namespace {
// The refusal every write attempt on an archived record must show, wrapped by errorBoxText.
const QString refused = QStringLiteral("病历已归档，不能修改。");
// A fixed time that the tests install as the clock, so trail stamps are predictable.
const QDateTime morning(QDate(2026, 12, 11), QTime(9, 15, 30));
} // namespace

TEST_F(ArchiveTest, ToolsMenuOffersTheNewItemsAfterTheOldOnes)
{
    start();
    QStringList names, captions;
    for (QAction *action : find<QMenu>("Tools1")->actions()) {
        names << action->objectName();
        captions << action->text();
    }
    // Object names pin the order, with the new items following Options1.
    EXPECT_EQ(names, (QStringList{"Generate1", "Discharge1", "Death1", "N2", "Options1", "Signature1", "History1",
                                  "Archive1", "Unarchive1", "SignAdmission1", "SignFirstCourse1", "Quality1",
                                  "Passphrase1"}));
    // Captions at positions 1–2 are discharge and death; from position 5 on are the new items.
    EXPECT_EQ(captions.mid(1, 2), (QStringList{"出院记录…", "死亡记录…"}));
    EXPECT_EQ(captions.mid(5), (QStringList{"医师签名…", "修改痕迹…", "归档…", "取消归档…", "签名入院记录",
                                            "签名首次病程", "病历质控…", "设置数据库口令…"}));
}

TEST_F(ArchiveTest, EveryWriterRefusesAnArchivedRecord)
{
    addRecords({{{"Bed", "1"}, {"Name", "张三"}, {"PresentIllness", "咳嗽3天"}, {"Pripro2", "旧内容"}}});
    start();
    // A record being edited is posted first; the question comes before anything is done.
    find<QLineEdit>("DBEdit2")->end(false);
    type(find<QLineEdit>("DBEdit2"), "丰");
    // Answering no must archive nothing and leave the unposted edit in Edit state.
    dialogs.confirmAnswers = {false};
    form1()->menuItem("Archive1")->trigger();
    EXPECT_EQ(dialogs.confirmations, QStringList{"归档后病历不能再修改，确定归档？"});
    EXPECT_FALSE(session()->isArchived());
    EXPECT_EQ(session()->state(), RecordSession::State::Edit);
    dialogs.confirmAnswers = {true};
    // Answering yes posts the pending edit first, so the stored name is "张三丰", and the session
    // returns to Browse.
    form1()->menuItem("Archive1")->trigger();
    ASSERT_TRUE(session()->isArchived());
    EXPECT_EQ(session()->state(), RecordSession::State::Browse);
    // A snapshot of the store, compared at the end to prove no writer got through.
    const auto before = stored();
    EXPECT_EQ(before["1"]["Name"], "张三丰");

    // Pairs a label for SCOPED_TRACE with one way of writing to the record.
    struct Writer
    {
        const char *what;
        std::function<void()> act;
    };
    auto *memo = find<DBMemo>("DBMemo1");
    const Writer writers[] = {
        {"typing in a box", [&] { type(find<QLineEdit>("DBEdit2"), "X"); }},
        {"typing in a memo", [&] { type(memo, "X"); }},
        {"a flag box of the past-history builder",
         [&] { windows->form4()->findChild<DBCheckBox *>("DBCheckBox1")->click(); }},
        {"the date stamp", [&] { QTest::mouseDClick(find<QLineEdit>("DBEdit8"), Qt::LeftButton); }},
        {"the birthplace fill", [&] { QTest::mouseDClick(find<QLineEdit>("DBEdit6"), Qt::LeftButton); }},
        {"a phrase",
         [&] {
             QTest::mouseDClick(find<QLineEdit>("DBEdit26"), Qt::LeftButton);
             // The double-click opens the phrase picker, and emitting phraseChosen stands in for
             // the user's pick.
             emit form1()->templateEditor()->phraseChosen(QStringLiteral("汉族"));
         }},
        {"F1 in the present-illness memo", [&] { QTest::keyClick(memo, Qt::Key_F1); }},
        {"Ctrl+D in a memo", [&] { QTest::keyClick(memo, Qt::Key_D, Qt::ControlModifier); }},
        {"the present-illness builder's Post",
         [&] { windows->form3()->findChild<QPushButton *>("Button9")->click(); }},
        {"the past-history builder's Post",
         [&] { windows->form4()->findChild<QPushButton *>("Button1")->click(); }},
        {"Generate of the first course record", [&] { find<QPushButton>("Button6")->click(); }},
        {"the differential box",
         [&] {
             auto *box = find<DropDownComboBox>("ComboBox4");
             // The popup is opened and closed, then activated is emitted by hand, since
             // setCurrentIndex alone does not emit activated.
             box->showPopup();
             box->hidePopup();
             const int index = box->findText("高血压病");
             box->setCurrentIndex(index);
             emit box->activated(index);
         }},
    };
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.what);
        // Errors are cleared so each writer is judged on its own message.
        dialogs.errors.clear();
        writer.act();
        // Every writer must raise the refusal, leave the session in Browse, keep the
        // present-illness builder hidden and leave the name unchanged.
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_EQ(dialogs.errors.front(), errorBoxText(refused));
        EXPECT_EQ(session()->state(), RecordSession::State::Browse);
        EXPECT_FALSE(windows->form3()->isVisible());
        EXPECT_EQ(session()->value("Name"), "张三丰");
    }
    // The controls show the stored texts again.
    EXPECT_EQ(find<QLineEdit>("DBEdit2")->text(), "张三丰");
    // The memo is checked against its stored text, not a typed one.
    EXPECT_EQ(memo->storedText(), "咳嗽3天");
    // Moving about in a memo is no change and says nothing.
    dialogs.errors.clear();
    // A cursor key changes nothing, so no refusal is expected.
    QTest::keyClick(memo, Qt::Key_Right);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // Reading goes on: Ctrl+G composes the admission record.
    form1()->menuItem("Generate1")->trigger();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(windows->form7()->isVisible());
    windows->form7()->close();
    // Triggering this item afterwards must leave the store exactly as the snapshot.
    form1()->menuItem("N4")->trigger();
    EXPECT_EQ(stored(), before);
}

// The form shows an archived record as such as soon as it is current, before a key is pressed.
TEST_F(ArchiveTest, AnArchivedRecordLooksArchivedOnTheForm)
{
    addRecords({{{"Bed", "3"}, {"Name", "李四"}}});
    start();
    auto *banner = find<QLabel>("ArchivedBanner");
    ASSERT_TRUE(banner);
    auto *edit = find<QLineEdit>("DBEdit2");
    auto *memo = find<DBMemo>("DBMemo1");
    // The base colours are captured before archiving so a change can be detected and the restore
    // checked.
    const QColor editBase = edit->palette().color(QPalette::Base);
    const QColor memoBase = memo->palette().color(QPalette::Base);
    EXPECT_FALSE(banner->isVisibleTo(form1()));

    dialogs.confirmAnswers = {true};
    form1()->menuItem("Archive1")->trigger();
    EXPECT_TRUE(banner->isVisibleTo(form1()));
    EXPECT_EQ(banner->text(), "本病历已归档，只读");
    EXPECT_NE(edit->palette().color(QPalette::Base), editBase);
    EXPECT_NE(memo->palette().color(QPalette::Base), memoBase);

    // At the next start the list holds the open records alone; asked to show the archived ones
    // too, the archived record is current at once, and shows so.
    windows.reset();
    start();
    EXPECT_EQ(session()->rowCount(), 0);
    find<QCheckBox>("CheckShowArchived")->click();
    // Found again because the rebuilt windows hold a new banner.
    banner = find<QLabel>("ArchivedBanner");
    EXPECT_TRUE(banner->isVisibleTo(form1()));

    dialogs.confirmAnswers = {true};
    form1()->menuItem("Unarchive1")->trigger();
    EXPECT_FALSE(banner->isVisibleTo(form1()));
    // Looked up afresh, since edit and memo belonged to the windows destroyed before the restart.
    EXPECT_EQ(find<QLineEdit>("DBEdit2")->palette().color(QPalette::Base), editBase);
    EXPECT_EQ(find<DBMemo>("DBMemo1")->palette().color(QPalette::Base), memoBase);
}

TEST_F(ArchiveTest, AnArchivedBedTakesTheNextAdmissionAndUnarchivingUnlocks)
{
    addRecords({{{"Bed", "3"}, {"Name", "李四"}}, {{"Bed", "5"}, {"Name", "王五"}}});
    start();
    dialogs.confirmAnswers = {true};
    form1()->menuItem("Archive1")->trigger(); // bed 3, the first in the list
    auto *grid = find<DBCtrlGrid>("DBCtrlGrid1");
    EXPECT_TRUE(grid->panelMarkedArchived(0));
    EXPECT_FALSE(grid->panelMarkedArchived(1));

    // Asking for bed 3 again is accepted silently because its record is archived, and a new record
    // is opened in Insert state.
    dialogs.inputAnswers = {QStringLiteral("3")};
    form1()->menuItem("N3")->trigger();
    EXPECT_TRUE(dialogs.informations.isEmpty()) << dialogs.informations.join("|").toStdString();
    EXPECT_EQ(session()->state(), RecordSession::State::Insert);
    EXPECT_FALSE(session()->isArchived());
    type(find<QLineEdit>("DBEdit2"), "赵六");
    form1()->menuItem("N4")->trigger();
    // The store is opened directly to read what was saved, and released before the GUI goes on.
    auto store = PatientStore::open(databasePath());
    ASSERT_TRUE(store->findBed("3"));
    EXPECT_EQ(store->loadRecord(*store->findBed("3")).at(columns::indexOf("Name")), "赵六");
    store.reset();

    // Ctrl+N for bed 3 now finds the new admission.
    dialogs.inputAnswers = {QStringLiteral("3")};
    form1()->menuItem("N3")->trigger();
    // Bed 3 now belongs to the new admission, so the existing-bed message is shown and that record
    // becomes current.
    EXPECT_EQ(dialogs.informations, QStringList{"床号3已经存在，继续编辑或删除重建！"});
    EXPECT_EQ(session()->value("Name"), "赵六");

    // Back to the archived one: unlock it after the question.
    for (int row = 0; row < session()->rowCount(); ++row)
        if (session()->isArchived(row))
            session()->moveTo(row);
    ASSERT_TRUE(session()->isArchived());
    dialogs.confirmAnswers = {true};
    form1()->menuItem("Unarchive1")->trigger();
    EXPECT_EQ(dialogs.confirmations.back(), "取消归档后病历可以再修改，确定取消归档？");
    EXPECT_FALSE(session()->isArchived());
    // Typing now appends and reaches the session, proving the record is unlocked.
    find<QLineEdit>("DBEdit2")->end(false);
    type(find<QLineEdit>("DBEdit2"), "甲");
    EXPECT_EQ(session()->value("Name"), "李四甲");
}

TEST_F(ArchiveTest, TrailWindowShowsTheChangesNewestFirstAndExportsThem)
{
    text::setClock([] { return morning; });
    addRecords({{{"Bed", "1"}, {"Name", "张三"}, {"PresentIllness", "咳嗽3天"}}});
    // The answer the Signature1 item takes as the doctor's name.
    dialogs.inputAnswers = {QStringLiteral("王建国 主治医师")};
    start();
    form1()->menuItem("Signature1")->trigger();
    session()->fill("PresentIllness", "咳嗽5天，发热");
    // The change is posted so the trail records the old and new present-illness texts.
    session()->post();
    dialogs.confirmAnswers = {true};
    form1()->menuItem("Archive1")->trigger();

    form1()->menuItem("History1")->trigger();
    TFormHistory *history = windows->formHistory();
    ASSERT_TRUE(history->isVisible());
    EXPECT_EQ(history->windowTitle(), "修改痕迹");
    EXPECT_EQ(history->objectName(), "TFormHistory");
    // The main form stays disabled while the trail window is open, and is enabled again once it
    // closes.
    EXPECT_FALSE(form1()->isEnabled());
    const QString html = history->shownHtml();
    EXPECT_TRUE(html.contains("现病史：")) << html.toStdString();
    EXPECT_TRUE(html.contains("王建国 主治医师（" + trail::accountName() + "）"));
    EXPECT_TRUE(html.contains("2026-12-11 09:15:30"));
    // The changed part is marked, the common part is not.
    EXPECT_TRUE(
        html.contains("咳嗽<span style='background-color:#f4b6b6;text-decoration:line-through'>3天</span>"));
    EXPECT_TRUE(html.contains("咳嗽<span style='background-color:#b6e6b6'>5天，发热</span>"));
    // Newest first: the archiving, then the present illness, then the first post's fields.
    EXPECT_LT(html.indexOf("归档："), html.indexOf("现病史："));
    EXPECT_LT(html.indexOf("现病史："), html.indexOf("姓名："));

    history->setFilterColumn("Name");
    EXPECT_TRUE(history->shownHtml().contains("姓名："));
    EXPECT_FALSE(history->shownHtml().contains("现病史："));

    const QString pdf = dir.filePath("trail.pdf");
    dialogs.fileAnswers = {pdf};
    history->findChild<QPushButton *>("ExportButton")->click();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    // The exported PDF must not be readable by group or others.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    // The text check runs only where pdftotext is installed.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess pdftotext;
        pdftotext.start("pdftotext", {pdf, "-"});
        pdftotext.waitForFinished(60000);
        const QString words = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_TRUE(words.contains("姓名")) << words.toStdString();
        EXPECT_FALSE(words.contains("现病史")); // the list as filtered
    }

    history->close();
    EXPECT_TRUE(form1()->isEnabled());
    EXPECT_TRUE(session()->isArchived()); // the viewer changed nothing
}

TEST_F(ArchiveTest, SignatureRefusesBadNamesWithAMessage)
{
    start();
    // One answer holds a line break, a control character; the other is 101 characters, one over
    // the limit of 100.
    dialogs.inputAnswers = {QStringLiteral("王建国\n主治医师"), QString(101, u'王')};
    form1()->menuItem("Signature1")->trigger();
    form1()->menuItem("Signature1")->trigger();
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors[0].contains("控制字符"));
    EXPECT_TRUE(dialogs.errors[1].contains("100"));
    // Neither bad name is stored, so the display name stays empty.
    EXPECT_EQ(session()->store()->displayName(), QString());
}

TEST_F(ArchiveTest, ClockBehindTheTrailIsToldOnceAtStart)
{
    text::setClock([] { return morning; });
    addRecords({{{"Bed", "1"}}});
    // The trail was stamped at morning, then the clock is put an hour back before start, which
    // must bring exactly one warning.
    text::setClock([] { return morning.addSecs(-3600); });
    start();
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_TRUE(dialogs.informations[0].contains("系统时钟")) << dialogs.informations[0].toStdString();

    // No last stamp, or a clock equal to it, gives no warning.
    EXPECT_EQ(trailcommands::clockWarning(QString(), morning), QString());
    EXPECT_EQ(trailcommands::clockWarning(text::isoDateTimeText(morning), morning), QString());
    // 09:15:30+08:00 is 01:15:30 UTC, so 01:15:31 UTC is one second after the stamp and gives no
    // warning, while 01:15:29 UTC is one second behind it and does.
    EXPECT_EQ(trailcommands::clockWarning(QStringLiteral("2026-12-11T09:15:30+08:00"),
                                          QDateTime(QDate(2026, 12, 11), QTime(1, 15, 31), Qt::UTC)),
              QString());
    EXPECT_NE(trailcommands::clockWarning(QStringLiteral("2026-12-11T09:15:30+08:00"),
                                          QDateTime(QDate(2026, 12, 11), QTime(1, 15, 29), Qt::UTC)),
              QString());

    // In ward mode the server stamps the trail: this desktop's clock is set against the
    // server's, either way, a minute's difference allowed.
    const QDateTime server(QDate(2026, 12, 11), QTime(1, 15, 30), Qt::UTC);
    // Differences of up to 60 seconds either way pass; 61 seconds either way, or a whole day
    // behind, warn.
    for (int seconds : {0, 60, -60})
        EXPECT_EQ(trailcommands::serverClockWarning(server, server.addSecs(seconds)), QString()) << seconds;
    for (int seconds : {61, -61, -86400})
        EXPECT_TRUE(trailcommands::serverClockWarning(server, server.addSecs(seconds)).contains("病区服务器的时钟"))
            << seconds;
}
