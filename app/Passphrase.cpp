/*
 * Opens the patient store and changes its key through dialogs. openAsking first tries the plain
 * open, then up to three typed passphrases, each passed as UTF-8 bytes. changeAsking compares the
 * typed current passphrase with the store's own key bytes, then asks for the new one twice before
 * calling rekey. Cancelling any dialog returns false, or ends the open; bad input throws Error
 * before the key is touched.
 */
#include "app/Passphrase.h"

#include "store/file/PatientStore.h"
#include "store/file/SqlCipher.h"
#include "text/Error.h"
#include "ui/Dialogs.h"

namespace passphrase {

namespace {

// Only converts UTF-8 literals to QString; no translation lookup happens here.
QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// Caption of the change dialogs; the open prompt uses the application name instead.
const QString caption = QStringLiteral("设置数据库口令");

} // namespace

std::unique_ptr<PatientStore> openAsking(const QString &path, Dialogs &dialogs)
{
    try {
        return PatientStore::open(path);
    } catch (const storedb::WrongKey &error) {
        // A file that is no database looks to the engine exactly like one under another key,
        // so both are asked about; Cancel then ends with the engine's reason.
        constexpr int tries = 3;
        for (int attempt = 0; attempt < tries; ++attempt) {
            const std::optional<QString> answer =
                dialogs.password(QStringLiteral("Quillcase"), tr("请输入病历库口令"));
            if (!answer)
                throw Error(error.message());
            try {
                // Only a wrong key is caught so the loop asks again; any other exception from open
                // leaves the function at once.
                return PatientStore::open(path, answer->toUtf8());
            } catch (const storedb::WrongKey &) {
            }
        }
        // Reached after three wrong answers, with the file path put in place of %1.
        throw Error(tr("口令三次都不对，无法打开病历资料库“%1”。程序将退出").arg(path));
    }
}

QString warningText()
{
    return tr("设置口令后，没有口令就无法打开病历库，备份和安全副本也使用同一口令。\n"
              "口令一旦忘记，任何人都无法找回，病历也无法再读出。\n"
              "请把口令记在安全的地方。确定要设置口令吗？");
}

bool changeAsking(PatientStore &store, Dialogs &dialogs)
{
    // A store still on the default key has no passphrase to check, so this question is skipped.
    if (store.key() != storedb::defaultKey()) {
        const std::optional<QString> current = dialogs.password(caption, tr("请输入当前口令"));
        if (!current)
            return false;
        // Both sides are UTF-8 bytes, the same encoding given to open and rekey.
        if (current->toUtf8() != store.key())
            throw Error(tr("当前口令不对，口令未改"));
    }
    if (!dialogs.confirm(warningText()))
        return false;
    const std::optional<QString> first = dialogs.password(caption, tr("请输入新口令"));
    if (!first)
        return false;
    // Only the first entry is tested for emptiness; an empty second entry then fails the equality
    // test below.
    if (first->isEmpty())
        throw Error(tr("新口令不能为空，口令未改"));
    const std::optional<QString> second = dialogs.password(caption, tr("请再输入一次新口令"));
    if (!second)
        return false;
    if (*first != *second)
        throw Error(tr("两次输入的新口令不一致，口令未改"));
    // Reached only when every check has passed.
    store.rekey(first->toUtf8());
    dialogs.information(tr("病历库口令已设置。请牢记新口令。"));
    return true;
}

} // namespace passphrase
