#include "phrases/TemplateEditor.h"
#include "phrases/PhraseLibrary.h"
#include "phrases/PhraseMemo.h"
#include "phrases/PhraseSearch.h"
#include "phrases/TemplateEditorTab.h"
#include "text/SharedValues.h"
#include "ui/ErrorBox.h"
#include "ui/FileListBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextDocument>

TemplateEditor::TemplateEditor(TemplateEditorTab *tab, QObject *parent)
    : QObject(parent), m_tab(tab),
      m_search(new PhraseSearch(tab->EditPhraseSearch(), tab->ListPhraseMatches(), tab->Memo4(), this))
{
    FileListBox *list = m_tab->FileListBox1();
    // A click on the selected file also fills the box again (after the user typed in
    // it); a selection changed by keys fills it too.
    connect(list, &QListWidget::itemClicked, this, &TemplateEditor::FileListBox1Click);
    connect(list, &QListWidget::itemSelectionChanged, this, &TemplateEditor::FileListBox1Click);
    connect(list, &QListWidget::itemDoubleClicked, this, &TemplateEditor::FileListBox1DblClick);
    connect(m_tab->Button2(), &QPushButton::clicked, this, &TemplateEditor::Button2Click);
    connect(m_tab->Memo4(), &PhraseMemo::doubleClicked, this, &TemplateEditor::Memo4DblClick);
    connect(m_search, &PhraseSearch::lineChosen, this, &TemplateEditor::choosePhrase);
    // The search follows the file as saved: the library announces every save.
    connect(&PhraseLibrary::instance(), &PhraseLibrary::saved, m_search, [this] { m_search->rebuild(); });
}

QString TemplateEditor::phrasePath(const QString &name)
{
    return PhraseLibrary::pathOf(name);
}

void TemplateEditor::OpenPhraseFolder()
{
    // Re-reading the list clears its selection; that is no click of the user's and
    // must not empty the file-name box.
    const QSignalBlocker blocker(m_tab->FileListBox1());
    m_tab->FileListBox1()->setDirectory(PhraseLibrary::folder());
}

void TemplateEditor::OpenPhraseFile(const QString &key, const QString &name)
{
    OpenPhraseFolder();
    text::shared().phraseTarget = key;
    m_tab->Memo4()->clear();
    m_tab->Edit1()->setText(name);
    loadIntoEditor(phrasePath(m_tab->Edit1()->text()));
    bringTabForward();
}

void TemplateEditor::FileListBox1Click()
{
    m_tab->Edit1()->setText(m_tab->FileListBox1()->filePath());
}

void TemplateEditor::FileListBox1DblClick()
{
    runHandler([this] {
        const QString path = m_tab->FileListBox1()->filePath();
        if (!path.isEmpty())
            loadIntoEditor(path);
    });
}

void TemplateEditor::Button2Click()
{
    runHandler([this] {
        // The raw text keeps every character as typed (a plain-text copy would turn
        // no-break spaces into blanks); its paragraph separators are written as CR LF.
        const QString editorText = m_tab->Memo4()->document()->toRawText();
        PhraseLibrary::instance().save(m_tab->Edit1()->text(), editorText);
    });
}

void TemplateEditor::Memo4DblClick()
{
    choosePhrase(m_tab->Memo4()->caretLine());
}

void TemplateEditor::choosePhrase(const QString &line)
{
    runHandler([this, &line] {
        if (text::shared().phraseTarget.isEmpty())
            return;
        emit phraseChosen(line);
    });
}

void TemplateEditor::loadIntoEditor(const QString &path)
{
    // Read first: a file that cannot be read leaves the editor as it was. The editor
    // takes CR LF, LF and CR alike as line breaks.
    const QString contents = PhraseLibrary::text(path);
    m_tab->Memo4()->setPlainText(contents);
    m_search->rebuild();
}

void TemplateEditor::bringTabForward()
{
    for (QWidget *w = m_tab->parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            const int index = tabs->indexOf(m_tab);
            if (index >= 0)
                tabs->setCurrentIndex(index);
            return;
        }
    }
}
