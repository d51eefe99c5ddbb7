// The ward server's side of the course record: not kept there yet. Reads find nothing and
// every change is refused, so no note is ever reported stored when it was not.
#include "store/server/ServerStore.h"

#include "text/Error.h"

namespace {

[[noreturn]] void notYet(const QString &where)
{
    throw Error(QString::fromUtf8("病区服务器“%1”暂不保存病程记录，请在本机资料库中书写。").arg(where));
}

} // namespace

std::vector<course::CourseNote> ServerStore::loadNotes(qint64)
{
    return {};
}

course::CourseNote ServerStore::saveNote(const course::CourseNote &)
{
    notYet(description());
}

course::CourseNote ServerStore::signNote(qint64, qint64)
{
    notYet(description());
}

course::CourseNote ServerStore::countersignNote(qint64, qint64)
{
    notYet(description());
}

void ServerStore::deleteNote(qint64, qint64)
{
    notYet(description());
}

std::vector<course::ConditionChange> ServerStore::conditionChanges(qint64)
{
    return {};
}

void ServerStore::setCondition(qint64, const QString &)
{
    notYet(description());
}

course::PrintMark ServerStore::printMark(qint64)
{
    return {};
}

void ServerStore::setPrintMark(qint64, const course::PrintMark &)
{
    notYet(description());
}
