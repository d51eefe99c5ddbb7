/*
 * Implements the Dialogs interface with Qt's standard message boxes, input boxes, and file and
 * font choosers. Code that holds a Dialogs reference reaches these through the overridden virtual
 * calls.
 */
#pragma once
#include "ui/Dialogs.h"

// The real boxes and choosers, shown with Qt's standard dialogs.
class WidgetDialogs : public Dialogs
{
public:
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    void error(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt,
                                     const QString &defaultText) override;
    std::optional<QString> password(const QString &caption, const QString &prompt) override;
    // Of these members, only the backup, save, picture and database file choosers and the font
    // chooser take a parent widget; the message, input, password, choice and sign-in boxes do not.
    std::optional<QString> openBackupFileName(QWidget *parent, const QString &folder) override;
    std::optional<QString> saveFileName(QWidget *parent, const QString &initialName) override;
    std::optional<QString> openPictureFileName(QWidget *parent) override;
    std::optional<QFont> chooseFont(QWidget *parent, const QFont &initial) override;
    int choose(const QString &caption, const QString &text, const QStringList &buttons) override;
    std::optional<QString> openDatabaseFileName(QWidget *parent) override;
    std::optional<SignInAnswer> signIn(const QString &server, const QString &user, const QString &message) override;
};
