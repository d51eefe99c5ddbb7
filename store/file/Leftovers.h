#pragma once
#include <QString>

// What an interrupted compaction, backup or restore leaves in the data folder, and what the
// folder holds when the database itself is missing.
namespace startup {

// Removes, once the database has opened: tmp.dat with its journal; a .bak that is only a
// second name of Quillcase.dat (a compaction stopped before its rename); and the temporary
// files that processes of this host which no longer run noted in the folder. Nothing else
// is touched.
void removeLeftovers(const QString &dataFolder);

// For a data folder without Quillcase.dat: which complete database it holds instead
// (tmp.dat of a compaction that did not finish, the newest .bak) and what to do, in one
// Chinese text; empty when Quillcase.dat exists or nothing can stand in for it.
QString missingDatabaseAdvice(const QString &dataFolder);

} // namespace startup
