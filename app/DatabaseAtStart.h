#pragma once
#include "store/file/Leftovers.h"
#include "store/file/PatientStore.h"
#include "ui/Dialogs.h"

#include <QString>
#include <memory>

// What the program does with its data folder when it starts.
namespace startup {

// Opens data/Quillcase.dat, asking for its passphrase when the database password does not
// open it. When it opened, whatever an interrupted compaction or backup
// left behind is removed (see removeLeftovers) and the folder notes the temporary files of
// this run from then on. When the database is missing, the error says which complete copy
// the folder holds instead and what to do.
std::unique_ptr<PatientStore> openDatabase(const QString &dataFolder, Dialogs &dialogs = Dialogs::current());

} // namespace startup
