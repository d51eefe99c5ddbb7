#pragma once
#include "quality/Rule.h"

#include <vector>

namespace quality {

// The rules every record is checked by unless the rules file says otherwise, from
// 病历书写基本规范 (2010), in the order the rules file documents them.
std::vector<Rule> builtInRules();

// The rule of that id in the list, or nullptr.
const Rule *findRule(const std::vector<Rule> &rules, const QString &id);

} // namespace quality
