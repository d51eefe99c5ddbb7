/*
 * Builds the fixed-size Options dialog with two drop-down boxes at absolute positions on one
 * panel, and applies its two settings at different times. Choosing a department writes it at once
 * into the shared values. The input-method box's text is applied only when the dialog closes, to
 * each field the fields callback returns at that moment. Either box dropping down rebuilds the
 * input-method list from the service.
 */
#include "options/TForm9.h"
#include "ui/InterfaceFont.h"

#include "options/InputMethodBinding.h"
#include "options/InputMethodService.h"
#include "text/SharedValues.h"
#include "ui/DropDownComboBox.h"
#include "ui/ErrorBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel *makeLabel(const char *name, const QString &caption, QWidget *parent, int x, int y)
{
    // adjustSize fits the label to its caption, since labels are placed with move and not by a
    // layout.
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

DropDownComboBox *makeBox(const char *name, QWidget *parent, int x, int y)
{
    auto *box = new DropDownComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Every box is 300 by 26 pixels at the given point and shows up to 12 items before scrolling.
    box->setGeometry(x, y, 300, 26);
    box->setMaxVisibleItems(12);
    return box;
}

} // namespace

TForm9::TForm9(InputMethodService *service, std::function<QList<QWidget *>()> fields)
    : SecondaryWindow(QStringLiteral("Options")), m_service(service), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("Form9"));
    // These flags give the window only a title and a close button, in line with setFixedSize
    // below.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setFixedSize(590, 380);
    setFont(interfaceFont());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(panel);

    m_label12 = makeLabel("Label12", QStringLiteral("选择中文输入法："), panel, 48, 48);
    m_comboBox7 = makeBox("ComboBox7", panel, 48, 72);
    m_label1 = makeLabel("Label1", QStringLiteral("选择科室名称："), panel, 48, 140);
    m_comboBox1 = makeBox("ComboBox1", panel, 48, 164);
    // The department list is fixed here; ComboBox1Select copies the chosen item's text to the
    // shared department name.
    m_comboBox1->addItems({QStringLiteral("呼吸内科"), QStringLiteral("消化内科"), QStringLiteral("心内科"),
                           QStringLiteral("肾内科"), QStringLiteral("内分泌科"), QStringLiteral("神经内科")});
    // Adding items to an empty box makes the first one current; the box starts empty.
    m_comboBox1->setCurrentIndex(-1);
    m_comboBox1->clearEditText();

    m_button2 = new QPushButton(QStringLiteral("Ok"), panel);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button2->setGeometry(480, 330, 90, 30);

    // Both boxes refresh the input-method list when either drops down.
    connect(m_comboBox7, &DropDownComboBox::droppingDown, this, &TForm9::ComboBox7DropDown);
    connect(m_comboBox1, &DropDownComboBox::droppingDown, this, &TForm9::ComboBox7DropDown);
    connect(m_comboBox1, &DropDownComboBox::chosen, this, &TForm9::ComboBox1Select);
    connect(m_button2, &QPushButton::clicked, this, &TForm9::Button2Click);
}

void TForm9::ComboBox7DropDown()
{
    runHandler([this] {
        // Without a service the list is emptied.
        const QStringList names = m_service ? m_service->inputMethods() : QStringList();
        // Replacing the items must not touch what the box shows: clearing an editable
        // box empties its text and filling an empty one makes the first item current.
        const QString text = m_comboBox7->currentText();
        // The blocker stops clear and addItems from emitting the box's signals while the items are
        // swapped.
        const QSignalBlocker blocker(m_comboBox7);
        m_comboBox7->clear();
        m_comboBox7->addItems(names);
        // The match is exact and case-sensitive. If the old text is in the new list, its item
        // becomes current; otherwise the index is -1 and setEditText puts the text back, so a
        // typed name missing from the list stays shown.
        m_comboBox7->setCurrentIndex(m_comboBox7->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_comboBox7->setEditText(text);
    });
}

void TForm9::ComboBox1Select(int index)
{
    // An index outside the items, such as -1, leaves the department name unchanged.
    if (index >= 0 && index < m_comboBox1->count())
        text::shared().departmentName = m_comboBox1->itemText(index);
}

void TForm9::Button2Click()
{
    close();
}

void TForm9::onClose()
{
    runHandler([this] {
        // The text is taken as shown, whether typed or chosen, and applied to each field m_fields
        // returns now; with no callback nothing is applied.
        const QString name = m_comboBox7->currentText();
        if (!m_fields)
            return;
        for (QWidget *field : m_fields())
            InputMethodBinding::setInputMethodName(field, name);
    });
}
