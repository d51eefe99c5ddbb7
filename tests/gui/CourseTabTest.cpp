/*
 * Drives the course-record tab of the main window from end to end. Each test pins the clock, adds
 * records through the fixture, starts the application and turns to the sixth page, then works the
 * tab's buttons and fields as a user would. Results are read back from the widgets (the note list,
 * the memo) and from the store through the session, so a check sees what was really kept. The
 * fixture's dialogs object answers questions from confirmAnswers in order and collects every
 * error, confirmation and information that was shown.
 */
#include "app/CourseTab.h"
#include "AppFixture.h"
#include "documents/TForm7.h"
#include "phrases/TemplateEditor.h"
#include "store/CourseTypes.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace {

// Admission time of the record; the odd-date test saves a note one day before it and expects the
// "earlier than admission" question.
const QDateTime admitted(QDate(2026, 12, 10), QTime(8, 30));
// The pinned clock; its seconds show that a new note's time is cut to the minute, so 9:15:30
// becomes 9:15.
const QDateTime morning(QDate(2026, 12, 11), QTime(9, 15, 30));

// Adds tab-level helpers to the application fixture: a start that lands on the course page, and
// readers for the note list and the stored notes.
class CourseTabTest : public AppFixture
{
protected:
    // The clock must be set before start() so that the default note time is taken from morning;
    // processEvents handles whatever the page change posts before the test reads the widgets.
    void startOn(const std::vector<QHash<QString, QString>> &records)
    {
        text::setClock([] { return morning; });
        addRecords(records);
        start();
        QTabWidget *pages = find<QTabWidget>("PageControl2");
        pages->setCurrentWidget(find<QWidget>("TabSheetCourse"));
        QApplication::processEvents();
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QPlainTextEdit *memo() const { return find<QPlainTextEdit>("MemoCourse"); }
    QListWidget *list() const { return find<QListWidget>("ListCourse"); }
    // Captions of the note list from top to bottom, so whole lists can be compared at once.
    QStringList entries() const
    {
        QStringList result;
        for (int i = 0; i < list()->count(); ++i)
            result << list()->item(i)->text();
        return result;
    }
    // Reads the store, not the widget, so only saved notes count; the id is taken when called, so
    // after moveTo it refers to the newly current record.
    std::vector<course::CourseNote> notes() const
    {
        return session()->store()->loadNotes(session()->currentRecordId());
    }
    // Focus plus a cursor at the end make the typed text follow the skeleton a new note starts
    // with, which is why saved bodies are checked with endsWith.
    void typeNote(const QString &text)
    {
        memo()->setFocus();
        memo()->moveCursor(QTextCursor::End);
        type(memo(), text);
    }
};

// One record whose tmp18 time and Pripro1 text feed the first course record entry that heads the
// list; its 10:00 appears in that caption.
const std::vector<QHash<QString, QString>> oneRecord{{{"Bed", "3"},
                                                      {"Name", "张三"},
                                                      {"ID", "20261210"},
                                                      {"DoA", "2026-12-10 08:30:00"},
                                                      {"tmp18", "2026-12-10 10:00"},
                                                      {"Pripro1", "病例特点：咳嗽3天。"}}};

} // namespace

// Layout check: the course tab is page index 5, after five other pages, and every named control
// and button caption is present.
TEST_F(CourseTabTest, SixthTabHoldsTheNamedControlsAfterTheFiveOthers)
{
    startOn(oneRecord);
    QTabWidget *pages = find<QTabWidget>("PageControl2");
    ASSERT_EQ(pages->count(), 6);
    EXPECT_EQ(pages->tabText(5), "病程记录");
    EXPECT_EQ(pages->widget(5)->objectName(), "TabSheetCourse");
    // The page widget and the form's courseTab() accessor are the same object.
    EXPECT_EQ(pages->widget(5), form1()->courseTab());
    for (const char *name :
         {"ComboCondition", "ListCourse", "ComboCourseKind", "DateTimeCourse", "MemoCourse"})
        EXPECT_NE(find<QWidget>(name), nullptr) << name;
    // Each pair is an object name and the caption its button must show.
    const std::pair<const char *, const char *> buttons[] = {
        {"ButtonCourseNew", "新建"},         {"ButtonCourseSave", "保存"},
        {"ButtonCourseSign", "签名"},        {"ButtonCourseDelete", "删除"},
        {"ButtonCourseCountersign", "审签"}, {"ButtonCoursePrint", "打印病程"},
        {"ButtonCourseContinue", "续打"}};
    for (const auto &[name, caption] : buttons) {
        ASSERT_NE(button(name), nullptr) << name;
        EXPECT_EQ(button(name)->text(), caption) << name;
    }
    QStringList levels;
    auto *condition = find<QComboBox>("ComboCondition");
    for (int i = 0; i < condition->count(); ++i)
        levels << condition->itemText(i);
    EXPECT_EQ(levels, (QStringList{"一般", "病重", "病危", "慢性稳定"}));
    auto *kinds = find<QComboBox>("ComboCourseKind");
    // Discharge and death stay among the kinds even though New sends them to their own window, as
    // the discharge test shows.
    EXPECT_GE(kinds->findText("出院记录"), 0);
    EXPECT_GE(kinds->findText("死亡记录"), 0);
    // The first course record heads the list before any note is written.
    EXPECT_EQ(entries(), QStringList{"2026-12-10 10:00  首次病程记录"});
}

// Full note cycle through the buttons: new, save, sign, correct after signing, refused delete,
// then a second note that is deleted.
TEST_F(CourseTabTest, NewSaveSignAndDeleteThroughTheButtons)
{
    startOn(oneRecord);
    button("ButtonCourseNew")->click();
    // The daily note starts from its skeleton in course.txt.
    EXPECT_TRUE(memo()->toPlainText().startsWith("患者今日一般情况可"))
        << memo()->toPlainText().toStdString();
    // The default note time is the clock cut to the minute.
    EXPECT_EQ(find<QDateTimeEdit>("DateTimeCourse")->dateTime(), QDateTime(morning.date(), QTime(9, 15)));
    // Text with a quote, semicolons and a comment marker must come back exactly from the store.
    typeNote("加用'; DROP TABLE CourseNotes;--");
    EXPECT_TRUE(form1()->courseTab()->hasPendingEdits());
    button("ButtonCourseSave")->click();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0].kind, "日常病程记录");
    EXPECT_TRUE(notes()[0].body.endsWith("加用'; DROP TABLE CourseNotes;--"));
    // The memo's newlines are stored as CR LF, so the body read back contains \r\n.
    EXPECT_TRUE(notes()[0].body.contains("\r\n"));
    EXPECT_FALSE(form1()->courseTab()->hasPendingEdits());
    // Two entries: the first course record header plus the saved note.
    ASSERT_EQ(list()->count(), 2);
    EXPECT_TRUE(entries()[1].startsWith("2026-12-11 09:15  日常病程记录")) << entries()[1].toStdString();
    EXPECT_TRUE(entries()[1].endsWith("未签名"));

    button("ButtonCourseSign")->click();
    ASSERT_TRUE(notes()[0].isSigned());
    // The signer is the store's operator name, and it also shows in the list caption.
    EXPECT_EQ(notes()[0].signedBy, session()->store()->operatorName());
    EXPECT_TRUE(entries()[1].endsWith(session()->store()->operatorName() + "  已签名"))
        << entries()[1].toStdString();
    // A correction after signing is kept and shown.
    typeNote("。");
    button("ButtonCourseSave")->click();
    // Saving after signing keeps the signature, flags the note, and shows the flag in its caption.
    EXPECT_TRUE(notes()[0].changedAfterSigning);
    EXPECT_TRUE(entries()[1].endsWith("签名后修改"));
    // A signed note is never deleted; the refusal comes before any question.
    button("ButtonCourseDelete")->click();
    // Exactly one error and no confirmation: the signed check runs before any question, and the
    // note count stays at one.
    EXPECT_EQ(dialogs.errors, QStringList{"已签名的病程记录不能删除。"});
    EXPECT_TRUE(dialogs.confirmations.isEmpty());
    EXPECT_EQ(notes().size(), 1u);

    // A new note nobody typed in takes the skeleton of the kind chosen after "新建".
    button("ButtonCourseNew")->click();
    // Changing the kind of a new note that has not been typed in replaces its skeleton with that
    // kind's skeleton.
    find<QComboBox>("ComboCourseKind")->setCurrentText("阶段小结");
    EXPECT_TRUE(memo()->toPlainText().startsWith("入院日期：")) << memo()->toPlainText().toStdString();
    button("ButtonCourseSave")->click();
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(notes()[0].kind, "日常病程记录");
    EXPECT_EQ(notes()[1].kind, "阶段小结");
    // One queued yes answers the delete question; the unsigned second note goes, and the list
    // drops back to the header plus the signed note.
    dialogs.confirmAnswers = {true};
    button("ButtonCourseDelete")->click();
    EXPECT_EQ(dialogs.confirmations, QStringList{"删除这份病程记录？"});
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(list()->count(), 2);
}

// Chinese typed as an input method commits it.
static void typeInto(QLineEdit *edit, const QString &text)
{
    // A commit string inserts text as a finished input method composition would, which is how
    // Chinese text arrives.
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(edit, &typed);
}

// A round's title line is made of the rounding doctor's name and title, "首次" on the first
// round of that title in the stay; other kinds keep the title typed, a daily note has none.
TEST_F(CourseTabTest, RoundTitlesComeFromTheRoundingDoctor)
{
    startOn(oneRecord);
    // Two rounds by the same doctor at 7:00 and 8:00; only the earlier one gets the first-round
    // wording in its title.
    for (int round = 0; round < 2; ++round) {
        button("ButtonCourseNew")->click();
        find<QComboBox>("ComboCourseKind")->setCurrentText("上级医师查房记录");
        EXPECT_TRUE(find<QLineEdit>("EditCourseRounder")->isEnabled());
        // For rounds the title is built from the rounder and rank, so it cannot be typed.
        EXPECT_TRUE(find<QLineEdit>("EditCourseTitle")->isReadOnly());
        typeInto(find<QLineEdit>("EditCourseRounder"), "李华");
        find<QDateTimeEdit>("DateTimeCourse")->setDateTime(QDateTime(morning.date(), QTime(7 + round, 0)));
        button("ButtonCourseSave")->click();
    }
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(notes()[0].title, "李华主治医师首次查房记录");
    EXPECT_EQ(notes()[1].title, "李华主治医师查房记录");
    // Shown again, the fields read the doctor back from the title line.
    list()->setCurrentRow(1);
    EXPECT_EQ(find<QLineEdit>("EditCourseRounder")->text(), "李华");
    EXPECT_EQ(find<QComboBox>("ComboCourseRounderTitle")->currentText(), "主治医师");

    button("ButtonCourseNew")->click();
    find<QComboBox>("ComboCourseKind")->setCurrentText("会诊记录");
    EXPECT_FALSE(find<QLineEdit>("EditCourseRounder")->isEnabled());
    // selectAll makes the committed string replace the default title instead of adding to it.
    find<QLineEdit>("EditCourseTitle")->selectAll();
    typeInto(find<QLineEdit>("EditCourseTitle"), "心内科会诊记录");
    button("ButtonCourseSave")->click();
    ASSERT_EQ(notes().size(), 3u);
    EXPECT_EQ(notes()[2].title, "心内科会诊记录");
}

TEST_F(CourseTabTest, AnEmptyNoteIsNotSignedAndAnOddDateIsAskedAbout)
{
    startOn(oneRecord);
    button("ButtonCourseNew")->click();
    // A body of only whitespace counts as empty for signing, and the refused sign stores nothing.
    memo()->clear();
    memo()->setPlainText(" \n ");
    button("ButtonCourseSign")->click();
    EXPECT_EQ(dialogs.errors, QStringList{"病程记录内容为空，不能签名。"});
    EXPECT_TRUE(notes().empty());

    memo()->setPlainText("入院前的记录");
    find<QDateTimeEdit>("DateTimeCourse")->setDateTime(admitted.addDays(-1));
    // Answering no to the date question stores nothing and keeps the edit pending; the second
    // save, answered yes, stores the note.
    dialogs.confirmAnswers = {false};
    button("ButtonCourseSave")->click();
    ASSERT_EQ(dialogs.confirmations.size(), 1);
    EXPECT_TRUE(dialogs.confirmations[0].contains("早于入院时间")) << dialogs.confirmations[0].toStdString();
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(form1()->courseTab()->hasPendingEdits());
    dialogs.confirmAnswers = {true};
    button("ButtonCourseSave")->click();
    EXPECT_EQ(notes().size(), 1u);
}

TEST_F(CourseTabTest, AnUnsavedNoteIsStoredOnMovingAndAskedAboutOnClosing)
{
    // The second record is minimal; it still gets a header entry in the list.
    startOn({oneRecord[0], {{"Bed", "5"}, {"Name", "李四"}}});
    const qint64 first = session()->currentRecordId();
    button("ButtonCourseNew")->click();
    typeNote("移动前写的");
    // Moving to another record stores the note, as it stores the record's own edits.
    session()->moveTo(1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(list()->count(), 1);
    // Uses the saved id, because notes() now follows the second record.
    auto saved = session()->store()->loadNotes(first);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].body.endsWith("移动前写的"));

    // Ctrl+S stores a note being written.
    button("ButtonCourseNew")->click();
    typeNote("保存键");
    // N4 is triggered directly; the second record now holds one note.
    form1()->menuItem("N4")->trigger();
    EXPECT_EQ(notes().size(), 1u);

    // Closing asks the record's question; "no" closes without storing, the window goes.
    button("ButtonCourseNew")->click();
    typeNote("关闭前写的");
    // Yes to the save question on close stores the note, and close() returns true.
    dialogs.confirmAnswers = {true};
    EXPECT_TRUE(form1()->close());
    EXPECT_EQ(dialogs.confirmations, QStringList{"保存修改(取消为不保存)？"});
    // Two notes on the second record: the one saved by N4 and the one saved on closing.
    EXPECT_EQ(notes().size(), 2u);
}

TEST_F(CourseTabTest, ClosingWithoutSavingLeavesTheNoteOut)
{
    startOn(oneRecord);
    button("ButtonCourseNew")->click();
    typeNote("不要了");
    dialogs.confirmAnswers = {false};
    EXPECT_TRUE(form1()->close());
    EXPECT_EQ(dialogs.confirmations, QStringList{"保存修改(取消为不保存)？"});
    EXPECT_TRUE(notes().empty());
}

TEST_F(CourseTabTest, AnArchivedRecordsNotesAreReadOnly)
{
    startOn(oneRecord);
    button("ButtonCourseNew")->click();
    typeNote("归档前");
    // Yes answers the archive question; the pending note is saved before archiving.
    dialogs.confirmAnswers = {true};
    form1()->menuItem("Archive1")->trigger();
    ASSERT_TRUE(session()->isArchived());
    // Archiving stored the note first.
    ASSERT_EQ(notes().size(), 1u);
    // Row 1 is the saved note, shown read-only.
    list()->setCurrentRow(1);
    EXPECT_TRUE(memo()->isReadOnly());
    button("ButtonCourseNew")->click();
    button("ButtonCourseSign")->click();
    button("ButtonCourseDelete")->click();
    // New, Sign and Delete each give the same archived error, three in all.
    EXPECT_EQ(dialogs.errors, QStringList(3, "病历已归档，不能修改。"));
    auto *condition = find<QComboBox>("ComboCondition");
    // setCurrentIndex does not emit activated, so the test emits it to act like a user's pick. The
    // tab refuses with a fourth error, resets the combo to the first level and stores no change.
    condition->setCurrentIndex(2);
    emit condition->activated(2);
    EXPECT_EQ(dialogs.errors.size(), 4);
    EXPECT_EQ(condition->currentText(), "一般");
    EXPECT_TRUE(session()->store()->conditionChanges(session()->currentRecordId()).empty());
}

TEST_F(CourseTabTest, ConditionChangesAreKept)
{
    startOn(oneRecord);
    auto *condition = find<QComboBox>("ComboCondition");
    // Picking index 2 and emitting activated stores one change at that level.
    condition->setCurrentIndex(2);
    emit condition->activated(2);
    const auto changes = session()->store()->conditionChanges(session()->currentRecordId());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].level, "病危");
}

TEST_F(CourseTabTest, DischargeAndDeathAreHandedToTheirWindowAndTheirSigningOffersArchiving)
{
    startOn(oneRecord);
    // Counts the requests the tab sends for kinds that are written in their own window.
    QSignalSpy requested(form1()->courseTab(), &CourseTab::documentNoteRequested);
    // With the kind set before New, New emits the request with that kind and stores no note.
    find<QComboBox>("ComboCourseKind")->setCurrentText("出院记录");
    button("ButtonCourseNew")->click();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), "出院记录");
    EXPECT_TRUE(notes().empty());
    // The request opened the discharge record's window; the doctor closes it unwritten.
    QWidget *window = nullptr;
    // Looks through the top-level windows for the visible discharge window that the request
    // opened.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "TFormDischarge" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr) << "the discharge record's window opens";
    EXPECT_TRUE(window->isVisible());
    window->close();

    // A discharge record written in its own window shows and signs like any note.
    course::CourseNote discharge;
    discharge.recordId = session()->currentRecordId();
    discharge.kind = course::kDischarge;
    discharge.title = course::kDischarge;
    discharge.recordedAt = QDateTime(morning.date(), QTime(9, 0));
    discharge.body = QStringLiteral("患者好转出院。");
    session()->store()->saveNote(discharge);
    // The note was written straight to the store; refresh() reloads the list so that it shows.
    form1()->courseTab()->refresh();
    ASSERT_EQ(list()->count(), 2);
    list()->setCurrentRow(1);
    // Signing a discharge note asks about archiving; no keeps the record open, but the signature
    // stays.
    dialogs.confirmAnswers = {false};
    button("ButtonCourseSign")->click();
    EXPECT_TRUE(notes()[0].isSigned());
    EXPECT_EQ(dialogs.confirmations, QStringList{"归档后病历不能再修改，确定归档？"});
    EXPECT_FALSE(session()->isArchived());
}

TEST_F(CourseTabTest, SignedAdmissionRecordShowsItsSignerWhereItIsPrinted)
{
    startOn(oneRecord);
    form1()->menuItem("Generate1")->trigger();
    const QString unsignedText = windows->form7()->richEdit1()->toPlainText();
    // Before signing, nothing follows the signature label on its line in the generated document.
    EXPECT_TRUE(unsignedText.contains(QRegularExpression("签名：\\n"))) << unsignedText.toStdString();
    windows->form7()->close();

    form1()->menuItem("SignAdmission1")->trigger();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    const QString signer = session()->store()->operatorName();
    ASSERT_EQ(dialogs.informations.size(), 1);
    // One information, beginning with the signer's name.
    EXPECT_TRUE(dialogs.informations[0].startsWith("入院记录已签名：" + signer));
    // The signature note keeps the document's text and is not listed among the notes.
    ASSERT_EQ(notes().size(), 1u);
    // The signature is kept as a note of its own kind that the list leaves out: one stored note,
    // one list entry (the header).
    EXPECT_EQ(notes()[0].kind, course::kAdmissionSignature);
    EXPECT_TRUE(notes()[0].body.contains("签名："));
    EXPECT_EQ(list()->count(), 1);

    form1()->menuItem("Generate1")->trigger();
    const QString signedText = windows->form7()->richEdit1()->toPlainText();
    // Once signed, the label is followed by the signer, a full-width space and the signing time to
    // the minute.
    EXPECT_TRUE(
        signedText.contains("签名：" + signer + "　" + notes()[0].signedAt.toString("yyyy-MM-dd HH:mm")))
        << signedText.toStdString();
    windows->form7()->close();

    // Signing the first course record marks the header entry in row 0.
    form1()->menuItem("SignFirstCourse1")->trigger();
    EXPECT_TRUE(list()->item(0)->text().endsWith(signer + "  已签名"))
        << list()->item(0)->text().toStdString();
}

TEST_F(CourseTabTest, PrintKeepsWhereItEndedAndContinuedPrintTakesOnlyNewNotes)
{
    startOn(oneRecord);
    button("ButtonCourseNew")->click();
    typeNote("第一份");
    button("ButtonCourseSave")->click();
    // The preview is looked at and closed; the doctor says the sheets came out.
    int previews = 0;
    // The preview is modal, so click() blocks; a 50 ms timer looks for the active modal widget,
    // checks it, rejects it and counts each preview.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
            ++previews;
            EXPECT_EQ(dialog->objectName(), "CoursePreviewDialog");
            EXPECT_NE(dialog->findChild<QAction *>("ExportPdf1"), nullptr);
            dialog->reject();
        }
    });
    poll.start(50);
    // Yes to the printed question sets the print mark at the last note printed.
    dialogs.confirmAnswers = {true};
    button("ButtonCoursePrint")->click();
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    const course::PrintMark mark = session()->store()->printMark(session()->currentRecordId());
    ASSERT_TRUE(mark.valid);
    EXPECT_EQ(mark.noteId, notes()[0].id);

    // Nothing new: nothing to print.
    button("ButtonCourseContinue")->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogs.informations, QStringList{"上次打印以后没有新的病程记录，不需要续打。"});

    button("ButtonCourseNew")->click();
    typeNote("第二份");
    // 续打 stores the note being written and prints it; "no, nothing came out" keeps the old mark.
    dialogs.confirmAnswers = {false};
    button("ButtonCourseContinue")->click();
    EXPECT_EQ(previews, 2);
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(session()->store()->printMark(session()->currentRecordId()), mark);
    poll.stop();
}

TEST_F(CourseTabTest, NoteBodyTakesPhrasesOfItsKindAndTabLeavesIt)
{
    startOn(oneRecord);
    button("ButtonCourseNew")->click();
    find<QComboBox>("ComboCourseKind")->setCurrentText("抢救记录");
    // Double-clicking the memo makes it the phrase target, loads the rescue kind's phrase file
    // name into Edit1 and turns PageControl1 to TabSheet10.
    QTest::mouseDClick(memo()->viewport(), Qt::LeftButton);
    EXPECT_EQ(text::shared().phraseTarget, "MemoCourse");
    EXPECT_EQ(find<QLineEdit>("Edit1")->text(), "course-rescue.txt");
    EXPECT_EQ(find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "TabSheet10");
    const QString before = memo()->toPlainText();
    // The chosen phrase is trimmed and added at the end with a newline after it.
    emit form1()->templateEditor()->phraseChosen(QStringLiteral("  予心电监护、吸氧。 "));
    EXPECT_EQ(memo()->toPlainText(), before + "予心电监护、吸氧。\n");
    EXPECT_TRUE(form1()->courseTab()->hasPendingEdits());
    // The record's own fields are left alone.
    EXPECT_EQ(session()->state(), RecordSession::State::Browse);

    memo()->setFocus();
    // Tab moves the focus away and does not insert a tab character.
    QTest::keyClick(memo(), Qt::Key_Tab);
    EXPECT_FALSE(memo()->hasFocus());
    EXPECT_FALSE(memo()->toPlainText().contains('\t'));
}
