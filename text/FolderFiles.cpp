#include "text/FolderFiles.h"

#include <QDir>
#include <QRegularExpression>

namespace text {

QStringList filesOfFolder(const QString &folder, const QString &mask, bool caseInsensitive)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setFilter(QDir::Files); // ordinary files only: no folders, no hidden files
    dir.setNameFilters({mask});
    dir.setSorting(QDir::Name | (caseInsensitive ? QDir::IgnoreCase : QDir::SortFlags()));
    QStringList names;
    const QFileInfoList infos = dir.entryInfoList();
    for (const QFileInfo &info : infos)
        names << info.fileName();
    if (!caseInsensitive) {
        // QDir matches name filters without regard to case; keep only exact matches.
        const QRegularExpression exact(
            QRegularExpression::wildcardToRegularExpression(mask, QRegularExpression::UnanchoredWildcardConversion),
            QRegularExpression::NoPatternOption);
        names = names.filter(exact);
    }
    names.sort(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return names;
}

} // namespace text
