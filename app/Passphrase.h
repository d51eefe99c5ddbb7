#pragma once
#include <QString>
#include <memory>

class Dialogs;
class PatientStore;

// The database's own passphrase: asked for at start when the database password does not
// open the database, and set or changed by the "设置数据库口令…" command.
namespace passphrase {

// Opens the database. A database that opens with the database password, or with the
// key offered for it (offerForNextOpen), opens without a question; otherwise
// "请输入病历库口令" is asked, three times at most, each wrong answer saying how many tries
// are left. Cancel ends with "未输入口令，程序退出。"; three wrong passphrases end with a
// message saying so (Error either way).
std::unique_ptr<PatientStore> openAsking(const QString &path, Dialogs &dialogs);

// Lets the next openAsking of that file try the key before asking (used once, whatever
// comes of it).
void offerForNextOpen(const QString &path, const QByteArray &key);

// The question after a wrong passphrase.
QString retryPrompt(int triesLeft);

// The warning shown before a passphrase is set.
QString warningText();

// Sets or changes the passphrase of the open database: the current passphrase first when
// one is set, the warning, then the new one twice. Returns true when the key was changed,
// false when the user stopped; throws Error for a wrong current passphrase, two different
// new ones, an empty one or a key the engine could not change (the database keeps its key).
bool changeAsking(PatientStore &store, Dialogs &dialogs);

} // namespace passphrase
