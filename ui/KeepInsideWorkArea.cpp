/*
 * Lets a dialog finish its own show handling, then moves it into the work area of its screen. An
 * event filter owned by the box sees each Show event and queues the placing for the next pass of
 * the event loop.
 */
#include "ui/KeepInsideWorkArea.h"
#include "ui/ScreenFit.h"

#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

void placeInside(QWidget *box)
{
    QScreen *screen = box->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Other boxes go through fitWindow with their present size as the wanted client size. A
    // message box is only moved and keeps its size.
    if (!qobject_cast<QMessageBox *>(box)) {
        screenfit::fitWindow(box, available, box->size());
        return;
    }
    const QMargins frame = screenfit::frameOf(box);
    const QSize frameSize(box->width() + frame.left() + frame.right(), box->height() + frame.top() + frame.bottom());
    box->move(screenfit::placedFramePosition(box->pos(), frameSize, available));
}

// Waits for the box's own show handling (a message box lays itself out there), then places it.
class PlaceWhenShown : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QPointer<QWidget> box = static_cast<QWidget *>(watched);
            // Because the box is the context, and because of the QPointer check, the call is
            // dropped when the box is gone before it runs.
            QTimer::singleShot(0, box, [box] {
                if (box)
                    placeInside(box);
            });
        }
        // The Show event still goes on to the box itself.
        return false;
    }
};

} // namespace

namespace screenfit {

void keepInsideWorkArea(QWidget *box)
{
    box->installEventFilter(new PlaceWhenShown(box));
}

} // namespace screenfit
