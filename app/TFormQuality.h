#pragma once
#include "quality/Rule.h"
#include "quality/Worklist.h"
#include "ui/SecondaryWindow.h"

#include <QDateTime>
#include <functional>
#include <vector>

class PatientStoreInterface;
class QLabel;
class QTableWidget;

// The ward's worklist of the record-quality checks ("病历质控"): every open record's deficits,
// most urgent first, with the rule, what is missing, the deadline or how long it is overdue,
// and the severity; overdue lines red, due lines yellow. A double-click on a line makes its
// record current and shows the tab where the missing piece is written; the list is exported
// to PDF for the ward's quality meeting. It only reads.
class TFormQuality : public SecondaryWindow
{
    Q_OBJECT
public:
    // The reader keeps what it read of the records between two lists (and for the list's marks).
    TFormQuality(std::function<PatientStoreInterface *()> store, quality::RecordReader *reader);

    // Reads the worklist at the store's clock and shows it over the main window.
    void showWorklist();
    // Reads the worklist again (no window shown).
    void reload();
    const std::vector<quality::WorklistEntry> &entries() const { return m_entries; }
    QDateTime shownAt() const { return m_now; }
    // Writes the list as shown to a PDF file, whole and owner-only.
    void exportPdf(const QString &path) const;
    // As a double-click on a line of the list.
    void chooseLine(int line);

    // Makes the record current and shows the tab of that object name (set by the main window).
    std::function<void(qint64 recordId, const QString &tab)> showRecord;

private:
    void fill();
    QString listHtml() const;
    void exportClicked();

    std::function<PatientStoreInterface *()> m_store;
    quality::RecordReader *m_reader;
    std::vector<quality::WorklistEntry> m_entries;
    QDateTime m_now;
    QLabel *m_caption = nullptr;
    QTableWidget *m_list = nullptr;
};
