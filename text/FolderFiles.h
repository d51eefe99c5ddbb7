#pragma once
#include <QString>
#include <QStringList>

namespace text {

// The names of the ordinary files of a folder that match a mask ("*.txt", "*.jpg"), sorted
// by name: no folders, no hidden files. With caseInsensitive the mask matches regardless of
// letter case (a camera's ".JPG" under "*.jpg") and the names sort so; otherwise only names
// that match the mask exactly are listed, sorted by their characters.
QStringList filesOfFolder(const QString &folder, const QString &mask, bool caseInsensitive);

} // namespace text
