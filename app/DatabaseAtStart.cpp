/*
 * Opens the data folder's database, asking for its passphrase through the dialogs when needed. On
 * failure, it adds advice about what the folder holds instead, if missingDatabaseAdvice returns
 * any. Leftovers are removed and the pending folder is set only after a successful open.
 */
#include "app/DatabaseAtStart.h"

#include "app/Passphrase.h"
#include "text/Error.h"
#include "text/SafeFile.h"

namespace startup {

std::unique_ptr<PatientStore> openDatabase(const QString &dataFolder, Dialogs &dialogs)
{
    const QString folder = dataFolder.endsWith(QLatin1Char('/')) ? dataFolder : dataFolder + QLatin1Char('/');
    const QString path = folder + QStringLiteral("Quillcase.dat");
    std::unique_ptr<PatientStore> store;
    try {
        store = passphrase::openAsking(path, dialogs);
    } catch (const Error &error) {
        const QString advice = missingDatabaseAdvice(folder);
        if (advice.isEmpty())
            throw;
        throw Error(error.message() + QStringLiteral("。") + advice);
    }
    removeLeftovers(folder);
    text::setPendingFolder(folder);
    return store;
}

} // namespace startup
