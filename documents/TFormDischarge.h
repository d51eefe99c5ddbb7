#pragma once
#include "store/CourseTypes.h"
#include "ui/SecondaryWindow.h"

#include <QHash>
#include <QString>

class PhraseMemo;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class RecordSession;
class TForm7;

// The window the discharge record (出院记录, "TFormDischarge") or the death record (死亡记录,
// "TFormDeath") is written in: the dates, one field per section, prefilled from the current
// record and the phrase file of the kind (discharge.txt, death.txt), or from the record's
// stored note of the kind when there is one. "生成" checks the dates, stores the document as
// an unsigned note of the course record dated at the discharge or death, and shows it in the
// document window. A double-click on a section lists the kind's phrase file beside the
// fields; a double-click on a phrase puts it into that section.
class TFormDischarge : public SecondaryWindow
{
    Q_OBJECT

signals:
    // The document was stored as a note of the course record (生成).
    void noteStored();

public:
    // kind is course::kDischarge or course::kDeath. Neither pointer is owned.
    TFormDischarge(const QString &kind, RecordSession *session, TForm7 *form7);

    const QString &kind() const { return m_kind; }
    // The phrase file of the kind, by name in the data folder.
    QString phraseFileName() const;

    // Fills the window for the session's current record and shows it over the main window.
    // An archived record shows read-only, with the archive message. Throws Error without a record.
    void showForCurrentRecord();

    // "生成": throws Error with the refusal when the dates cannot be taken.
    void generate();
    // "列出病程记录": the course notes' dates and titles appended to 诊疗经过.
    void listCourseNotes();
    // A double-click on a section: the phrase file listed for that section.
    void showPhrasesFor(PhraseMemo *memo);
    // A double-click on a phrase: into the section whose phrases are listed.
    void insertPhrase(const QString &line);

    // The field of a section by its name ("入院情况"), nullptr for an unknown name.
    PhraseMemo *sectionField(const QString &section) const { return m_sections.value(section); }

private:
    void build();
    void fill();
    void fillFromPhraseFile();
    void updateStayDays();
    void setReadOnly(bool readOnly);
    QDateTime admission() const;
    course::CourseNote storedNote() const;

    QString m_kind;
    RecordSession *m_session;
    TForm7 *m_form7;
    qint64 m_recordId = 0;
    QString m_admissionText;
    QLineEdit *m_admissionDate = nullptr;
    QLineEdit *m_moment = nullptr;
    QLineEdit *m_stayDays = nullptr;
    QHash<QString, PhraseMemo *> m_sections;
    QListWidget *m_phrases = nullptr;
    QLabel *m_phraseTarget = nullptr;
    PhraseMemo *m_phraseMemo = nullptr;
    QPushButton *m_generate = nullptr;
    QPushButton *m_listNotes = nullptr;
};
