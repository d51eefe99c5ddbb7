#pragma once
#include "search/PatientSearch.h"

#include <QObject>
#include <QSet>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QWidget;
class RecordSession;

// The search box over the patient list (EditPatientSearch): bed number, admission number, name or
// the name's pinyin initials. While it holds text, the matching records are listed over the
// patient list (ListPatientMatches), best first, archived ones too and marked so (also those the
// list does not show, from the second character typed: they are read from the store when a search
// first needs them); Up and Down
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

    // What the search looks through: the list's own rows, then the store's archived records the
    // list does not show (read once, and again after the list was read anew from the store).
    struct Entry
    {
        int row = -1;     // a row of the session's list, or -1 for a record it does not show
        qint64 rowId = 0; // that record's row id
        QString bed, admission, name;
        bool archived = false;
    };
    // Rebuilds the list's index.
    void rebuild();
    // Reads the records the list does not show from the store, and indexes them.
    void readHidden();
    // Adds one found record to the matches, its matched characters marked.
    void addMatch(const Entry &found, const PatientSearch &search, int line, const QString &query, int key);

    RecordSession *m_session;
    QLineEdit *m_box;
    QListWidget *m_matches;
    QWidget *m_list;
    std::vector<Entry> m_listed;
    PatientSearch m_search;
    std::vector<Entry> m_hidden;
    PatientSearch m_hiddenSearch;
    QSet<qint64> m_listedIds;
    bool m_hiddenStale = true;
    bool m_stale = true;
};
