/*
 * Checks the discharge or death moment the doctor types. typedMoment parses it as wall-clock time
 * in the given zone. leavingMomentRefusal turns a failed parse, an early moment or a future one
 * into the message shown, or returns empty when the moment is accepted.
 */
#include "documents/DischargeChecks.h"
#include "documents/CourseTitles.h"
#include "documents/DischargeRecord.h"
#include "store/CourseTypes.h"
#include "text/TextRules.h"

namespace documents {

namespace {

QDateTime readAs(const QString &typed, const char *format, const QTimeZone &zone)
{
    // The text is parsed without a zone and then rebuilt in zone, so the typed date and time stay
    // as written.
    const QDateTime read = QDateTime::fromString(typed, QLatin1String(format));
    return read.isValid() ? QDateTime(read.date(), read.time(), zone) : QDateTime();
}

} // namespace

QDateTime typedMoment(const QString &kind, const QString &typed, const QTimeZone &zone)
{
    const QString trimmed = text::trim(typed);
    // Forms with a time come first, and a match is cut to the minute, so "2026-12-13 08:30:45"
    // reads as 08:30.
    for (const char *format :
         {"yyyy-MM-dd hh:mm", "yyyy-MM-dd hh:mm:ss", "yyyy-M-d h:mm", "yyyy-M-d h:mm:ss"}) {
        const QDateTime read = readAs(trimmed, format, zone);
        if (read.isValid())
            return course::toMinute(read);
    }
    // A death time must carry its minute, so only a discharge may try the date-only forms, which
    // read as 00:00.
    if (kind == course::kDeath)
        return {};
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d"}) {
        const QDateTime read = readAs(trimmed, format, zone);
        if (read.isValid())
            return read;
    }
    return {};
}

QString leavingMomentRefusal(const QString &kind, const QString &typed, const QDateTime &admission,
                             const QDateTime &now, const QTimeZone &zone)
{
    const QString name = leavingMomentName(kind);
    const QDateTime moment = typedMoment(kind, typed, zone);
    if (!moment.isValid()) {
        if (kind == course::kDeath)
            return QStringLiteral("死亡时间须精确到分钟，请按“2026-12-13 08:30”的格式填写。");
        return QStringLiteral("出院日期无法识别，请按“2026-12-13 08:30”或“2026-12-13”的格式填写。");
    }
    // A discharge typed as a date alone means that day: it is early only when the day is.
    const bool dateOnly = kind != course::kDeath && moment.time() == QTime(0, 0) &&
                          !text::trim(typed).contains(QLatin1Char(':'));
    if (admission.isValid()) {
        // Example: admitted 2026-12-13 08:30. A discharge typed "2026-12-13" is not early, because
        // the days match, but "2026-12-13 08:00" is.
        const bool early = dateOnly ? moment.date() < admission.toTimeZone(zone).date()
                                    : moment < course::toMinute(admission);
        if (early)
            return name + QStringLiteral("（") + courseDateTimeText(moment) +
                   QStringLiteral("）早于入院日期（") + courseDateTimeText(admission.toTimeZone(zone)) +
                   QStringLiteral("），请核对。");
    }
    // This check follows the admission check, so an early moment gets only the early message. now
    // is compared as given, not cut to the minute.
    if (moment > now)
        return name + QStringLiteral("（") + courseDateTimeText(moment) +
               QStringLiteral("）晚于当前时间，不能填写将来的时间。");
    return {};
}

} // namespace documents
