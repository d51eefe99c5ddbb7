#include "ui/FileListBox.h"

#include "text/FolderFiles.h"

#include <QDir>

FileListBox::FileListBox(const QString &mask, QWidget *parent) : QListWidget(parent), m_mask(mask)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileListBox::setDirectory(const QString &folder)
{
    m_directory = QDir::cleanPath(folder);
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
    addItems(text::filesOfFolder(m_directory, m_mask, m_caseInsensitive));
}

QString FileListBox::fileName() const
{
    const QListWidgetItem *item = currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QString FileListBox::filePath() const
{
    const QString name = fileName();
    return name.isEmpty() ? QString() : m_directory + QLatin1Char('/') + name;
}
