/*
 * Checks a backup before a restore by trying the stored keys and then typed passphrases. A wrong
 * key keeps the loop going, and any other Error ends it with the backup's path in the message.
 */
#include "app/RestoreAsking.h"

#include "store/file/SqlCipher.h"
#include "text/Error.h"
#include "ui/Dialogs.h"

#include <QList>

namespace restore {

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

std::optional<BackupSummary> checkAsking(const QString &path, const QByteArray &databaseKey, Dialogs &dialogs)
{
    QList<QByteArray> keys{databaseKey};
    if (databaseKey != storedb::defaultKey())
        keys << storedb::defaultKey();
    constexpr int tries = 3;
    // Attempt 0 uses the stored keys. Attempts 1 to 3 each use one typed passphrase, so the error
    // comes after the third wrong answer.
    for (int attempt = 0;; ++attempt) {
        try {
            return backupcheck::check(path, keys);
        } catch (const storedb::WrongKey &) {
            if (attempt == tries)
                throw Error(tr("备份“%1”无法打开：口令三次不对，或者文件不是本程序的备份").arg(path));
        } catch (const Error &error) {
            throw Error(tr("备份“%1”不能用来恢复：%2").arg(path, error.message()));
        }
        const std::optional<QString> answer =
            dialogs.password(QStringLiteral("由文件恢复"), tr("请输入此备份的口令"));
        if (!answer)
            return std::nullopt;
        keys = {answer->toUtf8()};
    }
}

} // namespace restore
