/*
 * Checks the table of document commands that the menu is built from: each entry's object name,
 * caption, shortcut, title, window and compose function, in table order. Object names, shortcuts
 * and titles must each be unique. It also checks that the admission command composes the same text
 * as the admission functions called directly, that the death command drafts from record fields,
 * and how report PDF names fall back to a title.
 */
#include "documents/DocumentCommands.h"
#include "documents/AdmissionRecord.h"
#include "documents/ReportFileName.h"
#include "store/CourseTypes.h"

#include <QLabel>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

using namespace documents;

namespace {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(DocumentCommands, EachDocumentHasItsMenuItemShortcutAndTitle)
{
    const struct
    {
        const char *objectName;
        const char *caption;
        QKeySequence shortcut;
        const char *title;
    } expected[] = {
        {"Generate1", "病历生成 （&Generate）", QKeySequence("Ctrl+G"), "入院记录"},
        {"Discharge1", "出院记录…", QKeySequence(), "出院记录"},
        {"Death1", "死亡记录…", QKeySequence(), "死亡记录"},
    };
    const auto commands = documentCommands();
    ASSERT_EQ(commands.size(), std::size(expected));
    QSet<QString> names, shortcuts, titles;
    qsizetype withShortcut = 0;
    // Entries are compared by index, so the table order is the menu order.
    for (size_t i = 0; i < commands.size(); ++i) {
        const DocumentCommand &c = commands[i];
        EXPECT_STREQ(c.objectName, expected[i].objectName);
        EXPECT_EQ(c.caption, q(expected[i].caption)) << c.objectName;
        EXPECT_EQ(c.shortcut, expected[i].shortcut) << c.objectName;
        EXPECT_EQ(c.title, q(expected[i].title)) << c.objectName;
        // Every command must have a compose function, since each is called to draft its document.
        ASSERT_TRUE(c.compose) << c.objectName;
        // Two items under one name or one shortcut would leave one of them unreachable.
        names.insert(QString::fromLatin1(c.objectName));
        // Commands without a shortcut are not counted, so any number of them may have none.
        if (!c.shortcut.isEmpty()) {
            shortcuts.insert(c.shortcut.toString());
            ++withShortcut;
        }
        titles.insert(c.title);
    }
    EXPECT_EQ(names.size(), qsizetype(commands.size()));
    EXPECT_EQ(shortcuts.size(), withShortcut);
    EXPECT_EQ(titles.size(), qsizetype(commands.size()));
}

TEST(DocumentCommands, AdmissionRecordComposesFromFieldsAndLabelCaptions)
{
    QWidget mainWindow;
    auto *label = new QLabel(q("主  诉："), &mainWindow);
    label->setObjectName("Label9");
    RecordFields fields{{{"Name", q("张三")}, {"complaint", q("咳嗽三天。")}}, &mainWindow};
    // Only labels that exist under the window are read; Label9 is the one present, so the hash
    // holds that single caption.
    const QHash<QString, QString> captions = fields.captions(admissionLabelNames());
    EXPECT_EQ(captions, (QHash<QString, QString>{{"Label9", q("主  诉：")}})); // missing labels are left out
    EXPECT_EQ(documentCommands().front().compose(fields),
              admissionEditorText(admissionRecordLines(fields.texts, captions)));
}

// The admission command has no window name, while discharge and death name theirs by kind. With an
// empty admission date the death draft shows the dash for stay days, and the diagnosis fills both
// the admission and the death diagnosis sections.
TEST(DocumentCommands, DischargeAndDeathOpenTheirWindowsAndDraftFromTheRecord)
{
    const auto commands = documentCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_TRUE(commands[0].window.isEmpty());
    EXPECT_EQ(commands[1].window, course::kDischarge);
    EXPECT_EQ(commands[2].window, course::kDeath);
    const RecordFields fields{
        {{"DoA", ""}, {"complaint", q("胸痛2小时。")}, {"diagnosis", q("急性心肌梗死")}}, nullptr};
    // The composed text uses CRLF between lines.
    const QStringList death = commands[2].compose(fields).split(QStringLiteral("\r\n"));
    EXPECT_EQ(death[0].trimmed(), q("死亡记录"));
    EXPECT_TRUE(death.contains(q("住院天数：—")));
    EXPECT_TRUE(death.contains(q("    主诉：胸痛2小时。")));
    EXPECT_EQ(death.count(q("    急性心肌梗死")), 2); // 入院诊断 and 死亡诊断
}

TEST(DocumentCommands, PdfNameWithoutNumberAndNameIsTheTitle)
{
    // With a number and a name the PDF is named from them; with both empty it takes the title, and
    // without a title argument the first command's title is used.
    EXPECT_EQ(reportPdfName("", "", q("出院记录")), q("出院记录.pdf"));
    EXPECT_EQ(reportPdfName("A1", q("张三"), q("出院记录")), q("A1-张三.pdf"));
    EXPECT_EQ(reportPdfName("", ""), documentCommands().front().title + ".pdf");
}

} // namespace
