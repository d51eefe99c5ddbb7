#include "store/CourseTypes.h"

namespace course {

QStringList noteKinds()
{
    return {kDaily,        kRounds, kHandover,     kTakeover,   kTransferOut, kTransferIn,
            kStageSummary, kRescue, kConsultation, kDiscussion, kDischarge,   kDeath};
}

QStringList doctorTitles()
{
    return {QStringLiteral("住院医师"), QStringLiteral("主治医师"), QStringLiteral("副主任医师"),
            QStringLiteral("主任医师")};
}

int titleRank(const QString &title)
{
    return int(doctorTitles().indexOf(title));
}

QStringList conditionLevels()
{
    return {QStringLiteral("一般"), QStringLiteral("病重"), QStringLiteral("病危"),
            QStringLiteral("慢性稳定")};
}

} // namespace course
