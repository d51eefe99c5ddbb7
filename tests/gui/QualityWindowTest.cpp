// The record-quality checks in the main window: the worklist window over a database with
// crafted signing times, the marks beside the beds, the rules file at start.
#include "AppFixture.h"
#include "StoreTestSupport.h"

#include "app/QualityWiring.h"
#include "app/TFormQuality.h"
#include "records/DBCtrlGrid.h"
#include "store/CourseTypes.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

namespace {

const QDateTime admittedFirst(QDate(2026, 12, 1), QTime(8, 0));
const QDateTime admittedSecond(QDate(2026, 12, 5), QTime(8, 0));
const QDateTime now(QDate(2026, 12, 5), QTime(10, 0));

class QualityWindowTest : public AppFixture
{
protected:
    // Bed 1 admitted four days ago, its admission record signed a day and an hour late and
    // nothing else written; bed 2 admitted two hours ago, with nothing due yet.
    void craftWard()
    {
        addRecords({{{"Bed", "1"}, {"Name", "张三"}, {"ID", "1001"}, {"DoA", "2026-12-01 08:00:00"}},
                    {{"Bed", "2"}, {"Name", "李四"}, {"ID", "1002"}, {"DoA", "2026-12-05 08:00:00"}}});
        auto store = PatientStore::open(databasePath());
        store->setDisplayName(QStringLiteral("王建国"));
        const qint64 first = store->loadList().front().rowId;
        text::setClock([] { return admittedFirst.addSecs(25 * 3600); });
        course::CourseNote signature;
        signature.recordId = first;
        signature.kind = course::kAdmissionSignature;
        signature.recordedAt = admittedFirst.addSecs(3600);
        signature.body = QStringLiteral("入院记录");
        signature = store->saveNote(signature);
        store->signNote(signature.id, signature.version);
        text::setClock([] { return now; });
    }
    QualityWiring *wiring() const { return form1()->findChild<QualityWiring *>(); }
    TFormQuality *window() const { return wiring()->window(); }
    DBCtrlGrid *grid() const { return form1()->findChild<DBCtrlGrid *>(); }
    QTableWidget *list() const { return window()->findChild<QTableWidget *>(QStringLiteral("QualityList")); }
};

TEST_F(QualityWindowTest, theWorklistOfTheWard)
{
    craftWard();
    start();
    QAction *item = find<QAction>(QStringLiteral("Quality1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("病历质控…"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F9));
    // The passphrase stays the tools menu's last item.
    const QList<QAction *> tools = find<QMenu>(QStringLiteral("Tools1"))->actions();
    EXPECT_EQ(tools.last()->objectName(), QStringLiteral("Passphrase1"));

    item->trigger();
    ASSERT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("病历质控"));
    QTableWidget *table = list();
    ASSERT_GT(table->rowCount(), 2);
    // Most urgent first: bed 1's overdue lines, the admission record's veto at the top.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(table->item(0, 6)->text(), QStringLiteral("已超时"));
    EXPECT_EQ(table->item(0, 7)->text(), QStringLiteral("否决"));
    EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("2026-12-02 08:00 已过"));
    int bedTwoLines = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == QStringLiteral("2")) {
            ++bedTwoLines;
            EXPECT_EQ(table->item(row, 6)->text(), QStringLiteral("未到期"));
        }
    }
    EXPECT_GT(bedTwoLines, 0);

    // A double-click on bed 1's first course record leads to its tab.
    session()->moveTo(1);
    int firstCourseLine = -1;
    for (int row = 0; row < int(window()->entries().size()); ++row)
        if (window()->entries()[size_t(row)].bed == QStringLiteral("1") &&
            window()->entries()[size_t(row)].deficit.ruleId == QStringLiteral("first-course-record"))
            firstCourseLine = row;
    ASSERT_GE(firstCourseLine, 0);
    EXPECT_EQ(table->item(firstCourseLine, 5)->text(), QStringLiteral("超时 3天18小时"));
    window()->chooseLine(firstCourseLine);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(form1()->isEnabled());
    EXPECT_EQ(session()->value(QStringLiteral("Bed")), QStringLiteral("1"));
    EXPECT_EQ(find<QTabWidget>(QStringLiteral("PageControl2"))->currentWidget()->objectName(),
              QStringLiteral("TabSheet11"));

    // A line whose tab this window lacks still makes its record current.
    window()->showWorklist();
    session()->moveTo(1);
    int courseLine = -1;
    for (int row = 0; row < int(window()->entries().size()); ++row)
        if (window()->entries()[size_t(row)].bed == QStringLiteral("1") &&
            window()->entries()[size_t(row)].deficit.tab == QStringLiteral("TabSheetCourse"))
            courseLine = row;
    ASSERT_GE(courseLine, 0);
    window()->chooseLine(courseLine);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    EXPECT_EQ(session()->value(QStringLiteral("Bed")), QStringLiteral("1"));

    // The PDF for the quality meeting: whole and owner-only.
    const QString pdf = folder() + QStringLiteral("质控.pdf");
    window()->exportPdf(pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_EQ(storetest::permissions(pdf), 0600);
}

TEST_F(QualityWindowTest, marksBesideTheBeds)
{
    craftWard();
    start();
    // Bed 1 overdue: red; bed 2 all in time: no mark.
    EXPECT_EQ(grid()->panelDeadlineMark(0), QColor(208, 40, 40));
    EXPECT_FALSE(grid()->panelDeadlineMark(1).isValid());
    // Within the last 2 hours of bed 2's first course record: yellow, at the next refresh.
    text::setClock([] { return admittedSecond.addSecs(6 * 3600 + 60); });
    wiring()->refreshMarks();
    EXPECT_EQ(grid()->panelDeadlineMark(1), QColor(232, 184, 0));
    // Archived, bed 1 shows no mark.
    session()->moveTo(0);
    session()->setArchived(true);
    wiring()->refreshMarks();
    EXPECT_FALSE(grid()->panelDeadlineMark(0).isValid());
}

TEST_F(QualityWindowTest, anEmptyWardChangesNothing)
{
    start();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    for (int panel = 0; panel < DBCtrlGrid::visibleRows; ++panel)
        EXPECT_FALSE(grid()->panelDeadlineMark(panel).isValid());
    find<QAction>(QStringLiteral("Quality1"))->trigger();
    EXPECT_EQ(list()->rowCount(), 0);
    window()->close();
}

TEST_F(QualityWindowTest, aBadRulesFileIsRefusedAtStart)
{
    QFile rules(dataFolder() + QStringLiteral("quality.conf"));
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.write("[admission-record]\nlimit = 48h\n\n[rescue]\nseverity = 很严重\n");
    rules.close();
    start();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(
        dialogs.errors[0].contains(QStringLiteral("第 5 行：严重程度“很严重”不是“否决”“扣分”“提示”之一。")))
        << dialogs.errors[0].toStdString();
    // The built-in limit stays in force.
    for (const quality::Rule &rule : wiring()->rules())
        if (rule.id == QStringLiteral("admission-record")) {
            EXPECT_EQ(rule.limit, 24 * 60);
        }
}

} // namespace
