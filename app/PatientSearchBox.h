#pragma once
#include "search/PatientSearch.h"

#include <QObject>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QWidget;
class RecordSession;

// The search box over the patient list (EditPatientSearch): bed number, admission number, name or
// the name's pinyin initials. While it holds text, the matching records are listed over the
// patient list (ListPatientMatches), best first, archived ones too and marked so; Up and Down
// choose, Enter or a double-click makes the record current (as moving to it in the list does) and
// clears the box, Esc clears it. An empty box leaves the list as it always is. The rows are indexed
// when a search begins after the list or a shown value changed.
class PatientSearchBox : public QObject
{
    Q_OBJECT
public:
    PatientSearchBox(RecordSession *session, QLineEdit *box, QListWidget *matches, QWidget *list,
                     QObject *parent = nullptr);

    // The text a listed record shows: bed, admission number, name, and the archive mark.
    static QString rowText(const QString &bed, const QString &admission, const QString &name, bool archived);

signals:
    // A record was chosen and is now current.
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void choose(QListWidgetItem *item);

    RecordSession *m_session;
    QLineEdit *m_box;
    QListWidget *m_matches;
    QWidget *m_list;
    PatientSearch m_search;
    bool m_stale = true;
};
