#pragma once
#include "quality/Rule.h"

#include <QString>
#include <vector>

// The hospital's rules file (quality.conf, UTF-8, INI): one section per rule, named by its
// id, with any of
//   limit = 36h          (minutes "m", hours "h" or days "d"; a copy rule takes "85%")
//   limit.病危 = 12h     (the progress-note interval of one condition level)
//   severity = 扣分      (否决, 扣分 or 提示)
//   enabled = no         (yes/no, true/false, 是/否, 1/0)
// Lines starting with ';' or '#' and blank lines are ignored. A file with any line that is not
// understood is refused whole: the built-in rules stay in force.
namespace quality {

inline const QString rulesFileName = QStringLiteral("quality.conf");

// The rules with the file's text applied over them. Throws Error naming the line and the
// reason ("第 3 行：没有名为“xyz”的规则。") for a text that is not understood.
std::vector<Rule> applyRulesText(const QString &text, std::vector<Rule> rules);

struct LoadedRules
{
    std::vector<Rule> rules;
    QString refusal; // why the file was refused (the built-in rules are in force then); else empty
};

// The built-in rules with the file at the path applied; a missing file is no fault. Bytes that
// are not UTF-8 are refused like a line not understood.
LoadedRules loadRulesFile(const QString &path);
// The same for a text kept elsewhere (the ward server's shared copy); an empty text leaves the
// built-in rules.
LoadedRules loadRulesText(const QByteArray &bytes, const QString &where);

} // namespace quality
