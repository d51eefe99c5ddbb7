/*
 * Resolves phrase file names against the shared data folder and reads, lists and writes those
 * files through the text helpers. instance returns the one shared object, which emits saved after
 * each write.
 */
#include "phrases/PhraseLibrary.h"

#include "text/FolderFiles.h"
#include "text/PhraseFile.h"
#include "text/SharedValues.h"

#include <QDir>

PhraseLibrary &PhraseLibrary::instance()
{
    static PhraseLibrary library;
    return library;
}

QString PhraseLibrary::folder()
{
    return text::shared().dataFolder();
}

QString PhraseLibrary::pathOf(const QString &name)
{
    // An empty name gives an empty path, and an absolute name is used as it is.
    if (name.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(name))
        return name;
    // A relative name is appended with no separator added, so folder "data/" and "death.txt" give
    // "data/death.txt".
    return folder() + name;
}

QStringList PhraseLibrary::names(const QString &folder)
{
    return text::filesOfFolder(folder, mask(), false);
}

QString PhraseLibrary::text(const QString &name)
{
    return text::readPhraseText(pathOf(name));
}

QStringList PhraseLibrary::lines(const QString &name)
{
    return text::readPhraseLines(pathOf(name));
}

void PhraseLibrary::save(const QString &name, const QString &contents)
{
    const QString path = pathOf(name);
    text::writePhraseText(path, contents);
    // The signal carries the resolved path and is emitted after writePhraseText returns.
    emit saved(path);
}
