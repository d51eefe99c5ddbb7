#pragma once
#include <QObject>
#include <QString>
#include <memory>

class RecordSession;
class TForm7;
class TFormDischarge;

// The discharge and the death record's windows, made when first asked for and kept to the end
// of the run (closing only hides them), with what they need: the record session and the
// document window they show the document in. The main window holds it as a child.
class DischargeWindows : public QObject
{
    Q_OBJECT
public:
    DischargeWindows(RecordSession *session, TForm7 *form7, QObject *parent = nullptr);
    ~DischargeWindows() override;

    // The window of a kind (course::kDischarge or course::kDeath), made on first use.
    TFormDischarge *window(const QString &kind);
    // Fills the kind's window for the current record and shows it.
    void open(const QString &kind);

signals:
    // A window stored its document as a note of the current record.
    void noteStored();

private:
    RecordSession *m_session;
    TForm7 *m_form7;
    std::unique_ptr<TFormDischarge> m_discharge;
    std::unique_ptr<TFormDischarge> m_death;
};

// Opens the discharge (course::kDischarge) or death (course::kDeath) record's window for the
// current record of the main window that holds the DischargeWindows; nothing without one.
// The tools menu's items and the course record's "新建" of those kinds come here. Throws Error
// as the window does.
namespace documents {
void openDischargeWindow(const QString &kind, QObject *mainWindow);
} // namespace documents
