#include "documents/CourseRules.h"

#include "documents/CourseTitles.h"

namespace documents {

namespace {

QString archivedRefusal()
{
    return QStringLiteral("病历已归档，不能修改。");
}

} // namespace

QString editRefusal(const course::CourseNote &note, const QString &operatorName, bool recordArchived)
{
    if (recordArchived)
        return archivedRefusal();
    if (note.isCountersigned())
        return QStringLiteral("这份病程记录已由%1审签，不能再修改。").arg(note.countersignedBy);
    if (note.id != 0 && note.writer != operatorName)
        return QStringLiteral("这份病程记录由%1书写，只有书写者本人可以修改。").arg(note.writer);
    return {};
}

QString deleteRefusal(const course::CourseNote &note, const QString &operatorName, bool recordArchived)
{
    if (recordArchived)
        return archivedRefusal();
    if (note.isSigned())
        return QStringLiteral("已签名的病程记录不能删除。");
    if (note.id != 0 && note.writer != operatorName)
        return QStringLiteral("这份病程记录由%1书写，只有书写者本人可以删除。").arg(note.writer);
    return {};
}

QString signRefusal(const course::CourseNote &note, const QString &operatorName, bool recordArchived)
{
    if (recordArchived)
        return archivedRefusal();
    if (note.isSigned() && !note.changedAfterSigning)
        return QStringLiteral("这份病程记录已由%1签名。").arg(note.signedBy);
    if (note.id != 0 && note.writer != operatorName)
        return QStringLiteral("这份病程记录由%1书写，只有书写者本人可以签名。").arg(note.writer);
    if (note.body.trimmed().isEmpty())
        return QStringLiteral("病程记录内容为空，不能签名。");
    return {};
}

QString countersignRefusal(const course::CourseNote &note, const QString &operatorName,
                           const QString &operatorTitle, const QString &writerTitle, bool recordArchived)
{
    if (recordArchived)
        return archivedRefusal();
    if (!note.isSigned())
        return QStringLiteral("病程记录尚未签名，不能审签。");
    if (note.isCountersigned())
        return QStringLiteral("这份病程记录已由%1审签。").arg(note.countersignedBy);
    if (note.writer == operatorName)
        return QStringLiteral("不能审签自己书写的病程记录。");
    if (course::titleRank(operatorTitle) <= course::titleRank(writerTitle) ||
        course::titleRank(operatorTitle) < 0)
        return QStringLiteral("审签须由职称高于书写者（%1）的医师进行。")
            .arg(writerTitle.isEmpty() ? QStringLiteral("职称未登记") : writerTitle);
    return {};
}

QString dateQuestion(const QDateTime &recordedAt, const QDateTime &admittedAt, const QDateTime &now)
{
    if (admittedAt.isValid() && recordedAt < admittedAt)
        return QStringLiteral("病程记录的时间 %1 早于入院时间 %2，仍然保存吗？")
            .arg(courseDateTimeText(recordedAt), courseDateTimeText(admittedAt));
    if (recordedAt > now.addSecs(3600))
        return QStringLiteral("病程记录的时间 %1 晚于现在（%2）一小时以上，仍然保存吗？")
            .arg(courseDateTimeText(recordedAt), courseDateTimeText(now));
    return {};
}

} // namespace documents
