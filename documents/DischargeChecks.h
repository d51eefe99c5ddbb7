#pragma once
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// What the discharge and death windows refuse before anything is stored. Pure functions.
namespace documents {

// The discharge or death moment as typed: "yyyy-MM-dd hh:mm" (seconds allowed and dropped);
// a discharge date may also be typed without its time (then 00:00). Invalid for anything
// else, and for a death time without its minute ("2026-12-13" or "2026-12-13 08").
QDateTime typedMoment(const QString &kind, const QString &typed,
                      const QTimeZone &zone = QTimeZone::systemTimeZone());

// Why the typed moment cannot be taken, as the error box says it; empty when it can. Refused:
// an unreadable text, a death time without the minute, a moment before the admission (when
// the admission is known) or after now.
QString leavingMomentRefusal(const QString &kind, const QString &typed, const QDateTime &admission,
                             const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace documents
