#pragma once
#include "text/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Long work done by a command on the GUI thread (a backup, a restore, compaction, a new
// passphrase): the busy cursor at once and, once the work has taken half a second, a
// progress dialog that says what is being done and, where the work says so, how much of
// the total is done. The dialog is repainted whenever the work reports; nothing the doctor
// does reaches the windows meanwhile, and no timer-driven work of the program runs (see
// running()). There is no cancel button: stopping these half-way would not leave everything
// as it was before.
class LongWork
{
public:
    LongWork(const QString &what, QWidget *parent);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // True while long work runs: the idle-time work of the program waits.
    static bool running();

    // Test seam: every report of the work takes this much longer, so that a test sees the
    // dialog of a short operation. 0 ends the slowing.
    static void slowDownForTests(int milliseconds);
    // Test seam: the texts the dialog showed, the newest last.
    static QStringList shownForTests();

private:
    void reported(qint64 done, qint64 total, progress::Unit unit);

    QString m_what;
    QPointer<QWidget> m_parent;
    QElapsedTimer m_clock;
    QElapsedTimer m_sincePaint;
    QProgressDialog *m_dialog = nullptr;
    bool m_known = false; // the dialog shows an amount of a known total
    progress::Listening m_listening;
};
