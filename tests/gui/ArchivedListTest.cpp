// The patient list of a ward with archived records: the open ones at start, the archived ones on
// request, and the search finding them either way.
#include "AppFixture.h"
#include "records/DBCtrlGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using ArchivedList = AppFixture;

namespace {

QStringList shownBeds(const DBCtrlGrid *grid, const RecordSession *session)
{
    QStringList beds;
    for (int panel = 0; panel < std::min(session->rowCount(), DBCtrlGrid::visibleRows); ++panel)
        beds << grid->panelText(panel, 0) + (grid->panelMarkedArchived(panel) ? QStringLiteral("档") : QString());
    return beds;
}

} // namespace

TEST_F(ArchivedList, WithNothingArchivedTheListIsWholeAndNoCheckBoxShows)
{
    addRecords({{{"Bed", "2"}}, {{"Bed", "1"}}});
    start();
    EXPECT_EQ(shownBeds(form1()->findChild<DBCtrlGrid *>(), session()), QStringList({"1", "2"}));
    EXPECT_TRUE(find<QCheckBox>("CheckShowArchived")->isHidden());
    EXPECT_EQ(find<QLineEdit>("EditPatientSearch")->width(), 170);
}

TEST_F(ArchivedList, ArchivedRecordsShowOnRequestAndTheSearchFindsThemAnyway)
{
    addRecords({{{"Bed", "1"}, {"ID", "20240011"}, {"Name", "张三"}},
                {{"Bed", "3"}, {"ID", "20230003"}, {"Name", "赵六"}},
                {{"Bed", "2"}, {"ID", "20240012"}, {"Name", "李四"}},
                {{"Bed", "12"}, {"ID", "20230013"}, {"Name", "王重阳"}}});
    {
        auto store = PatientStore::open(databasePath());
        for (const ListRow &row : store->loadList())
            if (row.value(0) == "3" || row.value(0) == "12")
                store->setArchived(row.rowId, true);
    }
    start();
    auto *grid = form1()->findChild<DBCtrlGrid *>();
    auto *check = find<QCheckBox>("CheckShowArchived");
    ASSERT_NE(check, nullptr);
    // The start reads the open records alone.
    EXPECT_EQ(session()->rowCount(), 2);
    EXPECT_EQ(shownBeds(grid, session()), QStringList({"1", "2"}));
    EXPECT_FALSE(check->isHidden());
    EXPECT_FALSE(check->isChecked());

    check->click();
    EXPECT_EQ(shownBeds(grid, session()), QStringList({"1", "2", "3档", "12档"}));
    session()->moveTo(1); // bed 2 stays current when the archived ones go again
    check->click();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(shownBeds(grid, session()), QStringList({"1", "2"}));
    EXPECT_EQ(session()->listValue(session()->currentRow(), 0), "2");

    // The search finds an archived record the list does not show and makes it current; it stays in
    // the list, greyed, while it is current.
    auto *search = find<QLineEdit>("EditPatientSearch");
    auto *matches = find<QListWidget>("ListPatientMatches");
    search->setText("w"); // one character looks through the list's own rows alone
    EXPECT_EQ(matches->count(), 0);
    search->clear();
    type(search, "wcy");
    ASSERT_EQ(matches->count(), 1);
    EXPECT_EQ(matches->item(0)->text(), "12床  20230013  王重阳  （已归档）");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(session()->listValue(session()->currentRow(), 2), "王重阳");
    EXPECT_TRUE(session()->isArchived());
    EXPECT_EQ(shownBeds(grid, session()), QStringList({"1", "2", "12档"}));
    EXPECT_FALSE(find<QLabel>("ArchivedBanner")->isHidden());
    // An admission number finds the open and the archived alike, open ones first.
    type(search, "2023");
    QStringList found;
    for (int i = 0; i < matches->count(); ++i)
        found << matches->item(i)->text();
    EXPECT_EQ(found, QStringList({"12床  20230013  王重阳  （已归档）", "3床  20230003  赵六  （已归档）"}));
    QTest::keyClick(search, Qt::Key_Escape);

    // A record archived here stays too; the bed search passes archived records over.
    session()->moveTo(0);
    session()->setArchived(true);
    EXPECT_EQ(shownBeds(grid, session()), QStringList({"1档", "2", "12档"}));
    EXPECT_FALSE(session()->locateBed("3"));
    EXPECT_TRUE(session()->locateBed("2"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}
