/*
 * Builds and runs the window where a discharge or death record is written for the session's
 * current record. showForCurrentRecord calls fill, which takes the fields from the newest stored
 * note of the window's kind, or else from a draft built from the record's fields plus the kind's
 * phrase file. Typing the leaving moment keeps the stay-days field current. Double-clicking a
 * section lists phrases and remembers that section in m_phraseMemo, so a later phrase double-click
 * knows where to insert. generate checks the dates, stores the note unless the record is archived,
 * closes this window and hands the finished text to the document window.
 */
#include "documents/TFormDischarge.h"
#include "documents/CourseTitles.h"
#include "documents/DischargeChecks.h"
#include "documents/DischargeRecord.h"
#include "documents/RecordFields.h"
#include "documents/TForm7.h"
#include "phrases/PhraseLibrary.h"
#include "phrases/PhraseMemo.h"
#include "phrases/Sections.h"
#include "records/RecordSession.h"
#include "store/PatientStoreInterface.h"
#include "text/Clock.h"
#include "text/Error.h"
#include "text/PhraseFile.h"
#include "text/TextRules.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The part of a field's object name that names its section.
QString sectionSuffix(const QString &section)
{
    // Both diagnosis sections map to "Diagnosis", so with the prefix "Death" the field of 死亡诊断 is
    // named "MemoDeathDiagnosis".
    static const QHash<QString, QString> suffixes{
        {QStringLiteral("入院情况"), QStringLiteral("AdmissionState")},
        {QStringLiteral("入院诊断"), QStringLiteral("AdmissionDiagnosis")},
        {QStringLiteral("诊疗经过"), QStringLiteral("Course")},
        {QStringLiteral("出院诊断"), QStringLiteral("Diagnosis")},
        {QStringLiteral("死亡诊断"), QStringLiteral("Diagnosis")},
        {QStringLiteral("出院情况"), QStringLiteral("State")},
        {QStringLiteral("出院医嘱"), QStringLiteral("Orders")},
        {QStringLiteral("死亡原因"), QStringLiteral("Cause")},
    };
    // An unknown section gets an empty suffix, so its field would be named just "MemoDischarge" or
    // "MemoDeath".
    return suffixes.value(section);
}

} // namespace

TFormDischarge::TFormDischarge(const QString &kind, RecordSession *session, TForm7 *form7)
    : SecondaryWindow(kind), m_kind(kind), m_session(session), m_form7(form7)
{
    // The object name follows the kind, and build splits the children's name prefix the same way.
    setObjectName(kind == course::kDeath ? QStringLiteral("TFormDeath") : QStringLiteral("TFormDischarge"));
    build();
}

QString TFormDischarge::phraseFileName() const
{
    return m_kind == course::kDeath ? QStringLiteral("death.txt") : QStringLiteral("discharge.txt");
}

void TFormDischarge::build()
{
    // For example, the discharge kind names the admission field "EditDischargeAdmission" and the
    // stay field "EditDischargeStayDays".
    const QString prefix = m_kind == course::kDeath ? QStringLiteral("Death") : QStringLiteral("Discharge");
    auto *grid = new QGridLayout;
    int row = 0;
    // row is captured by reference and advanced after each call, so rows appear in call order.
    // Each label is its field's buddy and is top-aligned, so it stays level with the first line of
    // a tall memo.
    auto addRow = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption + QStringLiteral("："), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };

    m_admissionDate = new QLineEdit(this);
    m_admissionDate->setObjectName(QStringLiteral("Edit") + prefix + QStringLiteral("Admission"));
    m_admissionDate->setReadOnly(true);
    addRow(documents::kAdmissionDateSection, m_admissionDate);

    m_moment = new QLineEdit(this);
    m_moment->setObjectName(QStringLiteral("DateTime") + prefix);
    m_moment->setPlaceholderText(QStringLiteral("2026-12-13 08:30"));
    addRow(documents::leavingMomentName(m_kind), m_moment);
    // Stay days are recomputed on every change of the moment, including the setText calls that
    // fill makes.
    connect(m_moment, &QLineEdit::textChanged, this, [this] { updateStayDays(); });

    m_stayDays = new QLineEdit(this);
    m_stayDays->setObjectName(QStringLiteral("Edit") + prefix + QStringLiteral("StayDays"));
    m_stayDays->setReadOnly(true);
    addRow(documents::kStayDaysSection, m_stayDays);

    // The sections and their order come from leavingSectionNames for the kind. Each gets a
    // PhraseMemo keyed by its name in m_sections, and every later method reaches a section's field
    // through that hash.
    for (const QString &section : documents::leavingSectionNames(m_kind)) {
        auto *memo = new PhraseMemo(this);
        memo->setObjectName(QStringLiteral("Memo") + prefix + sectionSuffix(section));
        memo->setMinimumHeight(60);
        connect(memo, &PhraseMemo::doubleClicked, this,
                [this, memo] { runHandler([&] { showPhrasesFor(memo); }); });
        m_sections.insert(section, memo);
        // 诊疗经过 alone gets the "列出病程记录" button under its memo, sharing one grid cell with it.
        if (section == QStringLiteral("诊疗经过")) {
            auto *box = new QWidget(this);
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(memo);
            m_listNotes = new QPushButton(QStringLiteral("列出病程记录"), box);
            m_listNotes->setObjectName(QStringLiteral("Button") + prefix + QStringLiteral("ListNotes"));
            connect(m_listNotes, &QPushButton::clicked, this,
                    [this] { runHandler([this] { listCourseNotes(); }); });
            column->addWidget(m_listNotes, 0, Qt::AlignLeft);
            addRow(section, box);
        } else {
            addRow(section, memo);
        }
    }

    auto *phraseColumn = new QVBoxLayout;
    m_phraseTarget = new QLabel(QStringLiteral("常用语（双击栏目列出，双击常用语插入）"), this);
    m_phraseTarget->setObjectName(QStringLiteral("Label") + prefix + QStringLiteral("Phrases"));
    m_phraseTarget->setWordWrap(true);
    m_phrases = new QListWidget(this);
    m_phrases->setObjectName(QStringLiteral("List") + prefix + QStringLiteral("Phrases"));
    connect(m_phrases, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { runHandler([&] { insertPhrase(item->text()); }); });
    phraseColumn->addWidget(m_phraseTarget);
    phraseColumn->addWidget(m_phrases);

    m_generate = new QPushButton(QStringLiteral("生成"), this);
    m_generate->setObjectName(QStringLiteral("Button") + prefix + QStringLiteral("Generate"));
    connect(m_generate, &QPushButton::clicked, this, [this] { runHandler([this] { generate(); }); });
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("Button") + prefix + QStringLiteral("Close"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_generate);
    buttons->addWidget(closeButton);

    auto *fields = new QHBoxLayout;
    fields->addLayout(grid, 3);
    // Stretch 3 to 1: the fields take three quarters of the width and the phrase list one quarter.
    fields->addLayout(phraseColumn, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addLayout(buttons);
    resize(900, 720);
}

void TFormDischarge::showForCurrentRecord()
{
    // Without a session or store the call does nothing; with no current record it throws before
    // anything is filled or shown.
    if (!m_session || !m_session->store())
        return;
    if (m_session->currentRecordId() == 0)
        throw Error(QStringLiteral("没有当前病历，请先选择或新建病历。"));
    // fill runs before the read-only state is set and the window is shown, so the window never
    // appears with the previous record's texts.
    fill();
    const bool archived = m_session->isArchived();
    setReadOnly(archived);
    showOverMainWindow();
    // The message comes after the window is shown, so it appears over the read-only fields.
    if (archived)
        Dialogs::current().information(QStringLiteral("病历已归档，不能修改。"));
}

void TFormDischarge::fill()
{
    // The record id is captured here. storedNote, generate and listCourseNotes all use this id,
    // not the session's current one, until the next fill.
    m_recordId = m_session->currentRecordId();
    const QHash<QString, QString> fields = documents::currentFieldTexts(*m_session);
    m_admissionText = text::trim(fields.value(QStringLiteral("DoA")));
    m_admissionDate->setText(m_admissionText);
    m_phrases->clear();
    // With the target section cleared, a phrase double-click does nothing until a section is
    // double-clicked again.
    m_phraseMemo = nullptr;

    const course::CourseNote note = storedNote();
    // A stored note wins: its sections fill the fields and the phrase file is not read, so what
    // the last 生成 stored comes back as it was.
    if (note.id != 0) {
        // The record's own document, as it was stored.
        const QList<documents::NoteSection> stored = documents::sectionsFromBody(note.body);
        for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
            it.value()->setPlainText(documents::sectionNamed(stored, it.key()));
        m_moment->setText(documents::courseDateTimeText(note.recordedAt));
        updateStayDays();
        return;
    }
    // Otherwise a draft is built from the record's fields, with the current time passed for the
    // leaving moment.
    const documents::LeavingRecordTexts draft =
        documents::leavingRecordDraft(m_kind, fields, text::currentDateTime());
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
        it.value()->setPlainText(draft.sections.value(it.key()));
    m_moment->setText(documents::courseDateTimeText(draft.moment));
    updateStayDays();
    // The phrase file is applied last and overrides the draft for the sections it starts.
    fillFromPhraseFile();
}

void TFormDischarge::fillFromPhraseFile()
{
    // The sections the phrase file starts: 诊疗经过 and those the record knows nothing of.
    QStringList fromFile{QStringLiteral("诊疗经过")};
    if (m_kind == course::kDeath)
        fromFile << QStringLiteral("死亡原因");
    else
        fromFile << QStringLiteral("出院情况") << QStringLiteral("出院医嘱");
    const QString path = PhraseLibrary::pathOf(phraseFileName());
    // For the death kind this gives "诊疗经过、死亡原因留空。", naming the sections the messages below refer
    // to.
    const QString leftEmpty = fromFile.join(QStringLiteral("、")) + QStringLiteral("留空。");
    // A missing file only shows a message and returns; the fields keep what fill put in them.
    if (!QFileInfo(path).isFile()) {
        Dialogs::current().information(QStringLiteral("未找到常用语文件 ") + phraseFileName() +
                                       QStringLiteral("，") + leftEmpty);
        return;
    }
    // A file that cannot be read leaves its sections empty like a missing one; the window
    // still opens with what the record gives.
    QStringList lines;
    try {
        lines = PhraseLibrary::lines(phraseFileName());
    } catch (const Error &error) {
        Dialogs::current().information(error.message() + QStringLiteral("\n") + leftEmpty);
        return;
    }
    QStringList missing;
    for (const QString &section : fromFile) {
        // A header index at or beyond lines.size() means the section is absent. Absent sections
        // are collected for one message at the end.
        if (phrases::sectionHeaderIndex(lines, section) >= lines.size())
            missing << section;
        // The field is set from sectionBody, its lines joined with '\n', whether or not the header
        // was found.
        m_sections.value(section)->setPlainText(phrases::sectionBody(lines, section).join(QLatin1Char('\n')));
    }
    if (!missing.isEmpty())
        Dialogs::current().information(QStringLiteral("常用语文件 ") + phraseFileName() +
                                       QStringLiteral(" 中没有“") + missing.join(QStringLiteral("”、“")) +
                                       QStringLiteral("”一节，该栏目留空。"));
}

QDateTime TFormDischarge::admission() const
{
    return documents::admissionMoment(m_admissionText);
}

void TFormDischarge::updateStayDays()
{
    // Both ends are read again each time: the admission text fixed by fill, and the moment as
    // currently typed, read per kind by typedMoment.
    m_stayDays->setText(
        documents::stayDaysText(admission(), documents::typedMoment(m_kind, m_moment->text())));
}

void TFormDischarge::setReadOnly(bool readOnly)
{
    // The admission date and stay days are always read-only, and 生成 stays enabled; on an archived
    // record generate shows the stored document without writing.
    m_moment->setReadOnly(readOnly);
    for (PhraseMemo *memo : std::as_const(m_sections))
        memo->setReadOnly(readOnly);
    m_listNotes->setEnabled(!readOnly);
}

course::CourseNote TFormDischarge::storedNote() const
{
    course::CourseNote found;
    // Without a record a default-constructed note is returned, and fill treats it as no note by
    // its id.
    if (m_recordId == 0)
        return found;
    // Notes are walked in time order and each note of the kind overwrites found, so the latest one
    // is returned. For example, two discharge notes dated the 3rd and the 5th give the one of the
    // 5th.
    for (const course::CourseNote &note : documents::inTimeOrder(m_session->store()->loadNotes(m_recordId)))
        if (note.kind == m_kind)
            found = note;
    return found;
}

void TFormDischarge::generate()
{
    // Does nothing without a store or without a record captured by fill.
    if (!m_session || !m_session->store() || m_recordId == 0)
        return;
    const QString refusal =
        documents::leavingMomentRefusal(m_kind, m_moment->text(), admission(), text::currentDateTime());
    // A non-empty refusal from leavingMomentRefusal stops before anything is stored.
    if (!refusal.isEmpty())
        throw Error(refusal);
    documents::LeavingRecordTexts texts;
    texts.kind = m_kind;
    texts.admissionDate = m_admissionText;
    texts.moment = documents::typedMoment(m_kind, m_moment->text());
    texts.stayDays = documents::stayDaysText(admission(), texts.moment);
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
        texts.sections.insert(it.key(), it.value()->toPlainText());

    // The stored note is the base, so its id and any field not set below pass into saveNote; with
    // no stored note, a default note is the base.
    course::CourseNote note = storedNote();
    // An archived record's document is shown and printed as it was stored; nothing is written.
    if (!m_session->isArchived()) {
        note.recordId = m_recordId;
        note.kind = m_kind;
        note.recordedAt = texts.moment;
        note.title = documents::defaultTitle(m_kind);
        note.body = documents::sectionsToBody(documents::leavingNoteSections(texts));
        // note is replaced by what saveNote returns, and the signer and signing time below are
        // read from that returned note.
        note = m_session->store()->saveNote(note);
        emit noteStored();
    }
    // For an archived record these are the stored note's own values.
    texts.signer = note.signedBy;
    texts.signedAt = note.signedAt;
    // This window closes before the document window is shown with the generated text.
    close();
    if (m_form7)
        m_form7->showDocument(m_kind, documents::leavingRecordText(texts));
}

void TFormDischarge::listCourseNotes()
{
    if (!m_session || !m_session->store() || m_recordId == 0)
        return;
    const QString digest = documents::courseNoteDigest(m_session->store()->loadNotes(m_recordId));
    // When the course record has no notes, a message is shown and 诊疗经过 is left as it was.
    if (digest.isEmpty()) {
        Dialogs::current().information(QStringLiteral("本病历尚无病程记录。"));
        return;
    }
    PhraseMemo *memo = m_sections.value(QStringLiteral("诊疗经过"));
    QString updated = memo->toPlainText();
    // Each digest line is merged into the running text through withPhrase, one after another, and
    // the field is set once at the end.
    for (const QString &line : digest.split(QLatin1Char('\n')))
        updated = documents::withPhrase(updated, line);
    memo->setPlainText(updated);
}

void TFormDischarge::showPhrasesFor(PhraseMemo *memo)
{
    // A read-only memo, as on an archived record, neither becomes the target nor lists phrases.
    if (memo->isReadOnly())
        return;
    // The target is set before the file check, so it follows the last double-clicked section even
    // when the list stays empty.
    m_phraseMemo = memo;
    m_phrases->clear();
    const QString section = m_sections.key(memo);
    const QString path = PhraseLibrary::pathOf(phraseFileName());
    if (!QFileInfo(path).isFile()) {
        m_phraseTarget->setText(QStringLiteral("未找到常用语文件 ") + phraseFileName());
        return;
    }
    m_phraseTarget->setText(section + QStringLiteral("：双击常用语插入"));
    // Blank lines are skipped, and so is any line that withPhrase turns into empty text when it is
    // added to an empty field. The whole file is listed for every section; only the caption names
    // the section.
    for (const QString &line : PhraseLibrary::lines(phraseFileName()))
        if (!text::trim(line).isEmpty() && documents::withPhrase(QString(), line) != QString())
            m_phrases->addItem(line);
}

void TFormDischarge::insertPhrase(const QString &line)
{
    // With no target section, or a target that has become read-only, a phrase double-click does
    // nothing.
    if (!m_phraseMemo || m_phraseMemo->isReadOnly())
        return;
    m_phraseMemo->setPlainText(documents::withPhrase(m_phraseMemo->toPlainText(), line));
}
