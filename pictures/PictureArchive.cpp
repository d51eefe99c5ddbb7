/*
 * Drives the picture tab for the patient whose admission number and name are in the line edits
 * DBEdit5 and DBEdit2 under the root widget. The patient's pictures live in the PicturePlace given
 * at construction, which is the desktop place by default. A second, desktop place is kept to list
 * the application folder when the patient has no folder. m_shown records which place filled the
 * list last, so a file chosen from the list is read back through that same place. Each handler
 * runs its work inside runHandler.
 */
#include "pictures/PictureArchive.h"

#include "pictures/DesktopPictures.h"
#include "pictures/PictureFolder.h"
#include "pictures/PictureTab.h"
#include "pictures/PictureView.h"
#include "text/Error.h"
#include "text/SharedValues.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FileListBox.h"

#include <QLineEdit>
#include <QPushButton>

PictureArchive::PictureArchive(QWidget *root, PictureTab *tab, QObject *parent)
    : PictureArchive(root, tab, std::make_unique<DesktopPictures>(), parent)
{}

PictureArchive::PictureArchive(QWidget *root, PictureTab *tab, std::unique_ptr<PicturePlace> place,
                               QObject *parent)
    : QObject(parent), m_root(root), m_tab(tab), m_place(std::move(place)),
      m_desktop(std::make_unique<DesktopPictures>())
{
    connect(tab->addButton(), &QPushButton::clicked, this, &PictureArchive::Button1Click);
    connect(tab->loadButton(), &QPushButton::clicked, this, &PictureArchive::Button3Click);
    connect(tab->fileList(), &FileListBox::itemSelectionChanged, this, &PictureArchive::FileListBox2Click);
    connect(tab, &PictureTab::tabShown, this, &PictureArchive::TabSheet12Show);
}

PictureArchive::~PictureArchive() = default;

QLineEdit *PictureArchive::box(const char *objectName) const
{
    // Looked up by object name at each call, so the boxes need not exist when the archive is
    // built; a missing box throws Error.
    auto *edit = m_root->findChild<QLineEdit *>(QString::fromLatin1(objectName));
    if (!edit)
        throw Error(QStringLiteral("找不到输入框 %1").arg(QString::fromLatin1(objectName)));
    return edit;
}

QString PictureArchive::admissionNumber() const
{
    return box("DBEdit5")->text();
}

QString PictureArchive::patientName() const
{
    return box("DBEdit2")->text();
}

void PictureArchive::showFolder(PicturePlace *place, const QString &folder)
{
    // Recorded before the list is filled, so any selection change raised while filling already
    // reads through this place.
    m_shown = place;
    place->showFolder(*m_tab->fileList(), folder);
}

void PictureArchive::ShowPatientPictures()
{
    runHandler([this] { showPatientPictures(); });
}

void PictureArchive::showPatientPictures()
{
    const QString id = admissionNumber();
    const QString name = patientName();
    std::optional<QString> folder;
    // With the number or name missing, the patient's place is not asked, and the list falls back
    // to the application folder.
    if (!pictures::keyMissing(id, name))
        folder = m_place->existingFolder(id, name);
    if (folder)
        showFolder(m_place.get(), *folder);
    else
        showFolder(m_desktop.get(), text::shared().applicationFolder);
}

void PictureArchive::TabSheet12Show()
{
    runHandler([this] {
        // Number and name are not tested for emptiness here: only the folder's existence counts.
        if (const auto folder = m_place->existingFolder(admissionNumber(), patientName()))
            showFolder(m_place.get(), *folder);
    });
}

void PictureArchive::Button1Click()
{
    runHandler([this] { addPicture(); });
}

void PictureArchive::addPicture()
{
    const QString id = admissionNumber();
    const QString name = patientName();
    if (pictures::keyMissing(id, name)) {
        Dialogs::current().information(pictures::missingKeyMessage);
        return;
    }

    // The folder is made before the file dialog opens.
    const QString folder = m_place->makeFolder(id, name);

    const std::optional<QString> chosen = Dialogs::current().openPictureFileName(m_tab);
    if (!chosen || chosen->isEmpty())
        return; // the folder made above stays, empty

    m_place->addPicture(folder, *chosen);
    // The list is read again from the place so that the new picture appears.
    showFolder(m_place.get(), folder);
}

void PictureArchive::Button3Click()
{
    runHandler([this] {
        // Unlike a click in the patient list, Load with no number or name says so instead of
        // listing the application folder.
        if (pictures::keyMissing(admissionNumber(), patientName())) {
            Dialogs::current().information(pictures::missingKeyMessage);
            return;
        }
        showPatientPictures();
    });
}

void PictureArchive::FileListBox2Click()
{
    runHandler([this] {
        const FileListBox *list = m_tab->fileList();
        const QString fileName = list->fileName();
        // A list pointed at a folder by other means shows one of the desktop's.
        PicturePlace *place = m_shown ? m_shown : m_desktop.get();
        if (!fileName.isEmpty())
            place->showPicture(*m_tab->view(), list->directory(), fileName);
    });
}

void PictureArchive::patientListClicked()
{
    runHandler([this] {
        showPatientPictures();
        // The view is emptied only after the list is refilled; if the listing throws, the view
        // keeps its picture.
        m_tab->view()->clear();
    });
}
