#include "app/ServerWait.h"

#include "store/server/PgConnection.h"

#include <QApplication>
#include <QCursor>

void installServerWait()
{
    pg::setWaitHook([](qint64 waited) {
        static bool busy = false;
        if (waited < 0) {
            if (busy)
                QApplication::restoreOverrideCursor();
            busy = false;
            return;
        }
        if (waited >= 500 && !busy) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            busy = true;
        }
        // The user's own input waits until the server has answered: no second command starts
        // while one is under way.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}
