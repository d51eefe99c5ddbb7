#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

// The phrase files: plain text in GB18030, one phrase a line, in the data folder. Every
// window that reads or saves one goes through here, and every save is announced, so that
// whatever keeps track of the phrases hears of each change.
class PhraseLibrary : public QObject
{
    Q_OBJECT
public:
    // The program's one library.
    static PhraseLibrary &instance();

    // What a phrase file's name looks like.
    static QString mask() { return QStringLiteral("*.txt"); }
    // The folder the phrase files live in (the data folder), ending with a separator.
    static QString folder();
    // The path a name stands for: an absolute path as it is, any other name inside the data
    // folder; empty for an empty name.
    static QString pathOf(const QString &name);
    // The phrase files of a folder by name: ordinary files matching the mask exactly.
    static QStringList names(const QString &folder);

    // Reads a phrase file, whole or as its lines. Throws Error naming the path.
    static QString text(const QString &name);
    static QStringList lines(const QString &name);

    // Writes a phrase file whole (CR LF breaks, GB18030) and announces it with saved().
    // Throws Error naming the path; a file that was not written is not announced.
    void save(const QString &name, const QString &text);

signals:
    // A phrase file was written, by its full path.
    void saved(const QString &path);
};
