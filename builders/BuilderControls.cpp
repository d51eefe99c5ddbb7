/*
 * Shared widget factories that give the builder windows one font, flat grey entry boxes, plain
 * buttons and tightly spaced rows. Each factory parents its widget to the given parent and takes
 * the object name from a Latin-1 literal.
 */
#include "builders/BuilderControls.h"

#include "ui/InterfaceFont.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace builders {

QFont builderFont()
{
    return interfaceFont();
}

void setUpBuilderWindow(QWidget *window, int width, int height)
{
    window->setFont(builderFont());
    window->resize(width, height);
}

QLabel *makeLabel(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText); // captions are sentence pieces, never markup
    return label;
}

void styleEntry(QLineEdit *edit)
{
    edit->setFrame(false);
    QPalette palette = edit->palette();
    // A frameless light grey base with black text sets the entries apart from the panel.
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Text, Qt::black);
    edit->setPalette(palette);
    edit->setMinimumHeight(20);
}

QLineEdit *makeEdit(const char *objectName, QWidget *parent, int width, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    styleEntry(edit);
    // A width of zero or less leaves the width to the layout.
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

QPushButton *makeButton(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    // With auto-default off, a button in a dialog does not become the one that Enter presses while
    // an edit has focus.
    button->setAutoDefault(false);
    button->setMinimumWidth(80);
    return button;
}

QHBoxLayout *makeRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget *widget : widgets) {
        // A null entry becomes a stretch, so a trailing nullptr packs the widgets to the left.
        if (widget)
            row->addWidget(widget);
        else
            row->addStretch(1);
    }
    return row;
}

} // namespace builders
