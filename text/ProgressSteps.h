#pragma once
#include "text/Progress.h"

#include <QString>
#include <optional>

namespace progress {

// Progress for a terminal or a log: a line each time the work passes another tenth of its
// total ("已导入 300 / 1000 份病历（30%）"), so that a long run says it is alive without flooding
// the screen. Work of unknown total says nothing.
class Steps
{
public:
    explicit Steps(QString doing) : m_doing(std::move(doing)) {}
    std::optional<QString> line(qint64 done, qint64 total, Unit unit);

private:
    QString m_doing;
    int m_lastTenth = -1;
};

} // namespace progress
