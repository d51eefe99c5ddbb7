/*
 * Turns raw progress reports into at most one line for each tenth passed, and none when the total
 * or unit is unknown.
 */
#include "text/ProgressSteps.h"

namespace progress {

std::optional<QString> Steps::line(qint64 done, qint64 total, Unit unit)
{
    if (done < 0 || total <= 0 || unit == Unit::None)
        return std::nullopt;
    done = qMin(done, total);
    // For example, done 300 of 1000 gives tenth 3 and a line ending "（30%）". Later reports still
    // in tenth 3 return nothing. Done is capped at total, so the last line shows 100%.
    const int tenth = int(done * 10 / total);
    if (tenth <= m_lastTenth)
        return std::nullopt;
    m_lastTenth = tenth;
    const QString amount = unit == Unit::Records
                               ? QStringLiteral("%1 / %2 份病历").arg(done).arg(total)
                               : QStringLiteral("%1 / %2 MB").arg(done / (1024 * 1024)).arg(total / (1024 * 1024));
    return QStringLiteral("%1%2（%3%）").arg(m_doing, amount).arg(tenth * 10);
}

} // namespace progress
