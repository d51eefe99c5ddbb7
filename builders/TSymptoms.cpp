/*
 * Builds the symptom picker: one checkbox per entry of builders::symptomBoxes(), a search box that
 * narrows and ticks them, and Post. m_boxes keeps the ticks in table order. symptomText() hands
 * them to composeSymptomText in that order, and tickBestMatch uses the same order to map a search
 * hit's line back to its box. Post asks symptomTargetEdit for the edit name chosen by the shared
 * symptomTarget, writes the text into that edit of the target window, and hides the picker.
 */
#include "builders/TSymptoms.h"
#include "builders/BuilderControls.h"
#include "builders/SymptomComposition.h"
#include "builders/SymptomTable.h"
#include "search/PinyinIndex.h"
#include "text/SharedValues.h"
#include "ui/ErrorBox.h"
#include "ui/ScreenFit.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A null parent with Qt::Window makes the picker a top-level window of its own.
TSymptoms::TSymptoms() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("Symptoms"));
    setWindowTitle(QStringLiteral("症状输入"));
    builders::setUpBuilderWindow(this, 610, 410);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(panel);

    auto *column = new QVBoxLayout(panel);
    auto *group = new QGroupBox(QStringLiteral("症状："), panel);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // Created in the table's column order, so Tab walks each column top to bottom
    // just as the text is written.
    for (const builders::SymptomBox &box : builders::symptomBoxes()) {
        auto *tick = new QCheckBox(box.captionText(), group);
        tick->setObjectName(QString::fromLatin1(box.objectName));
        // A tick the search hides keeps its cell, so the others stay where the eye knows them.
        QSizePolicy policy = tick->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        tick->setSizePolicy(policy);
        // The table counts rows and columns from 1 and the grid from 0, so a box at row 1, column
        // 1 goes into cell (0, 0).
        grid->addWidget(tick, box.row - 1, box.column - 1);
        m_boxes << tick;
    }
    column->addWidget(group, 1);

    QPushButton *post = builders::makeButton("Button9", QStringLiteral("Post"), panel);
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("EditSymptomSearch"));
    m_search->setPlaceholderText(QStringLiteral("拼音首字母或文字"));
    m_search->setFixedWidth(160);
    m_search->installEventFilter(this);
    // Re-filters on every change of the text, including the clear() in tickBestMatch and
    // eventFilter, which shows every tick again.
    connect(m_search, &QLineEdit::textChanged, this, &TSymptoms::filterSymptoms);
    connect(m_search, &QLineEdit::returnPressed, this, &TSymptoms::tickBestMatch);
    column->addLayout(builders::makeRow({m_search, post, nullptr}));
    connect(post, &QPushButton::clicked, this, [this] { runHandler([this] { Button9Click(); }); });
}

void TSymptoms::setTargetWindow(QWidget *window)
{
    m_target = window;
}

void TSymptoms::showPicker()
{
    screenfit::fitWindow(this);
    show();
    raise();
    activateWindow();
}

// Every box is passed with its caption and state, hidden ones included, so a tick hidden by the
// search still appears in the text.
QString TSymptoms::symptomText() const
{
    QList<builders::SymptomTick> ticks;
    for (const QCheckBox *box : m_boxes)
        ticks.append({box->text(), box->isChecked()});
    return builders::composeSymptomText(ticks);
}

void TSymptoms::Button9Click()
{
    // If the symptomTarget has no edit name, the target window is gone (m_target is a QPointer),
    // or no child has that name, nothing is written, but the picker still hides.
    const QString editName = builders::symptomTargetEdit(text::shared().symptomTarget);
    if (m_target && !editName.isEmpty()) {
        if (auto *edit = m_target->findChild<QLineEdit *>(editName))
            edit->setText(symptomText());
    }
    hide();
}

void TSymptoms::filterSymptoms()
{
    // The matcher is built only to tell whether the search is empty. When it is not, each caption
    // is matched against the raw search text and a tick stays visible unless the tier is NoMatch.
    const PinyinMatcher matcher(m_search->text());
    for (QCheckBox *box : m_boxes)
        box->setVisible(matcher.isEmpty() || PinyinMatcher::match(box->text(), m_search->text()).tier !=
                                                 PinyinMatcher::NoMatch);
}

void TSymptoms::tickBestMatch()
{
    QStringList captions;
    for (const QCheckBox *box : m_boxes)
        captions << box->text();
    // The captions are listed in m_boxes order, so hit.line indexes straight back into m_boxes.
    // The first hit counts as the best match, and it is only ever ticked, never unticked. When
    // nothing matches, the search text is left in place.
    const QList<PinyinIndex::Hit> hits = PinyinIndex(captions).filter(m_search->text());
    if (hits.isEmpty())
        return;
    m_boxes[hits.front().line]->setChecked(true);
    m_search->clear();
}

bool TSymptoms::eventFilter(QObject *watched, QEvent *event)
{
    // Escape is consumed only while the search box holds text. With an empty box it passes on to
    // the default handling.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
        m_search->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
