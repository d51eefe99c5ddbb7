#include "records/DBCheckBox.h"
#include "store/FlagText.h"

DBCheckBox::DBCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent)
{
    setTristate(true);
    connect(this, &QCheckBox::clicked, this, [this] {
        userChanged(checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False"));
    });
}

void DBCheckBox::showValue()
{
    m_showing = true;
    setCheckState(flagtext::stateOf(session()->value(column())));
    m_showing = false;
}

void DBCheckBox::nextCheckState()
{
    // Ticked becomes clear; clear and greyed become ticked. The user never makes a box greyed.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
