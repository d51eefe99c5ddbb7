/*
 * Counts nested long work in a static depth that running() reads, and turns progress reports into
 * a progress dialog. reported() does nothing for the first half second, creates the dialog on the
 * first report after that, and then repaints at most every 50 ms. Meanwhile it processes only
 * events other than user input and socket notifiers. Each new label text is kept for the test
 * seams.
 */
#include "ui/LongWork.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QProgressDialog>
#include <QStringList>
#include <QThread>

namespace {
constexpr qint64 dialogAfterMs = 500;
constexpr qint64 repaintEveryMs = 50;

int &depth()
{
    static int value = 0;
    return value;
}

int &slowdown()
{
    static int value = 0;
    return value;
}

QStringList &shown()
{
    static QStringList texts;
    return texts;
}

// With Bytes, done 5242880 and total 10485760 give "已完成 5.0 / 10.0 MB". A report without a known
// total gives no amount line.
QString amount(qint64 done, qint64 total, progress::Unit unit)
{
    if (total <= 0 || done < 0)
        return QString();
    switch (unit) {
    case progress::Unit::Records:
        return QStringLiteral("已完成 %1 / %2 份病历").arg(done).arg(total);
    case progress::Unit::Bytes: {
        const double mb = 1024.0 * 1024.0;
        return QStringLiteral("已完成 %1 / %2 MB").arg(done / mb, 0, 'f', 1).arg(total / mb, 0, 'f', 1);
    }
    case progress::Unit::None:
        break;
    }
    return QStringLiteral("已完成 %1 / %2").arg(done).arg(total);
}
} // namespace

LongWork::LongWork(const QString &what, QWidget *parent)
    : m_what(what), m_parent(parent),
      m_listening([this](qint64 done, qint64 total, progress::Unit unit) { reported(done, total, unit); })
{
    // Each constructor raises the depth and each destructor lowers it, so running() stays true
    // until the outermost work ends.
    ++depth();
    m_clock.start();
    m_sincePaint.start();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The cursor changes before the work starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

LongWork::~LongWork()
{
    // The dialog goes away with the work, and the one busy cursor set in the constructor is
    // restored.
    delete m_dialog;
    QApplication::restoreOverrideCursor();
    --depth();
}

bool LongWork::running()
{
    return depth() > 0;
}

void LongWork::slowDownForTests(int milliseconds)
{
    slowdown() = milliseconds;
}

QStringList LongWork::shownForTests()
{
    return shown();
}

void LongWork::reported(qint64 done, qint64 total, progress::Unit unit)
{
    if (slowdown() > 0)
        QThread::msleep(static_cast<unsigned long>(slowdown()));
    // Work that ends within 500 ms never shows a dialog.
    if (m_clock.elapsed() < dialogAfterMs)
        return;
    const bool first = !m_dialog;
    if (first) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog->setWindowTitle(QStringLiteral("Quillcase"));
        m_dialog->setCancelButton(nullptr);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumWidth(360);
    } else if (m_sincePaint.elapsed() < repaintEveryMs) {
        return;
    }
    m_sincePaint.restart();
    const bool known = total > 0 && done >= 0;
    // The engine's pulses while a statement runs say only that the work goes on: they keep
    // the last amount the work itself gave.
    if (known || !m_known) {
        if (known) {
            m_dialog->setRange(0, 1000);
            // Progress is shown in thousandths: done 250 of a total of 1000 gives 250, and qMin
            // keeps a done beyond the total at a full bar.
            m_dialog->setValue(int(qMin<qint64>(1000, done * 1000 / total)));
        } else {
            m_dialog->setRange(0, 0); // busy indicator
        }
        m_known = known;
        const QString extra = amount(done, total, unit);
        const QString text = extra.isEmpty() ? m_what : m_what + QLatin1Char('\n') + extra;
        m_dialog->setLabelText(text);
        // Consecutive reports with the same text are recorded once.
        if (shown().isEmpty() || shown().constLast() != text)
            shown() << text;
    }
    if (first)
        m_dialog->show();
    // Paint and let the window system show the dialog; what the doctor does waits.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
