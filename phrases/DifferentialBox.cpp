/*
 * Connects a drop-down box to two phrase files. Each drop-down reads the name list again, narrowed
 * by the search line edit when it holds a query. Each choice looks up the chosen name's section in
 * the second file and passes that text to the receiver. An event filter on the search line edit
 * handles Esc and Down.
 */
#include "phrases/DifferentialBox.h"
#include "phrases/PhraseLibrary.h"
#include "phrases/Sections.h"
#include "phrases/TemplateEditor.h"
#include "search/PinyinIndex.h"
#include "ui/DropDownComboBox.h"
#include "ui/ErrorBox.h"

#include <QKeyEvent>
#include <QLineEdit>

DifferentialBox::DifferentialBox(DropDownComboBox *box, TemplateEditor *editor, QObject *parent)
    : QObject(parent), m_box(box), m_editor(editor)
{
    connect(m_box, &DropDownComboBox::droppingDown, this, &DifferentialBox::ComboBox4DropDown);
    connect(m_box, &DropDownComboBox::chosen, this, &DifferentialBox::ComboBox4Select);
}

void DifferentialBox::ComboBox4DropDown()
{
    runHandler([this] {
        // When an editor is set, it refreshes its file list before each read.
        if (m_editor)
            m_editor->OpenPhraseFolder();
        QStringList names = PhraseLibrary::lines(QStringLiteral("differential.txt"));
        // Only a query that PinyinMatcher finds non-empty narrows the list. The hits come back
        // best first and are mapped back to their lines.
        if (m_search && !PinyinMatcher(m_search->text()).isEmpty()) {
            const PinyinIndex index(names);
            QStringList matching;
            for (const PinyinIndex::Hit &hit : index.filter(m_search->text()))
                matching << index.line(hit.line);
            names = matching;
        }
        // The box's text is the doctor's last choice; refreshing the list keeps it.
        const QString shown = m_box->currentText();
        m_box->clear();
        m_box->addItems(names);
        // Index -1 followed by setEditText keeps the shown text, instead of leaving the first name
        // that addItems makes current.
        m_box->setCurrentIndex(-1);
        m_box->setEditText(shown);
    });
}

void DifferentialBox::ComboBox4Select(int index)
{
    runHandler([this, index] {
        const QString name = m_box->itemText(index);
        if (m_editor)
            m_editor->OpenPhraseFolder();
        const QStringList lines = PhraseLibrary::lines(QStringLiteral("differentials.txt"));
        // The section is looked up by the item's text, and the receiver is called with the result
        // even when the name has no section.
        const QString section = phrases::sectionText(lines, name);
        if (m_receiver)
            m_receiver(section);
    });
}

void DifferentialBox::setSearchBox(QLineEdit *search)
{
    m_search = search;
    m_search->setPlaceholderText(QStringLiteral("拼音首字母"));
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::returnPressed, m_box, &QComboBox::showPopup);
}

bool DifferentialBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Esc is consumed only when there is text to clear; on an empty search box it passes on to
        // the usual handling.
        if (key == Qt::Key_Escape && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
        if (key == Qt::Key_Down) {
            // Down is consumed here and opens the list instead of reaching the line edit.
            m_box->showPopup();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
