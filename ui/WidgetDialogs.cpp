/*
 * Dialogs::current() hands out the Dialogs object that install() set, or else one WidgetDialogs,
 * so the program asks its questions through one interface that can be replaced. Each WidgetDialogs
 * method builds its dialog on the stack, keeps it on screen and runs it modally with exec(). A
 * closed or cancelled dialog gives std::nullopt, false or -1. Boxes that take their size only as
 * they are shown go through keepInsideWorkArea; file dialogs are fitted by fitWindow before exec.
 */
#include "ui/WidgetDialogs.h"
#include "ui/SaveFileDialog.h"
#include "ui/KeepInsideWorkArea.h"
#include "ui/ScreenFit.h"
#include "ui/TFormLogin.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPixmap>

namespace {
// This is the caption of the information and error boxes; the confirmation box carries its own.
const QString applicationTitle = QStringLiteral("Quillcase");
}

namespace {
// The pointer is null until install() sets it, and install(nullptr) goes back to the widget
// dialogs.
Dialogs *&installedDialogs()
{
    static Dialogs *installed = nullptr;
    return installed;
}

// Shared by inputText and password, which differ only in echo mode and default text. Accepting an
// empty field gives an empty string, which is not the nullopt of a cancel.
std::optional<QString> askText(const QString &caption, const QString &prompt, QLineEdit::EchoMode echo,
                               const QString &defaultText)
{
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(defaultText);
    screenfit::keepInsideWorkArea(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
} // namespace

Dialogs &Dialogs::current()
{
    // The WidgetDialogs object is constructed at the first call, even when another object is
    // installed.
    static WidgetDialogs real;
    Dialogs *installed = installedDialogs();
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs *dialogs)
{
    installedDialogs() = dialogs;
}

void WidgetDialogs::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, applicationTitle, text, QMessageBox::Ok);
    screenfit::keepInsideWorkArea(&box);
    box.exec();
}

bool WidgetDialogs::confirm(const QString &text)
{
    // Owned by no window, as the confirmation boxes of the program always are.
    QMessageBox box(QMessageBox::Question, QStringLiteral("注意!"), text, QMessageBox::Ok | QMessageBox::Cancel);
    screenfit::keepInsideWorkArea(&box);
    return box.exec() == QMessageBox::Ok;
}

void WidgetDialogs::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle, text, QMessageBox::Ok);
    screenfit::keepInsideWorkArea(&box);
    box.exec();
}

void WidgetDialogs::error(const QString &text, const QString &details)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle, text, QMessageBox::Ok);
    // Details are set only when there are some, so without them the box matches the one-argument
    // error box.
    if (!details.isEmpty())
        box.setDetailedText(details);
    screenfit::keepInsideWorkArea(&box);
    box.exec();
}

std::optional<QString> WidgetDialogs::inputText(const QString &caption, const QString &prompt,
                                                const QString &defaultText)
{
    return askText(caption, prompt, QLineEdit::Normal, defaultText);
}

std::optional<QString> WidgetDialogs::password(const QString &caption, const QString &prompt)
{
    return askText(caption, prompt, QLineEdit::Password, QString());
}

std::optional<QString> WidgetDialogs::openBackupFileName(QWidget *parent, const QString &folder)
{
    // Opens in the given folder; ExistingFile accepts only a file that is already there.
    QFileDialog dialog(parent, QStringLiteral("由文件恢复"), folder);
    dialog.setObjectName(QStringLiteral("OpenBackupDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("所有文件 (*)")});
    screenfit::fitWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Returns the chosen path with the index of the chosen filter in filters. The index is -1 when
// filters is empty or the chosen filter is not among them.
std::optional<SaveChoice> WidgetDialogs::saveFile(QWidget *parent, const QString &caption,
                                                  const QString &initialPath, const QStringList &filters)
{
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program's own chooser, so that the typed name follows a change of filter.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Overwriting is asked about by the commands themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // The folder is used only when it exists, but the name is proposed either way, so a path into
    // a missing folder still proposes its name.
    if (!initialPath.isEmpty()) {
        const QFileInfo initial(initialPath);
        if (initial.absoluteDir().exists())
            dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    // Choosing another format changes the extension of the proposed or typed name with it.
    auto *nameEdit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // Holds the extension of the filter shown last, starting with the first filter's. It is
    // updated on every change, so the next change knows which ending to replace.
    QString shownExtension = savefile::filterExtension(filters.value(0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [nameEdit, &shownExtension](const QString &filter) {
                         const QString extension = savefile::filterExtension(filter);
                         const QString old = QLatin1Char('.') + shownExtension;
                         // Only a name ending in the old extension, in any letter case, is
                         // changed. If the extensions are "txt" and then "htm", "note.TXT" becomes
                         // "note.htm", while "note" stays as it is.
                         if (nameEdit && !shownExtension.isEmpty() && !extension.isEmpty() &&
                             nameEdit->text().endsWith(old, Qt::CaseInsensitive)) {
                             QString name = nameEdit->text();
                             name.chop(old.size());
                             nameEdit->setText(name + QLatin1Char('.') + extension);
                         }
                         shownExtension = extension;
                     });
    screenfit::fitWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveChoice{dialog.selectedFiles().constFirst(), int(filters.indexOf(dialog.selectedNameFilter()))};
}

std::optional<QString> WidgetDialogs::openPictureFileName(QWidget *parent)
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Uses the widget-based dialog, whose layout the preview is added to below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters({QStringLiteral("图片文件 (%1)").arg(patterns.join(QLatin1Char(' '))),
                           QStringLiteral("所有文件 (*)")});
    // A preview of the highlighted picture beside the file list.
    auto *preview = new QLabel(&dialog);
    preview->setFixedSize(200, 200);
    preview->setAlignment(Qt::AlignCenter);
    // The preview is placed only when the dialog's layout is a grid.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 1, 3);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
        QImageReader reader(path);
        const QSize size = reader.size();
        // Only pictures larger than 200 pixels on a side are scaled, keeping their proportions, so
        // 800 × 400 is read as 200 × 100. A file that cannot be read gives a null pixmap, which
        // clears the preview.
        if (size.isValid() && (size.width() > 200 || size.height() > 200))
            reader.setScaledSize(size.scaled(200, 200, Qt::KeepAspectRatio));
        preview->setPixmap(QPixmap::fromImageReader(&reader));
    });
    screenfit::fitWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QFont> WidgetDialogs::chooseFont(QWidget *parent, const QFont &initial)
{
    QFontDialog dialog(initial, parent);
    screenfit::keepInsideWorkArea(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

int WidgetDialogs::choose(const QString &caption, const QString &text, const QStringList &buttons)
{
    QMessageBox box(QMessageBox::Question, caption, text);
    QList<QAbstractButton *> added;
    // Each given button answers with its index in buttons: with {"Save", "Drop"}, clicking Drop
    // gives 1.
    for (const QString &button : buttons)
        added << box.addButton(button, QMessageBox::AcceptRole);
    // Escape and the close box answer -1.
    QAbstractButton *escape = box.addButton(QMessageBox::Cancel);
    escape->hide();
    box.setEscapeButton(escape);
    screenfit::keepInsideWorkArea(&box);
    box.exec();
    // For Escape and the close box, clickedButton is the hidden Cancel, which indexOf does not
    // find among the added buttons.
    return int(added.indexOf(box.clickedButton()));
}

std::optional<QString> WidgetDialogs::openDatabaseFileName(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenDatabaseDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The first filter lists the name Quillcase.dat as well as any *.dat file.
    dialog.setNameFilters({QStringLiteral("病历资料库 (Quillcase.dat *.dat)"), QStringLiteral("所有文件 (*)")});
    screenfit::fitWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<SignInAnswer> WidgetDialogs::signIn(const QString &server, const QString &user, const QString &message)
{
    // The form has no parent, and its fields are read only after it was accepted; a cancel returns
    // nullopt without reading the password.
    TFormLogin form(server, user, message);
    screenfit::keepInsideWorkArea(&form);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.answer();
}
