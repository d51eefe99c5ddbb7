#include "ui/LongWork.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QProgressDialog *progressDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace

// The busy cursor comes at once; the dialog only once the work has taken half a second (here
// made long by the test seam), with what is done of the total, and without a cancel button.
TEST(LongWork, BusyAtOnceAndADialogWithTheAmountOnceItTakesLong)
{
    {
        LongWork work(QStringLiteral("正在备份病历…"), nullptr);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        EXPECT_TRUE(LongWork::running());
        progress::report(0, 4, progress::Unit::Records);
        EXPECT_EQ(progressDialog(), nullptr) << "a short piece of work shows no dialog";

        LongWork::slowDownForTests(200);
        for (int done = 1; done <= 3; ++done)
            progress::report(done, 4, progress::Unit::Records);
        LongWork::slowDownForTests(0);
        QProgressDialog *dialog = progressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "ProgressDialog");
        EXPECT_EQ(dialog->labelText(), "正在备份病历…\n已完成 3 / 4 份病历");
        EXPECT_EQ(dialog->value() * 4 / dialog->maximum(), 3);
        EXPECT_TRUE(dialog->findChildren<QPushButton *>().isEmpty()) << "nothing to cancel";
        // The engine's pulses keep the amount shown.
        QThread::msleep(60);
        progress::report();
        EXPECT_EQ(dialog->labelText(), "正在备份病历…\n已完成 3 / 4 份病历");
        progress::report(2 * 1024 * 1024, 8 * 1024 * 1024, progress::Unit::Bytes);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(LongWork::running());
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_TRUE(LongWork::shownForTests().contains("正在备份病历…\n已完成 3 / 4 份病历"));
    // Reports without anyone listening go nowhere.
    progress::report(1, 2);
}
