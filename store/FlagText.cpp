/*
 * Turns a flag column's text into a tick state, matching True and False in any letter case.
 */
#include "store/FlagText.h"

namespace flagtext {

Qt::CheckState stateOf(const QString &columnText)
{
    if (columnText.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return Qt::Checked;
    if (columnText.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

} // namespace flagtext
