#pragma once
#include "store/file/BackupCheck.h"

#include <QByteArray>
#include <QString>
#include <optional>

class Dialogs;

namespace restore {

// Checks a backup as the restore does. An encrypted copy is tried with the database's key
// and the database password first; when neither opens it the user is asked for the backup's
// passphrase, three times at most. nullopt when the user cancels that question. Throws
// Error with the reason when the file is unusable or three passphrases were wrong.
std::optional<BackupSummary> checkAsking(const QString &path, const QByteArray &databaseKey,
                                         Dialogs &dialogs);

} // namespace restore
