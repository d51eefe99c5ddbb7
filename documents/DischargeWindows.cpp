/*
 * Keeps one TFormDischarge per leaving-record kind, made on first request and owned here until
 * this object is destroyed, and re-emits each window's noteStored as its own signal.
 * openDischargeWindow finds the holder among the main window's direct children by object name, so
 * the name set in the constructor must match the one searched for.
 */
#include "documents/DischargeWindows.h"
#include "documents/TFormDischarge.h"
#include "store/CourseTypes.h"

DischargeWindows::DischargeWindows(RecordSession *session, TForm7 *form7, QObject *parent)
    : QObject(parent), m_session(session), m_form7(form7)
{
    setObjectName(QStringLiteral("DischargeWindows"));
}

DischargeWindows::~DischargeWindows() = default;

TFormDischarge *DischargeWindows::window(const QString &kind)
{
    // Any kind other than course::kDeath uses the discharge slot, so an unrecognised kind opens
    // the discharge window.
    std::unique_ptr<TFormDischarge> &slot = kind == course::kDeath ? m_death : m_discharge;
    if (!slot) {
        slot = std::make_unique<TFormDischarge>(kind == course::kDeath ? course::kDeath : course::kDischarge,
                                                m_session, m_form7);
        // Connected only when the window is made, so each stored note is forwarded once.
        connect(slot.get(), &TFormDischarge::noteStored, this, &DischargeWindows::noteStored);
    }
    return slot.get();
}

void DischargeWindows::open(const QString &kind)
{
    window(kind)->showForCurrentRecord();
}

void documents::openDischargeWindow(const QString &kind, QObject *mainWindow)
{
    if (!mainWindow)
        return;
    if (auto *windows = mainWindow->findChild<DischargeWindows *>(QStringLiteral("DischargeWindows"),
                                                                  Qt::FindDirectChildrenOnly))
        windows->open(kind);
}
