/*
 * Types into the search boxes of the main window and of the symptom picker, then reads the lists,
 * fields and combo boxes those boxes drive. The phrase search fills the field that opened the
 * phrase file. The patient search lists matching records and stores the matched character
 * positions on each item. The differential search narrows a combo box's names, and the symptom
 * search hides tick boxes that do not match. After Enter or Escape each box is expected to be
 * empty again with its full list back. Where a match is judged, PinyinMatcher's tiers decide.
 */
#include "AppFixture.h"
#include "builders/TSymptoms.h"
#include "phrases/PhraseMemo.h"
#include "records/DBCtrlGrid.h"
#include "search/PinyinMatcher.h"
#include "ui/DropDownComboBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

using SearchBoxes = AppFixture;

namespace {
// Collects the item texts in row order, so that a whole result compares in one assertion; an empty
// list gives an empty QStringList.
QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}
} // namespace

TEST_F(SearchBoxes, PhraseSearchEnterPutsTheLineIntoTheFieldThatOpenedTheFile)
{
    addRecords({{{"Bed", "1"}}});
    start();
    auto *search = find<QLineEdit>("EditPhraseSearch");
    auto *matches = find<QListWidget>("ListPhraseMatches");
    ASSERT_NE(search, nullptr);
    ASSERT_NE(matches, nullptr);
    // Double-clicking DBEdit26 opens the phrase file for that field and sets the shared phrase
    // target, which decides where Enter puts the chosen line.
    QTest::mouseDClick(find<QLineEdit>("DBEdit26"), Qt::LeftButton);
    ASSERT_EQ(text::shared().phraseTarget, "minzu");

    // 回族 and 汉族 both start with hz; the file's order decides. Down chooses the second.
    type(search, "hz");
    ASSERT_GE(matches->count(), 2);
    EXPECT_EQ(matches->item(0)->text(), "汉族");
    QTest::keyClick(search, Qt::Key_Down);
    // The second match's text is read before Enter, so the comparison does not depend on what the
    // list shows afterwards.
    const QString second = matches->item(1)->text();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(find<QLineEdit>("DBEdit26")->text(), second);
    // Putting a line into the field also puts the session into the edit state.
    EXPECT_EQ(session()->state(), RecordSession::State::Edit);

    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_TRUE(matches->isHidden());
    EXPECT_FALSE(find<PhraseMemo>("Memo4")->isHidden());
    form1()->menuItem("N4")->trigger();
    // Triggering N4 writes the field, which the database keeps under tmp20.
    EXPECT_EQ(stored()["1"]["tmp20"], second);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

TEST_F(SearchBoxes, PatientSearchFindsByBedNumberNameAndInitialsArchivedToo)
{
    addRecords({{{"Bed", "1"}, {"ID", "20240011"}, {"Name", "张三"}},
                {{"Bed", "2"}, {"ID", "20240012"}, {"Name", "李四"}},
                {{"Bed", "12"}, {"ID", "20240013"}, {"Name", "王重阳"}}});
    start();
    // The third record is archived and the first made current again, so archived rows must still
    // be found, marked as such.
    session()->moveTo(2);
    session()->setArchived(true);
    session()->moveTo(0);

    auto *search = find<QLineEdit>("EditPatientSearch");
    auto *matches = find<QListWidget>("ListPatientMatches");
    auto *grid = form1()->findChild<DBCtrlGrid *>();
    ASSERT_NE(search, nullptr);
    ASSERT_NE(matches, nullptr);
    EXPECT_TRUE(matches->isHidden());
    EXPECT_FALSE(search->isHidden());

    struct Case
    {
        QString query;
        QStringList rows;
        QStringList marked; // per row, the characters highlighted in it
    };
    // A trace through the "12" case: bed 12 matches on its bed number, and bed 2 matches on the
    // end of its ID 20240012. Bed 1's ID 20240011 holds no "12". The full-width ＺＳ matches
    // initials like plain letters, and the emoji matches nothing.
    const Case cases[] = {
        {"ls", {"2床  20240012  李四"}, {"李四"}},
        {"李", {"2床  20240012  李四"}, {"李"}},
        {"wcy", {"12床  20240013  王重阳  （已归档）"}, {"王重阳"}},
        {"12", {"12床  20240013  王重阳  （已归档）", "2床  20240012  李四"}, {"12", "12"}},
        {"20240011", {"1床  20240011  张三"}, {"20240011"}},
        {"ＺＳ", {"1床  20240011  张三"}, {"张三"}},
        {"😀", {}, {}},
    };
    for (const Case &c : cases) {
        search->setText(c.query);
        EXPECT_EQ(itemsOf(matches), c.rows) << c.query.toStdString();
        // While matches are listed, the patient grid is hidden.
        EXPECT_TRUE(grid->isHidden());
        QStringList marked;
        for (int i = 0; i < matches->count(); ++i) {
            QString characters;
            const QString text = matches->item(i)->text();
            // Matched positions are stored on each item under Qt::UserRole + 7 as a QList<int>.
            // One character is taken at each position, so for "12" the second row yields the last
            // two digits of its ID.
            for (const int position : matches->item(i)->data(Qt::UserRole + 7).value<QList<int>>())
                characters += text.mid(position, 1);
            marked << characters;
        }
        EXPECT_EQ(marked, c.marked) << c.query.toStdString();
    }

    // Enter makes the chosen record current and shows the list again.
    search->clear();
    type(search, "ls");
    QTest::keyClick(search, Qt::Key_Return);
    // Column 2 of the patient list holds the name.
    EXPECT_EQ(session()->listValue(session()->currentRow(), 2), "李四");
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(grid->isHidden());
    EXPECT_TRUE(matches->isHidden());

    // The box shows with the patient list only.
    find<QTabWidget>("PageControl1")->setCurrentIndex(2);
    EXPECT_FALSE(search->isVisibleTo(form1()));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

TEST_F(SearchBoxes, DifferentialSearchNarrowsTheNamesAndAnEmptyBoxKeepsThemAll)
{
    start();
    auto *box = find<DropDownComboBox>("ComboBox4");
    auto *search = find<QLineEdit>("EditDifferentialSearch");
    ASSERT_NE(search, nullptr);
    // The popup is shown and hidden before each count, so that the box loads its names the way a
    // user's drop-down does.
    box->showPopup();
    box->hidePopup();
    const int all = box->count();
    ASSERT_GT(all, 5);

    search->setText("gxy");
    box->showPopup();
    box->hidePopup();
    ASSERT_GE(box->count(), 1);
    // gxy matches 高血压病 by its initials and puts it first, while other names are dropped.
    EXPECT_EQ(box->itemText(0), "高血压病");
    EXPECT_LT(box->count(), all);

    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    box->showPopup();
    box->hidePopup();
    EXPECT_EQ(box->count(), all);
}

TEST_F(SearchBoxes, SymptomSearchShowsMatchingTicksAndEnterTicksTheBest)
{
    // The picker is built on its own, outside the main window, and shown so that isVisible
    // reflects the filter.
    TSymptoms picker;
    picker.show();
    auto *search = picker.findChild<QLineEdit *>("EditSymptomSearch");
    ASSERT_NE(search, nullptr);
    const QList<QCheckBox *> ticks = picker.findChildren<QCheckBox *>();
    const auto shown = [&ticks] {
        QStringList names;
        for (const QCheckBox *tick : ticks)
            if (tick->isVisible())
                names << tick->text();
        return names;
    };
    const int all = shown().size();
    ASSERT_EQ(all, 49);

    type(search, "fx");
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_LT(shown().size(), all);
    // Each tick box still shown must match fx in some tier other than NoMatch.
    for (const QString &name : shown())
        EXPECT_EQ(PinyinMatcher::match(name, "fx").tier == PinyinMatcher::NoMatch, false)
            << name.toStdString();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(shown().size(), all);
    QStringList ticked;
    for (const QCheckBox *tick : ticks)
        if (tick->isChecked())
            ticked << tick->text();
    ASSERT_EQ(ticked.size(), 1);
    // Enter ticks exactly one box, and its match is in the Start tier.
    EXPECT_EQ(PinyinMatcher::match(ticked.front(), "fx").tier, PinyinMatcher::Start)
        << ticked.front().toStdString();

    type(search, "qqq");
    // A query matching nothing hides every box; Escape brings all 49 back.
    EXPECT_TRUE(shown().isEmpty());
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(shown().size(), all);
}
