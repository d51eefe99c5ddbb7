#pragma once
#include "search/PinyinIndex.h"

#include <QObject>

class PhraseMemo;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The search box over the template editor's phrase text (EditPhraseSearch). While it holds text,
// the lines of the phrase text that match it are listed in place of the text (ListPhraseMatches),
// best first with the matched characters highlighted; the text itself is only hidden, so clearing
// the box shows it again with its caret and scroll position as they were. Up and Down choose a
// line, Enter (or a double-click on the line) hands it on as a double-click on the text does, Esc
// clears the box. The index of the lines is made when a file is loaded or saved, and again
// before searching when the text was edited since.
class PhraseSearch : public QObject
{
    Q_OBJECT
public:
    PhraseSearch(QLineEdit *box, QListWidget *matches, PhraseMemo *memo, QObject *parent = nullptr);

    // Indexes the phrase text as it is now.
    void rebuild();
    // Lists the lines matching the box's text, or shows the phrase text again for an empty box.
    void refresh();

signals:
    // Enter, or a double-click on a listed line: the line as stored.
    void lineChosen(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(QListWidgetItem *item);

    QLineEdit *m_box;
    QListWidget *m_matches;
    PhraseMemo *m_memo;
    PinyinIndex m_index;
    bool m_stale = true;
};
