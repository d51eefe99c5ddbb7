#pragma once
#include "records/PendingEdits.h"
#include "store/CourseTypes.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class RecordSession;
class SaveFileDialog;
class TemplateEditor;

// The sheet "病程记录" (TabSheetCourse): the current record's course notes in time order after
// the first course record, the patient's condition level, and the editor of one note. A note
// being written is pending beside the record's own edits, so the record session stores it
// wherever it settles the record (moving, Ctrl+S, a backup) and the close question covers it.
class CourseTab : public QWidget, public PendingEdits
{
    Q_OBJECT
public:
    CourseTab(RecordSession *session, SaveFileDialog *saveDialog, QWidget *parent = nullptr);
    ~CourseTab() override;

    // The template editor the note body's double-click opens and takes phrases from.
    void setTemplateEditor(TemplateEditor *editor);

    bool hasPendingEdits() const override;
    void savePendingEdits() override;

    // Reads the current record's notes and condition again; the note being written stays.
    void refresh();

    // The buttons' commands; each throws Error where the error box must show.
    void ButtonCourseNewClick();
    void ButtonCourseSaveClick();
    void ButtonCourseSignClick();
    void ButtonCourseDeleteClick();
    void ButtonCourseCountersignClick();
    void ButtonCoursePrintClick();
    void ButtonCourseContinueClick();
    void ComboConditionChange();

signals:
    // A note was stored, signed, countersigned or deleted, or the condition level changed.
    void notesChanged();
    // "新建" with a kind another window writes (出院记录, 死亡记录).
    void documentNoteRequested(const QString &kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void connectControls();
    void recordChanged();
    void fillList();
    void fillCondition();
    void showNote(const course::CourseNote *note);
    void showFirstCourse();
    void updateControls();
    void selectionChanged(int row);
    void bodyEdited();
    void kindChosen();
    void phraseChosen(const QString &line);
    // The title line fields from the note in the editor, and the title a round gets from them.
    void showTitle();
    QString roundTitleNow() const;
    // Gathers the editor into the note and stores it; false when the doctor declined the date
    // question (nothing stored, the edits stay).
    bool saveEdited();
    void gather();
    bool archived() const;
    QString operatorName() const;

    QPointer<RecordSession> m_session; // the main window lets it go before its sheets
    SaveFileDialog *m_saveDialog;
    TemplateEditor *m_templateEditor = nullptr;

    QComboBox *m_condition = nullptr;
    QListWidget *m_list = nullptr;
    QComboBox *m_kind = nullptr;
    QDateTimeEdit *m_dateTime = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QLineEdit *m_rounder = nullptr;      // the rounding doctor of a round note
    QComboBox *m_rounderTitle = nullptr; // and that doctor's title
    QLineEdit *m_title = nullptr;        // the note's title line
    QPushButton *m_new = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_sign = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_countersign = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_continue = nullptr;

    qint64 m_recordId = -1;
    std::vector<course::CourseNote> m_notes;  // every note the store keeps for the record
    std::vector<course::CourseNote> m_listed; // the listed ones, in list order after the first entry
    course::CourseNote m_note;                // the note in the editor
    bool m_hasNote = false;                   // whether the editor holds a note
    bool m_dirty = false;                     // typed since it was loaded or stored
    bool m_filling = false;                   // controls being filled by code
};
