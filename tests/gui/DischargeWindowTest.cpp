// The discharge and death records' windows over the real main window and an encrypted store:
// prefill from the record and the phrase files, the document through the document window,
// the note it is kept as, and what the windows refuse.
#include "AppFixture.h"
#include "documents/DischargeRecord.h"
#include "documents/DischargeWindows.h"
#include "documents/NoteSections.h"
#include "documents/TForm7.h"
#include "documents/TFormDischarge.h"
#include "phrases/PhraseMemo.h"
#include "store/PatientStoreInterface.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

// Fixture for the discharge and death windows: it pins the clock after the base setup, adds one
// record with vitals, findings and diagnoses, and reads notes back from the store.
class DischargeWindowTest : public AppFixture
{
protected:
    // The pinned now; the prefilled time drops its seconds, and a date after now is refused.
    const QDateTime now{QDate(2026, 12, 13), QTime(10, 0, 20)};

    void SetUp() override
    {
        AppFixture::SetUp();
        // Set after AppFixture::SetUp so this clock is the one in force; the lambda captures this
        // in order to read now.
        text::setClock([this] { return now; });
    }

    void startWithPatient()
    {
        // The CR LF breaks in fuzhu and diagnosis come out as single newlines in the prefilled
        // memos, with the last one dropped.
        addRecords({{{"Bed", "3"},
                     {"Name", "张三"},
                     {"DoA", "2026-12-01 08:30:00"},
                     {"complaint", "咳嗽、咳痰伴发热3天。"},
                     {"T", "38.5"},
                     {"P", "96"},
                     {"R", "22"},
                     {"BP", "130/80"},
                     {"lung4", "右下肺可闻及湿性啰音。"},
                     {"fuzhu", "血常规：WBC 12.3×10^9/L\r\n胸片：右下肺片状影\r\n"},
                     {"diagnosis", "社区获得性肺炎\r\n高血压病2级\r\n"}}});
        start();
    }

    // Triggers the menu item, then asks the DischargeWindows child for the window of the matching
    // kind. Only Death1 maps to the death kind; every other item maps to discharge. Returns null
    // if there is no holder.
    TFormDischarge *open(const char *menuItem)
    {
        form1()->menuItem(menuItem)->trigger();
        auto *holder = form1()->findChild<DischargeWindows *>();
        const QString kind =
            QLatin1String(menuItem) == QLatin1String("Death1") ? course::kDeath : course::kDischarge;
        return holder ? holder->window(kind) : nullptr;
    }

    // Finds a named child and records a non-fatal failure naming it when it is absent; the caller
    // still gets null back.
    template <class T> static T *in(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    std::vector<course::CourseNote> notes() const
    {
        return session()->store()->loadNotes(session()->currentRecordId());
    }

    QString documentText() const { return windows->form7()->richEdit1()->toPlainText(); }
};

TEST_F(DischargeWindowTest, PrefilledFromTheRecordAndThePhraseFile)
{
    startWithPatient();
    TFormDischarge *window = open("Discharge1");
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "TFormDischarge");
    EXPECT_EQ(window->windowTitle(), "出院记录");
    EXPECT_TRUE(dialogs.informations.isEmpty()) << dialogs.informations.join('|').toStdString();
    auto *admission = in<QLineEdit>(window, "EditDischargeAdmission");
    // The admission field shows DoA exactly as stored and cannot be edited.
    EXPECT_EQ(admission->text(), "2026-12-01 08:30:00");
    EXPECT_TRUE(admission->isReadOnly());
    EXPECT_EQ(in<QLineEdit>(window, "DateTimeDischarge")->text(), "2026-12-13 10:00");
    // Stay days count both end days: admission on the 1st and discharge on the 13th give 13.
    EXPECT_EQ(in<QLineEdit>(window, "EditDischargeStayDays")->text(), "13天");
    // Built from the complaint, the vitals with their units, the lung finding and the auxiliary
    // results, each on a labelled line.
    EXPECT_EQ(in<PhraseMemo>(window, "MemoDischargeAdmissionState")->toPlainText(),
              "主诉：咳嗽、咳痰伴发热3天。\n入院查体：T 38.5℃，P 96次/分，R 22次/分，BP 130/80mmHg。\n"
              "阳性体征：右下肺可闻及湿性啰音。\n辅助检查：血常规：WBC 12.3×10^9/L\n胸片：右下肺片状影");
    EXPECT_EQ(in<PhraseMemo>(window, "MemoDischargeAdmissionDiagnosis")->toPlainText(),
              "社区获得性肺炎\n高血压病2级");
    EXPECT_EQ(in<PhraseMemo>(window, "MemoDischargeDiagnosis")->toPlainText(), "社区获得性肺炎\n高血压病2级");
    EXPECT_TRUE(
        in<PhraseMemo>(window, "MemoDischargeCourse")->toPlainText().startsWith("入院后完善相关检查"));
    EXPECT_TRUE(in<PhraseMemo>(window, "MemoDischargeState")->toPlainText().startsWith("患者一般情况好"));
    EXPECT_TRUE(in<PhraseMemo>(window, "MemoDischargeOrders")->toPlainText().startsWith("1、低盐低脂饮食"));

    // The stay follows the date as it is typed.
    in<QLineEdit>(window, "DateTimeDischarge")->setText("2026-12-01 17:00");
    EXPECT_EQ(in<QLineEdit>(window, "EditDischargeStayDays")->text(), "1天");
    in<QLineEdit>(window, "DateTimeDischarge")->setText("12月13日");
    EXPECT_EQ(in<QLineEdit>(window, "EditDischargeStayDays")->text(), "—");

    // The death window is a second object of the same class with its own name and fields; its
    // cause memo starts empty.
    TFormDischarge *death = open("Death1");
    ASSERT_TRUE(death && death->isVisible());
    EXPECT_EQ(death->objectName(), "TFormDeath");
    EXPECT_EQ(in<QLineEdit>(death, "DateTimeDeath")->text(), "2026-12-13 10:00");
    EXPECT_EQ(in<PhraseMemo>(death, "MemoDeathDiagnosis")->toPlainText(), "社区获得性肺炎\n高血压病2级");
    EXPECT_EQ(in<PhraseMemo>(death, "MemoDeathCause")->toPlainText(), "");
    EXPECT_TRUE(in<PhraseMemo>(death, "MemoDeathCourse")->toPlainText().contains("宣布临床死亡"));
}

TEST_F(DischargeWindowTest, GenerateShowsTheDocumentAndKeepsItAsANote)
{
    startWithPatient();
    TFormDischarge *window = open("Discharge1");
    ASSERT_TRUE(window);
    in<QLineEdit>(window, "DateTimeDischarge")->setText("2026-12-12 16:30");
    in<PhraseMemo>(window, "MemoDischargeOrders")
        ->setPlainText("1、低盐低脂饮食；2、规律服药；3、门诊随诊。");
    // A section tag and braces in the typed course text show that typed markup stays plain text in
    // the document and in the stored sections.
    in<PhraseMemo>(window, "MemoDischargeCourse")
        ->setPlainText("入院后予抗感染治疗。\n<section.出院医嘱>\n{\\rtf1 \\par}");
    in<QPushButton>(window, "ButtonDischargeGenerate")->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('|').toStdString();

    // Generate hides the input window and shows the document window, titled by the kind.
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(windows->form7()->isVisible());
    EXPECT_EQ(windows->form7()->windowTitle(), "出院记录");
    const QStringList lines = documentText().split('\n');
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[0].trimmed(), "出院记录");
    // Three lines follow the heading: admission, discharge, and a stay of 12 days for the 1st to
    // the 12th.
    EXPECT_EQ(lines.mid(1, 3),
              (QStringList{"入院日期：2026-12-01 08:30:00", "出院日期：2026-12-12 16:30", "住院天数：12天"}));
    EXPECT_TRUE(lines.contains("诊疗经过："));
    // Section bodies are indented by four spaces, and tags typed in them are not expanded.
    EXPECT_TRUE(lines.contains("    <section.出院医嘱>")); // typed text stays text
    EXPECT_TRUE(lines.contains("    {\\rtf1 \\par}"));
    EXPECT_TRUE(lines.contains("    1、低盐低脂饮食；2、规律服药；3、门诊随诊。"));
    EXPECT_EQ(lines.last().trimmed(), "医师签名：");

    std::vector<course::CourseNote> stored = notes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, course::kDischarge);
    EXPECT_EQ(stored[0].title, course::kDischarge);
    // The note's time is taken from the discharge field, not from the clock.
    EXPECT_EQ(stored[0].recordedAt, QDateTime(QDate(2026, 12, 12), QTime(16, 30)));
    EXPECT_FALSE(stored[0].isSigned());
    // The stored body splits back into named sections; the course section keeps its tag and braces
    // as typed.
    const QList<documents::NoteSection> sections = documents::sectionsFromBody(stored[0].body);
    EXPECT_EQ(documents::sectionNamed(sections, "诊疗经过"),
              "入院后予抗感染治疗。\n<section.出院医嘱>\n{\\rtf1 \\par}");
    EXPECT_EQ(documents::sectionNamed(sections, "出院医嘱"), "1、低盐低脂饮食；2、规律服药；3、门诊随诊。");
    windows->form7()->close();

    // Opened again, the window shows the stored document; a second 生成 updates the same note.
    window = open("Discharge1");
    EXPECT_EQ(in<QLineEdit>(window, "DateTimeDischarge")->text(), "2026-12-12 16:30");
    EXPECT_EQ(in<PhraseMemo>(window, "MemoDischargeCourse")->toPlainText(),
              "入院后予抗感染治疗。\n<section.出院医嘱>\n{\\rtf1 \\par}");
    in<PhraseMemo>(window, "MemoDischargeState")->setPlainText("痊愈。");
    in<QPushButton>(window, "ButtonDischargeGenerate")->click();
    stored = notes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(documents::sectionNamed(documents::sectionsFromBody(stored[0].body), "出院情况"), "痊愈。");
    EXPECT_TRUE(documentText().contains("出院情况：\n    痊愈。"));
}

TEST_F(DischargeWindowTest, RefusedDatesStoreNothing)
{
    startWithPatient();
    // Each case gives the menu item, the date field, the button, the typed text, and a fragment
    // that the single error must contain.
    const struct
    {
        const char *menuItem;
        const char *field;
        const char *button;
        const char *typed;
        const char *message;
    } cases[] = {
        {"Discharge1", "DateTimeDischarge", "ButtonDischargeGenerate", "2026-11-30 09:00", "早于入院日期"},
        {"Discharge1", "DateTimeDischarge", "ButtonDischargeGenerate", "2026-12-14", "晚于当前时间"},
        {"Discharge1", "DateTimeDischarge", "ButtonDischargeGenerate", "下周一", "出院日期无法识别"},
        {"Death1", "DateTimeDeath", "ButtonDeathGenerate", "2026-12-13", "死亡时间须精确到分钟"},
        {"Death1", "DateTimeDeath", "ButtonDeathGenerate", "2026-12-13 03", "死亡时间须精确到分钟"},
    };
    for (const auto &c : cases) {
        // Errors are cleared for each case, so the size check sees only this case's message.
        dialogs.errors.clear();
        TFormDischarge *window = open(c.menuItem);
        ASSERT_TRUE(window);
        in<QLineEdit>(window, c.field)->setText(QString::fromUtf8(c.typed));
        in<QPushButton>(window, c.button)->click();
        ASSERT_EQ(dialogs.errors.size(), 1) << c.typed;
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromUtf8(c.message)))
            << dialogs.errors[0].toStdString();
        // A refused date keeps the window open, the document hidden, and the store empty.
        EXPECT_TRUE(window->isVisible()) << c.typed; // the doctor corrects it there
        EXPECT_FALSE(windows->form7()->isVisible());
        EXPECT_TRUE(notes().empty()) << c.typed;
        // Closed so that the next case opens the window afresh.
        window->close();
    }
}

TEST_F(DischargeWindowTest, MissingPhraseFileLeavesItsSectionsEmptyWithANotice)
{
    // Removing the phrase file before start leaves the phrase-fed sections empty, with one
    // information naming the file; the record-fed sections still fill, and generating still stores
    // a note.
    QFile::remove(dataFolder() + "discharge.txt");
    startWithPatient();
    TFormDischarge *window = open("Discharge1");
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_TRUE(dialogs.informations[0].contains("discharge.txt"));
    EXPECT_EQ(in<PhraseMemo>(window, "MemoDischargeOrders")->toPlainText(), "");
    EXPECT_EQ(in<PhraseMemo>(window, "MemoDischargeCourse")->toPlainText(), "");
    EXPECT_FALSE(in<PhraseMemo>(window, "MemoDischargeAdmissionState")->toPlainText().isEmpty());
    in<QPushButton>(window, "ButtonDischargeGenerate")->click();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(notes().size(), 1u);
}

TEST_F(DischargeWindowTest, PhrasesAndCourseNotesGoIntoTheSections)
{
    startWithPatient();
    course::CourseNote daily;
    daily.recordId = session()->currentRecordId();
    daily.kind = course::kDaily;
    // The daily note is saved first but is dated after the rounds note.
    daily.recordedAt = QDateTime(QDate(2026, 12, 2), QTime(9, 0));
    daily.body = "患者一般情况可。";
    session()->store()->saveNote(daily);
    // The copy keeps the record id and body; only the kind, title and time change.
    course::CourseNote rounds = daily;
    rounds.kind = course::kRounds;
    rounds.title = "李华主治医师首次查房记录";
    rounds.recordedAt = QDateTime(QDate(2026, 12, 1), QTime(15, 0));
    session()->store()->saveNote(rounds);

    TFormDischarge *window = open("Discharge1");
    auto *course = in<PhraseMemo>(window, "MemoDischargeCourse");
    course->setPlainText("入院后予抗感染治疗。");
    // List Notes adds one line per note after the typed text, ordered by time rather than by save
    // order: the time, then the title, or the kind when there is no title.
    in<QPushButton>(window, "ButtonDischargeListNotes")->click();
    EXPECT_EQ(
        course->toPlainText(),
        "入院后予抗感染治疗。\n2026-12-01 15:00  李华主治医师首次查房记录\n2026-12-02 09:00  日常病程记录");

    auto *orders = in<PhraseMemo>(window, "MemoDischargeOrders");
    orders->setPlainText("1、低盐低脂饮食；");
    // The list is filled with phrases for the orders memo, and no section tag lines are offered.
    window->showPhrasesFor(orders);
    auto *list = in<QListWidget>(window, "ListDischargePhrases");
    const QList<QListWidgetItem *> found = list->findItems("戒烟限酒，适当运动；", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(list->findItems("<section.", Qt::MatchStartsWith).isEmpty());
    // A double-click adds the phrase on a new line.
    emit list->itemDoubleClicked(found[0]);
    EXPECT_EQ(orders->toPlainText(), "1、低盐低脂饮食；\n戒烟限酒，适当运动；");
}

TEST_F(DischargeWindowTest, ArchivedRecordShowsReadOnlyAndStoresNothing)
{
    startWithPatient();
    dialogs.confirmAnswers = {true};
    form1()->menuItem("Archive1")->trigger();
    ASSERT_TRUE(session()->isArchived());
    TFormDischarge *window = open("Discharge1");
    ASSERT_TRUE(window && window->isVisible());
    // Opening an archived record's window gives an information, not an error.
    EXPECT_TRUE(dialogs.informations.contains("病历已归档，不能修改。"));
    EXPECT_TRUE(in<QLineEdit>(window, "DateTimeDischarge")->isReadOnly());
    EXPECT_TRUE(in<PhraseMemo>(window, "MemoDischargeOrders")->isReadOnly());
    // Generate still shows the document for printing, but it stores no note and raises no error.
    in<QPushButton>(window, "ButtonDischargeGenerate")->click();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(windows->form7()->isVisible()); // still shown and printed
    EXPECT_TRUE(notes().empty());
}

TEST_F(DischargeWindowTest, WithoutARecordNothingOpens)
{
    // With no records, Death1 gives one error; the death window exists but stays hidden.
    start();
    form1()->menuItem("Death1")->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("没有当前病历"));
    auto *holder = form1()->findChild<DischargeWindows *>();
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->window(course::kDeath)->isVisible());
}

TEST_F(DischargeWindowTest, OpenedByKindAsTheCourseRecordsNewDoes)
{
    startWithPatient();
    // Opened by kind with the main window as parent, the death window disables the main window
    // until it is closed.
    documents::openDischargeWindow(course::kDeath, form1());
    TFormDischarge *death = form1()->findChild<DischargeWindows *>()->window(course::kDeath);
    ASSERT_TRUE(death->isVisible());
    EXPECT_EQ(death->kind(), course::kDeath);
    EXPECT_FALSE(form1()->isEnabled()); // over the main window, like the other windows
    death->close();
    EXPECT_TRUE(form1()->isEnabled());
}
