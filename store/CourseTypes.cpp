/*
 * Lists the note kinds, document-signature kinds, doctor titles and condition levels as fixed
 * texts, and builds the names and texts the modification trail keeps course changes under.
 * storedKinds() is the note kinds followed by the two signature kinds, and titleRank() takes a
 * title's rank from its place in doctorTitles().
 */
#include "store/CourseTypes.h"

namespace course {

QStringList noteKinds()
{
    return {kDaily,        kRounds, kHandover,     kTakeover,   kTransferOut, kTransferIn,
            kStageSummary, kRescue, kConsultation, kDiscussion, kDischarge,   kDeath};
}

QStringList documentSignatureKinds()
{
    return {kAdmissionSignature, kFirstCourseSignature};
}

QStringList storedKinds()
{
    return noteKinds() + documentSignatureKinds();
}

QStringList doctorTitles()
{
    return {QStringLiteral("住院医师"), QStringLiteral("主治医师"), QStringLiteral("副主任医师"),
            QStringLiteral("主任医师")};
}

int titleRank(const QString &title)
{
    // indexOf gives the place in the list, so 主治医师 ranks 1 and 主任医师 3; an empty or unlisted title
    // is not found and gives -1, below every listed title.
    return int(doctorTitles().indexOf(title));
}

QStringList conditionLevels()
{
    return {QStringLiteral("一般"), QStringLiteral("病重"), QStringLiteral("病危"),
            QStringLiteral("慢性稳定")};
}

QString noteTrailColumn(qint64 noteId, const QString &field)
{
    return QStringLiteral("病程记录#%1.%2").arg(noteId).arg(field);
}

QString conditionTrailColumn()
{
    return QStringLiteral("病情");
}

QString printMarkTrailColumn()
{
    return QStringLiteral("病程记录.续打位置");
}

QString printMarkText(const PrintMark &mark)
{
    if (!mark.valid)
        return {};
    return QStringLiteral("%1/%2/%3").arg(mark.noteId).arg(mark.page).arg(mark.yMm, 0, 'f', 2);
}

QDateTime toMinute(const QDateTime &moment)
{
    if (!moment.isValid())
        return moment;
    QDateTime minute = moment;
    minute.setTime(QTime(moment.time().hour(), moment.time().minute()));
    return minute;
}

} // namespace course
