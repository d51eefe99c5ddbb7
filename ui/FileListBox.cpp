/*
 * Fills a single-selection list in one of two ways: setDirectory records a folder and update()
 * reads it through QDir, or setEntries hands in names that update() then leaves alone until
 * setDirectory is called again. fileName and filePath read the current item only while it is
 * selected.
 */
#include "ui/FileListBox.h"

#include <QDir>
#include <QRegularExpression>

FileListBox::FileListBox(const QString &mask, QWidget *parent) : QListWidget(parent), m_mask(mask)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileListBox::setDirectory(const QString &folder)
{
    m_directory = QDir::cleanPath(folder);
    // Clearing this flag lets update() read the folder; setEntries sets it.
    m_entriesGiven = false;
    update();
}

void FileListBox::setEntries(const QString &folder, const QStringList &names)
{
    m_directory = folder;
    m_entriesGiven = true;
    clear();
    addItems(names);
}

void FileListBox::update()
{
    if (m_entriesGiven)
        return;
    clear();
    if (m_directory.isEmpty())
        return;
    QDir dir(m_directory);
    dir.setFilter(QDir::Files); // ordinary files only: no folders, no hidden files
    dir.setNameFilters({m_mask});
    dir.setSorting(QDir::Name | (m_caseInsensitive ? QDir::IgnoreCase : QDir::SortFlags()));
    QStringList names;
    const QFileInfoList infos = dir.entryInfoList();
    for (const QFileInfo &info : infos)
        names << info.fileName();
    if (!m_caseInsensitive) {
        // QDir matches name filters without regard to case; keep only exact matches.
        const QRegularExpression exact(
            QRegularExpression::wildcardToRegularExpression(m_mask, QRegularExpression::UnanchoredWildcardConversion),
            QRegularExpression::NoPatternOption);
        names = names.filter(exact);
    }
    // The names are sorted again after the case filter, by the same case rule. In case-sensitive
    // mode "B.txt" comes before "a.txt".
    names.sort(m_caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    addItems(names);
}

QString FileListBox::fileName() const
{
    const QListWidgetItem *item = currentItem();
    // A current item that is no longer selected gives an empty name.
    return item && item->isSelected() ? item->text() : QString();
}

QString FileListBox::filePath() const
{
    const QString name = fileName();
    return name.isEmpty() ? QString() : m_directory + QLatin1Char('/') + name;
}
