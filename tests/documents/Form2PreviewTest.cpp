// The print preview of the document window: N2Click fills the report form TForm2 from
// the editor, the department and the current record, and opens the preview dialog.
// The report it builds is printed to PDF and read back with pdftotext.
#include "documents/ReportFileName.h"
#include "documents/TForm2.h"
#include "documents/TForm7.h"
#include "records/RecordSession.h"
#include "ScriptedDialogs.h"
#include "store/ColumnTable.h"
#include "store/file/PatientStore.h"
#include "text/SharedValues.h"
#include "ui/SaveFileDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Every Chinese literal in these tests passes through here, so it is decoded from UTF-8
// explicitly.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The pages of a PDF as pdftotext lays them out.
QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    // -layout keeps each header label and its value on one line, which the page checks below rely
    // on; "-" sends the text to standard output, and -enc UTF-8 matches fromUtf8 below.
    process.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    // The checks use EXPECT, not ASSERT, because ASSERT cannot return a value; a failure is
    // recorded and whatever output arrived is still returned.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // pdftotext ends every page with a form feed, so "A\fB\f" splits into "A", "B" and "", and
    // that empty last piece is dropped next.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The body of all pages run together without the header lines and blanks, so that a
// paragraph can be followed over its line and page breaks.
QString bodyText(const QStringList &pages)
{
    // Lines holding the admission-number, department or admission-heading labels are left out, so
    // only the report body remains.
    QString body;
    for (const QString &page : pages)
        for (const QString &line : page.split('\n'))
            if (!line.contains(q("住院号")) && !line.contains(q("科别：")) && !line.contains(q("入  院")))
                body += line;
    // All whitespace is stripped, so a sentence broken across lines or pages matches the unbroken
    // original. This also removes spaces inside the body, which is why the later checks look for
    // spaceless text.
    return body.remove(QRegularExpression("\\s"));
}

// What the preview dialog showed, seen from inside it while it runs.
struct PreviewSeen
{
    // Set once the poll sees the preview dialog as the active modal widget.
    bool shown = false;
    // Page count of the preview widget inside the dialog, or 0 if none was found.
    int pages = 0;
};

// Each test gets a fresh temporary folder with a one-record store (bed 3, ID A0417), an open
// session, and TForm2 and TForm7 sharing one save dialog. The shared department name is a global
// the tests change, so it is restored afterwards.
class PrintPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body.
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath("Quillcase.dat");
        PatientStore::create(path);
        m_store = PatientStore::open(path);
        // The ID column is the admission number the report header is expected to show.
        m_store->insertRecord({{columns::indexOf("Bed"), "3"}, {columns::indexOf("ID"), "A0417"}});
        m_session = std::make_unique<RecordSession>(m_store.get());
        m_session->open();
        m_form2 = std::make_unique<TForm2>(m_session.get(), &m_saveDialog);
        // TForm7 is handed the TForm2 pointer, so TForm2 must be built first.
        m_form7 = std::make_unique<TForm7>(&m_saveDialog, m_form2.get());
        // Saved here and written back in TearDown, so one test's department cannot leak into the
        // next.
        m_savedDepartment = text::shared().departmentName;
    }

    void TearDown() override { text::shared().departmentName = m_savedDepartment; }

    // Runs the handler; the preview dialog it opens is looked at and closed.
    PreviewSeen runPreview(const std::function<void()> &handler,
                           const std::function<void(QPrintPreviewDialog *)> &inside = {})
    {
        // The handler blocks while the modal dialog runs. The timer, started beforehand, fires
        // inside the dialog's own event loop every 50 ms, and it gives up after 200 ticks without
        // a dialog, about 10 seconds.
        PreviewSeen seen;
        QTimer poll;
        int attempts = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                seen.shown = true;
                if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
                    seen.pages = widget->pageCount();
                if (inside)
                    inside(dialog);
                // Rejecting the dialog ends its event loop, so the handler returns and the test
                // goes on.
                dialog->reject();
            }
            if (dialog || ++attempts > 200)
                poll.stop();
        });
        poll.start(50);
        handler();
        // Stopped here as well in case the handler returned before any dialog was seen.
        poll.stop();
        return seen;
    }

    // Members are destroyed in reverse order: the forms go before the save dialog and the session
    // they point to, and the store before the temporary folder.
    QTemporaryDir m_dir;
    std::unique_ptr<PatientStore> m_store;
    std::unique_ptr<RecordSession> m_session;
    ScriptedDialogs m_dialogs;
    SaveFileDialog m_saveDialog;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm7> m_form7;
    QString m_savedDepartment;
};

} // namespace

TEST_F(PrintPreview, ReportHoldsDepartmentAdmissionNumberAndWholeParagraphs)
{
    // A paragraph far longer than 4096 bytes and than a page, which the window wraps
    // into many lines; numbered sentences show any lost piece.
    QString paragraph = q("长段开始");
    // Each sentence carries a three-digit number, e.g. i = 7 gives 第007句…, so a lost piece shows
    // up. A sentence is 33 UTF-8 bytes, and 400 of them make 13,200 bytes, well over 4096.
    for (int i = 1; i <= 400; ++i)
        paragraph += q("第%1句，双肺呼吸音清。").arg(i, 3, 10, QLatin1Char('0'));
    paragraph += q("长段结束");
    // Lines are joined with CRLF; the leading spaces of the first line must survive into the form.
    m_form7->showDocument(q("    姓名：张三\r\n") + paragraph + q("\r\n末行"));
    text::shared().departmentName = q("呼吸内科");

    const PreviewSeen seen = runPreview([&] { m_form7->N2Click(); });
    EXPECT_TRUE(seen.shown) << "the preview dialog opens";
    // The paragraph is longer than a page, so at least two pages are expected.
    EXPECT_GE(seen.pages, 2);
    EXPECT_TRUE(m_dialogs.errors.isEmpty());

    EXPECT_EQ(m_form2->departmentCaption(), q("呼吸内科"));
    EXPECT_EQ(m_form2->admissionNumber(), "A0417");
    // The form's body is the editor text with a trailing CRLF after the last line.
    EXPECT_EQ(m_form2->bodyText(), q("    姓名：张三\r\n") + paragraph + q("\r\n末行\r\n"));
    EXPECT_EQ(m_form7->richEdit1()->lineWrapMode(), QTextEdit::WidgetWidth) << "the editor is left as it was";

    const QString pdf = m_dir.filePath("report.pdf");
    // The report the preview built is rendered again to a file, so its text can be checked without
    // the dialog.
    m_form2->report().renderToPdf(pdf);
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    // Every page repeats the header; \s* and \s+ allow for whatever spacing the layout puts
    // between the label and its value.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages.at(i).contains(QRegularExpression(q("住院号：\\s*A0417")))) << "page " << i + 1;
        EXPECT_TRUE(pages.at(i).contains(QRegularExpression(q("科别：\\s*呼吸内科")))) << "page " << i + 1;
        EXPECT_TRUE(pages.at(i).contains(QRegularExpression(q("第\\s+%1\\s+页").arg(i + 1))))
            << "page " << i + 1;
    }
    const QString body = bodyText(pages);
    // With whitespace stripped, the name line runs straight into the start of the paragraph.
    EXPECT_TRUE(body.startsWith(q("姓名：张三") + q("长段开始")));
    EXPECT_TRUE(body.contains(paragraph)) << "the long paragraph arrives whole";
    EXPECT_TRUE(body.endsWith(q("末行")));
}

TEST_F(PrintPreview, WithoutDepartmentTheHeaderShowsNothingAfterItsLabel)
{
    // Before any preview, the caption is a single space.
    EXPECT_EQ(m_form2->departmentCaption(), " ");
    m_form7->showDocument(q("体  格  检  查"));
    text::shared().departmentName.clear();

    // The button does what the menu item does.
    const PreviewSeen seen = runPreview([&] { m_form7->findChild<QPushButton *>("Button1")->click(); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.pages, 1);
    // After a preview with no department, the caption is empty rather than a space.
    EXPECT_EQ(m_form2->departmentCaption(), QString());

    const QString pdf = m_dir.filePath("empty-department.pdf");
    m_form2->report().renderToPdf(pdf);
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // Takes the first line holding the department label, cuts everything from the page-number text
    // onward and trims it. Only the bare label should remain.
    const QString headerLine =
        pages.at(0).split('\n').filter(q("科别：")).value(0).section(q("第"), 0, 0).trimmed();
    EXPECT_EQ(headerLine, q("科别：")) << pages.at(0).toStdString();
    // The spaced heading is found spaceless because bodyText strips whitespace.
    EXPECT_TRUE(bodyText(pages).contains(q("体格检查")));
}

TEST_F(PrintPreview, ExportPdfProposesNumberAndNameAndWritesAnOwnerOnlyPdf)
{
    // A name is filled in so the proposed file name can include it.
    m_session->fill("Name", q("张三"));
    m_form7->showDocument(q("    姓名：张三\r\n主诉：咳嗽三天"));
    text::shared().departmentName = q("心内科");
    const QString pdf = m_dir.filePath(q("导出/入院.pdf"));
    // The subfolder is made so the scripted path points into an existing folder.
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    QFile old(pdf); // an older export is replaced once the doctor agrees
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The scripted answers are used in order: the save path first, then yes to replacing the older
    // file.
    m_dialogs.fileAnswers.push_back(pdf);
    m_dialogs.confirmAnswers.push_back(true);

    QString caption;
    // The export action is triggered from inside the running preview; an ASSERT in this lambda
    // returns only from the lambda.
    const PreviewSeen seen = runPreview([&] { m_form7->N2Click(); }, [&](QPrintPreviewDialog *dialog) {
        auto *action = dialog->findChild<QAction *>("ExportPdf1");
        ASSERT_TRUE(action);
        caption = action->text();
        action->trigger();
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(caption, q("导出 PDF…"));
    // Proposed as admission number, hyphen, then name.
    EXPECT_EQ(m_dialogs.fileInitialNames, QStringList({q("A0417-张三.pdf")}));
    EXPECT_EQ(m_dialogs.confirmations.size(), 1);
    EXPECT_TRUE(m_dialogs.errors.isEmpty()) << m_dialogs.errors.join(' ').toStdString();
    // The written PDF must carry no read or write bits for group or others.
    EXPECT_EQ(QFileInfo(pdf).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.at(0).contains(QRegularExpression(q("住院号：\\s*A0417"))));
    EXPECT_TRUE(pages.at(0).contains(QRegularExpression(q("科别：\\s*心内科"))));
    EXPECT_TRUE(bodyText(pages).contains(q("主诉：咳嗽三天")));
    // The shared dialog still opens the backup and the RTF save with their own last name.
    EXPECT_EQ(m_saveDialog.fileName(), QString());
}

TEST_F(PrintPreview, ExportPdfCancelledRefusedOrUnwritableLeavesNothingBehind)
{
    m_form7->showDocument(q("主诉：发热"));
    const QString kept = m_dir.filePath("kept.pdf");
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    const QString unwritable = m_dir.filePath("no-such-folder/x.pdf");
    // The three triggers use these answers in turn: a cancelled file choice, an existing file
    // whose replacement is refused by the false confirmation, and a path in a folder that does not
    // exist.
    m_dialogs.fileAnswers = {std::nullopt, kept, unwritable};
    m_dialogs.confirmAnswers = {false};
    runPreview([&] { m_form7->N2Click(); }, [&](QPrintPreviewDialog *dialog) {
        auto *action = dialog->findChild<QAction *>("ExportPdf1");
        ASSERT_TRUE(action);
        for (int i = 0; i < 3; ++i)
            action->trigger();
    });
    // Proposed without a name in the record: the admission number alone.
    EXPECT_EQ(m_dialogs.fileInitialNames.value(0), "A0417.pdf");
    // The refused replacement leaves the earlier content untouched.
    QFile reread(kept);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll(), "kept");
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    // Only the unwritable path produces an error, and its message names the file; cancelling and
    // refusing stay silent.
    ASSERT_EQ(m_dialogs.errors.size(), 1);
    EXPECT_TRUE(m_dialogs.errors.at(0).contains("x.pdf")) << m_dialogs.errors.at(0).toStdString();
}

TEST(ReportPdfName, NumberAndNameMakeTheName)
{
    // Parts are trimmed and joined by a hyphen, and an empty part is left out. When both parts are
    // empty after trimming, a fixed fallback name is used; a slash or a line break becomes an
    // underscore.
    const std::vector<std::pair<std::pair<QString, QString>, QString>> cases = {
        {{"2026120301", q("张三")}, q("2026120301-张三.pdf")},
        {{" A0417 ", q(" 李四\t")}, q("A0417-李四.pdf")},
        {{"A0417", ""}, "A0417.pdf"},
        {{"", q("王五")}, q("王五.pdf")},
        {{"", " "}, q("入院记录.pdf")},
        {{"12/3", q("赵\n六")}, q("12_3-赵_六.pdf")},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(documents::reportPdfName(input.first, input.second), expected) << expected.toStdString();
}
