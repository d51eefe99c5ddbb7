/*
 * A row of flat buttons, one per navigator kind, of which only Post and Cancel are shown. Clicking
 * one posts or cancels the session's edit through runHandler, after the before-action hook. The
 * buttons follow the session's state and current record, so they are enabled only while the record
 * is being edited.
 */
#include "records/DBNavigator.h"
#include "records/RecordSession.h"
#include "ui/ErrorBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

DBNavigator::DBNavigator(RecordSession *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int kind = 0; kind < kindCount; ++kind) {
        auto *button = new QPushButton(this);
        button->setProperty("navigatorKind", kind);
        button->setFlat(true);
        // With no focus of their own, clicking a button leaves the keyboard focus in the control
        // being edited.
        button->setFocusPolicy(Qt::NoFocus);
        button->setVisible(kind == Post || kind == Cancel);
        layout->addWidget(button);
        m_buttons[kind] = button;
        connect(button, &QPushButton::clicked, this, [this, kind] { press(Kind(kind)); });
    }
    m_buttons[Post]->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_buttons[Cancel]->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Entering or leaving editing, and switching to another record, can each change whether
    // posting is possible.
    connect(session, &RecordSession::stateChanged, this, &DBNavigator::updateButtons);
    connect(session, &RecordSession::currentChanged, this, &DBNavigator::updateButtons);
    updateButtons();
}

void DBNavigator::press(Kind kind)
{
    // Outside editing a press does nothing at all, so the hook never runs for a post or cancel
    // that could not happen.
    if ((kind == Post || kind == Cancel) && !m_session->isEditing())
        return;
    runHandler([this, kind] {
        // The hook runs inside the handler and before the action, so an Error it throws shows in
        // the error box and the post or cancel is skipped.
        if (m_beforeAction)
            m_beforeAction(kind);
        if (kind == Post)
            m_session->post();
        else if (kind == Cancel)
            m_session->cancel();
    });
}

void DBNavigator::updateButtons()
{
    const bool editing = m_session->isEditing();
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
}
