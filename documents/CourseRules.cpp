/*
 * Warns about a course note's date-time and reads the record's admission text into a date-time;
 * dateQuestion shows both moments through courseDateTimeText, to the minute.
 */
#include "documents/CourseRules.h"

#include "documents/CourseTitles.h"

namespace documents {

QString dateQuestion(const QDateTime &recordedAt, const QDateTime &admittedAt, const QDateTime &now)
{
    if (admittedAt.isValid() && recordedAt < admittedAt)
        return QStringLiteral("病程记录的时间 %1 早于入院时间 %2，仍然保存吗？")
            .arg(courseDateTimeText(recordedAt), courseDateTimeText(admittedAt));
    // One hour of grace: with now at 08:00, 09:00 asks nothing and 09:01 asks.
    if (recordedAt > now.addSecs(3600))
        return QStringLiteral("病程记录的时间 %1 晚于现在（%2）一小时以上，仍然保存吗？")
            .arg(courseDateTimeText(recordedAt), courseDateTimeText(now));
    return {};
}

QDateTime admissionMoment(const QString &doa)
{
    const QString text = doa.trimmed();
    for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-M-d h:mm:ss", "yyyy-M-d h:mm"}) {
        const QDateTime moment = QDateTime::fromString(text, QString::fromLatin1(format));
        if (moment.isValid())
            return moment;
    }
    // A date alone means midnight of that day; other text gives an invalid moment, which
    // dateQuestion ignores.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace documents
