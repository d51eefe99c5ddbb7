#pragma once
#include <QString>
#include <Qt>

// A flag column holds "True" or "False" as text; a column never set is empty.
namespace flagtext {

// How a tick shows a flag column's text: "True" in any letter case is ticked, "False" in
// any letter case clear, anything else (an empty column) greyed.
Qt::CheckState stateOf(const QString &columnText);

} // namespace flagtext
