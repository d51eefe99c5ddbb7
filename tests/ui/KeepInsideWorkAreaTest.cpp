#include "ui/KeepInsideWorkArea.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

namespace {
void showAndSettle(QWidget &box)
{
    box.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}
} // namespace

// A box placed half off the screen (as a box remembered from a bigger screen would be) comes
// up inside the work area, and a box taller than the area is made to fit it.
TEST(KeepInsideWorkArea, BoxesComeUpInsideTheWorkArea)
{
    const QRect area = QApplication::primaryScreen()->availableGeometry();

    QMessageBox message(QMessageBox::Information, QStringLiteral("Quillcase"), QStringLiteral("备份完成。"),
                        QMessageBox::Ok);
    message.move(area.right() - 20, area.bottom() - 20);
    screenfit::keepInsideWorkArea(&message);
    showAndSettle(message);
    EXPECT_TRUE(area.contains(message.frameGeometry())) << "message box at " << message.frameGeometry().x()
                                                        << "," << message.frameGeometry().y();

    QInputDialog input;
    input.setLabelText(QStringLiteral("第一行\n").repeated(area.height() / 4));
    screenfit::keepInsideWorkArea(&input);
    ASSERT_GT(input.sizeHint().height(), area.height()) << "the fixture must be taller than the screen";
    showAndSettle(input);
    EXPECT_TRUE(area.contains(input.frameGeometry()))
        << "input box " << input.frameGeometry().width() << "x" << input.frameGeometry().height();
}
