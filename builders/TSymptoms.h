#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLineEdit;

// The symptom picker "症状输入": 49 symptom ticks in seven columns. "Post" writes the
// ticked names, joined by "、", into the edit of the present-illness window that asked
// for it (text::shared().symptomTarget) and hides the picker. It is a plain top-level
// window: showing or closing it leaves the main window as it is, and closing only
// hides it, so the ticks stay for the next use.
class TSymptoms : public QWidget
{
    Q_OBJECT
public:
    TSymptoms();

    // The window whose edits (Edit1, Edit2, Edit3, Edit4, Edit14) receive the text;
    // the present-illness window sets itself here.
    void setTargetWindow(QWidget *window);

    // Shows the picker in front, as it was left.
    void showPicker();

    // The text "Post" writes for the ticks as they are now.
    QString symptomText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Button9Click();
    // Shows only the ticks whose captions match the search box (EditSymptomSearch); all of them for
    // an empty box. Hidden ticks keep their place and their state.
    void filterSymptoms();
    // Enter in the search box: ticks the best-matching symptom and empties the box for the next.
    void tickBestMatch();

    QList<QCheckBox *> m_boxes; // in the order the text is written: column by column
    QPointer<QWidget> m_target;
    QLineEdit *m_search;
};
