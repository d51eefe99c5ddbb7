/*
 * The main window's commands on the patient record, each working through a RecordSession and the
 * Dialogs it is given. The new-record command checks the bed number typed, then either moves to
 * the open record already on that bed or appends a record with the bed filled in. The others save,
 * refuse deletion, ask about saving on close, or fill one column.
 */
#include "records/RecordCommands.h"
#include "records/BedNumber.h"
#include "records/RecordSession.h"
#include "text/Clock.h"
#include "text/Error.h"
#include "text/TextRules.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

namespace recordcommands {

void newRecord(RecordSession &session, Dialogs &dialogs)
{
    const std::optional<QString> answer = dialogs.inputText(QStringLiteral("请输入床号！"), QString(), QString());
    const QString bed = text::trim(answer.value_or(QString()));
    // A cancelled or blank answer ends the command with no message.
    if (bed.isEmpty())
        return;
    const std::optional<int> parsed = bednumber::parse(bed);
    if (!parsed)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(bed));
    const int number = *parsed;
    // The range is checked before anything else, so "100" and "0" get a message and never reach
    // the bed lookup.
    if (number >= 100) {
        dialogs.information(QStringLiteral("晕，你家哪有这么多床！"));
        return;
    }
    if (number <= 0) {
        dialogs.information(QStringLiteral("床号不能为零或负值！"));
        return;
    }
    // One spelling for one bed: the record stores, and the search looks for, the plain number.
    const QString plain = QString::number(number);
    // The lookup compares parsed numbers, so an open record stored with bed "07" matches 7. If one
    // matches, it becomes current.
    if (session.locateBedNumber(number)) {
        dialogs.information(QStringLiteral("床号") + plain +
                            QStringLiteral("已经存在，继续编辑或删除重建！"));
        return;
    }
    // append settles the record being edited first, and fill then marks Bed, so the post sends it
    // even though it is typed by code.
    session.append();
    session.fill(QStringLiteral("Bed"), plain);
}

void save(RecordSession &session)
{
    session.saveWork();
}

void deleteRecord(Dialogs &dialogs)
{
    if (dialogs.confirm(QStringLiteral("删除记录？")))
        dialogs.information(QStringLiteral("出于安全考虑，此功能被取消！"));
}

bool closePrompt(RecordSession &session, Dialogs &dialogs)
{
    if (!session.hasUnsavedWork())
        return true;
    // Declining the question still lets the window close, without saving.
    if (!dialogs.confirm(QStringLiteral("保存修改(取消为不保存)？")))
        return true;
    // runHandler's result decides: false after a failed save keeps the window open.
    return runHandler([&session] { session.saveWork(); });
}

void copyPrincipalDiagnosis(RecordSession &session)
{
    // Only the first line of the diagnosis, trimmed, is copied; an empty diagnosis gives an empty
    // principal diagnosis.
    session.fill(QStringLiteral("PriDiagnosis"), text::trim(text::firstLine(session.value(QStringLiteral("diagnosis")))));
}

void stampDateTime(RecordSession &session, const QString &column)
{
    session.fill(column, text::nowText());
}

void fillDefaultBirthplace(RecordSession &session)
{
    session.fill(QStringLiteral("home"), QStringLiteral("山东省澄岚市"));
}

} // namespace recordcommands
