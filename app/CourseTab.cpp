/*
 * Shows the current record's course notes below the first course record, edits one note at a time,
 * and keeps the patient's condition level. recordChanged takes the session's current record id,
 * and refresh reloads notes from the store and redraws the list, condition and control states.
 * Choosing a row puts a note into the editor through showNote; typing sets m_dirty; saveEdited
 * gathers the editor into m_note and stores it. m_filling is set while code fills controls, so
 * that the change handlers ignore those changes. The tab registers itself as the session's pending
 * edits, so the session can store an unsaved note.
 */
#include "app/CourseTab.h"

#include "app/CoursePrinting.h"
#include "documents/CourseList.h"
#include "documents/CourseRules.h"
#include "documents/CourseSkeleton.h"
#include "documents/CourseTitles.h"
#include "phrases/TemplateEditor.h"
#include "records/RecordSession.h"
#include "records/TrailCommands.h"
#include "text/Clock.h"
#include "text/Error.h"
#include "text/SharedValues.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The memo shows line feeds; the stores keep CR LF like every memo of the record.
QString shown(const QString &stored)
{
    // CR LF is replaced before a lone CR; in the other order each CR LF would become two line
    // feeds. For example, "a\r\nb\rc" becomes "a\nb\nc".
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Each line feed becomes CR LF, which undoes shown for text that came from it.
QString stored(const QString &shownText)
{
    QString text = shownText;
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The tab does not write these kinds itself: 新建 hands them on through documentNoteRequested, and
// kindChosen refuses them.
bool writtenElsewhere(const QString &kind)
{
    return kind == course::kDischarge || kind == course::kDeath;
}

} // namespace

CourseTab::CourseTab(RecordSession *session, SaveFileDialog *saveDialog, QWidget *parent)
    : QWidget(parent), m_session(session), m_saveDialog(saveDialog)
{
    setObjectName(QStringLiteral("TabSheetCourse"));
    build();
    connectControls();
    // Registration comes before recordChanged, so the session already sees this tab as its pending
    // edits when the first record is shown.
    m_session->setPendingEdits(this);
    recordChanged();
}

CourseTab::~CourseTab()
{
    // m_session is a QPointer and is null when the session was destroyed first, so there is
    // nothing to unregister from.
    if (m_session)
        m_session->setPendingEdits(nullptr);
}

void CourseTab::build()
{
    auto *conditionLabel = new QLabel(QStringLiteral("病情："), this);
    conditionLabel->setObjectName(QStringLiteral("LabelCondition"));
    conditionLabel->setGeometry(8, 8, 44, 20);
    m_condition = new QComboBox(this);
    m_condition->setObjectName(QStringLiteral("ComboCondition"));
    m_condition->addItems(course::conditionLevels());
    m_condition->setGeometry(54, 6, 110, 22);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListCourse"));
    m_list->setGeometry(8, 34, 470, 200);
    // Every entry is one line: the list lays out a long stay's notes without measuring each.
    m_list->setUniformItemSizes(true);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("ComboCourseKind"));
    m_kind->addItems(course::noteKinds());
    m_kind->setGeometry(8, 240, 170, 22);
    m_dateTime = new QDateTimeEdit(this);
    m_dateTime->setObjectName(QStringLiteral("DateTimeCourse"));
    m_dateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_dateTime->setGeometry(184, 240, 150, 22);

    // The title line: for a senior doctor's round, made of the doctor's name and title.
    auto *rounderLabel = new QLabel(QStringLiteral("查房医师："), this);
    rounderLabel->setObjectName(QStringLiteral("LabelCourseRounder"));
    rounderLabel->setGeometry(8, 270, 64, 20);
    m_rounder = new QLineEdit(this);
    m_rounder->setObjectName(QStringLiteral("EditCourseRounder"));
    m_rounder->setGeometry(72, 268, 80, 22);
    m_rounderTitle = new QComboBox(this);
    m_rounderTitle->setObjectName(QStringLiteral("ComboCourseRounderTitle"));
    // The first entry of doctorTitles is left out of the rounder's title choices.
    m_rounderTitle->addItems(course::doctorTitles().mid(1));
    m_rounderTitle->setGeometry(156, 268, 100, 22);
    auto *titleLabel = new QLabel(QStringLiteral("标题："), this);
    titleLabel->setObjectName(QStringLiteral("LabelCourseTitle"));
    titleLabel->setGeometry(262, 270, 40, 20);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("EditCourseTitle"));
    m_title->setGeometry(302, 268, 176, 22);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoCourse"));
    m_memo->setGeometry(8, 296, 470, 272);
    // Tab leaves the memo as in the record's other memos.
    m_memo->setTabChangesFocus(true);
    // Mouse events of a plain text edit arrive at its viewport, so double-clicks are filtered
    // there. Key presses arrive at the edit itself.
    m_memo->viewport()->installEventFilter(this);
    m_memo->installEventFilter(this);

    struct Button
    {
        // A reference to the member pointer, so that the loop assigns m_new, m_save and the others
        // directly.
        QPushButton *&button;
        const char *name;
        QString caption;
    };
    const Button buttons[] = {
        {m_new, "ButtonCourseNew", QStringLiteral("新建")},
        {m_save, "ButtonCourseSave", QStringLiteral("保存")},
        {m_sign, "ButtonCourseSign", QStringLiteral("签名")},
        {m_delete, "ButtonCourseDelete", QStringLiteral("删除")},
        {m_countersign, "ButtonCourseCountersign", QStringLiteral("审签")},
        {m_print, "ButtonCoursePrint", QStringLiteral("打印病程")},
        {m_continue, "ButtonCourseContinue", QStringLiteral("续打")},
    };
    int index = 0;
    for (const Button &b : buttons) {
        b.button = new QPushButton(b.caption, this);
        b.button->setObjectName(QString::fromLatin1(b.name));
        // Five buttons fit in a row. For example, index 5 (打印病程) lands at x 8, y 606 and index 6
        // (续打) at x 102, y 606.
        b.button->setGeometry(8 + (index % 5) * 94, 576 + (index / 5) * 30, 88, 26);
        ++index;
    }
}

void CourseTab::connectControls()
{
    const std::pair<QPushButton *, void (CourseTab::*)()> clicks[] = {
        {m_new, &CourseTab::ButtonCourseNewClick},
        {m_save, &CourseTab::ButtonCourseSaveClick},
        {m_sign, &CourseTab::ButtonCourseSignClick},
        {m_delete, &CourseTab::ButtonCourseDeleteClick},
        {m_countersign, &CourseTab::ButtonCourseCountersignClick},
        {m_print, &CourseTab::ButtonCoursePrintClick},
        {m_continue, &CourseTab::ButtonCourseContinueClick},
    };
    // Each click runs inside runHandler, so an Error thrown by a command reaches the error box
    // instead of escaping the slot.
    for (const auto &[button, handler] : clicks)
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([&] { (this->*handler)(); }); });
    connect(m_condition, &QComboBox::activated, this, [this] {
        // When storing the level fails, the combo goes back to the stored level, so it never shows
        // a level the store does not hold.
        if (!runHandler([this] { ComboConditionChange(); }))
            fillCondition();
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &CourseTab::selectionChanged);
    connect(m_memo, &QPlainTextEdit::textChanged, this, &CourseTab::bodyEdited);
    connect(m_dateTime, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_filling && m_hasNote)
            m_dirty = true;
    });
    // currentIndexChanged also fires when code sets the kind, hence the m_filling check.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) {
            kindChosen();
            showTitle();
            updateControls();
        }
    });
    const auto titleEdited = [this] {
        if (m_filling || !m_hasNote)
            return;
        m_dirty = true;
        // A round's title is rebuilt from the rounder's name and title on every edit, so the title
        // line always matches them.
        if (m_note.kind == course::kRounds) {
            m_filling = true;
            m_title->setText(roundTitleNow());
            m_filling = false;
        }
    };
    connect(m_rounder, &QLineEdit::textEdited, this, titleEdited);
    connect(m_rounderTitle, &QComboBox::activated, this, titleEdited);
    connect(m_title, &QLineEdit::textEdited, this, titleEdited);
    // Reloading or switching the record resets or refreshes the tab through recordChanged.
    connect(m_session, &RecordSession::currentChanged, this, &CourseTab::recordChanged);
}

void CourseTab::setTemplateEditor(TemplateEditor *editor)
{
    m_templateEditor = editor;
    connect(editor, &TemplateEditor::phraseChosen, this,
            [this](const QString &line) { runHandler([&] { phraseChosen(line); }); });
}

bool CourseTab::archived() const
{
    // Only a loaded row can be archived; with no row the record counts as writable.
    return m_session->rowCount() > 0 && m_session->isArchived();
}

QString CourseTab::operatorName() const
{
    return m_session->store() ? m_session->store()->operatorName() : QString();
}

bool CourseTab::hasPendingEdits() const
{
    return m_hasNote && m_dirty;
}

void CourseTab::savePendingEdits()
{
    if (!hasPendingEdits())
        return;
    // A declined date question becomes an Error, so that whatever is settling the record stops
    // instead of going on without the note.
    if (!saveEdited())
        throw Error(QStringLiteral("病程记录没有保存：请先改正它的时间。"));
}

void CourseTab::recordChanged()
{
    // The same record read again (another desktop stored it) keeps the note being written.
    const qint64 id = m_session->store() ? m_session->currentRecordId() : 0;
    // When no store is open, the id is 0. A different id, or no unsaved typing, clears the editor;
    // the same id with typing keeps it and only reloads the list.
    if (id == m_recordId && hasPendingEdits()) {
        refresh();
        return;
    }
    m_recordId = id;
    m_hasNote = false;
    m_dirty = false;
    m_note = {};
    refresh();
    showNote(nullptr);
}

void CourseTab::refresh()
{
    // Without a stored record (m_recordId starts at -1, and 0 means no store) the list is empty.
    m_notes = (m_recordId > 0 && m_session->store()) ? m_session->store()->loadNotes(m_recordId)
                                                     : std::vector<course::CourseNote>{};
    m_listed = documents::listedNotes(m_notes);
    // A clean stored note in the editor takes its fresh copy from the store. That way sign, delete
    // and countersign pass the version just read. A dirty note keeps what was typed.
    if (m_hasNote && m_note.id != 0 && !m_dirty)
        for (const course::CourseNote &note : m_listed)
            if (note.id == m_note.id)
                m_note = note;
    fillList();
    fillCondition();
    updateControls();
}

void CourseTab::fillList()
{
    m_filling = true;
    m_list->clear();
    QStringList entries;
    entries.reserve(qsizetype(m_listed.size()) + 1);
    // Row 0 is always the first course record, so m_listed[i] appears at row i + 1.
    entries << documents::firstCourseListEntry(
        m_session->value(QStringLiteral("tmp18")),
        documents::documentSignature(m_notes, course::kFirstCourseSignature));
    for (const course::CourseNote &note : m_listed)
        entries << documents::courseListEntry(note);
    m_list->addItems(entries);
    // Reselecting happens under m_filling, so selectionChanged ignores it.
    if (m_hasNote && m_note.id != 0)
        for (size_t i = 0; i < m_listed.size(); ++i)
            if (m_listed[i].id == m_note.id)
                m_list->setCurrentRow(int(i) + 1);
    m_filling = false;
}

void CourseTab::fillCondition()
{
    // With no recorded change, the first level is shown; otherwise the latest change's level.
    QString level = course::conditionLevels().first();
    if (m_recordId > 0 && m_session->store()) {
        const std::vector<course::ConditionChange> changes = m_session->store()->conditionChanges(m_recordId);
        if (!changes.empty())
            level = changes.back().level;
    }
    m_filling = true;
    m_condition->setCurrentText(level);
    m_filling = false;
}

void CourseTab::showNote(const course::CourseNote *note)
{
    m_filling = true;
    m_hasNote = note != nullptr;
    m_dirty = false;
    if (note) {
        m_note = *note;
        m_kind->setCurrentText(note->kind);
        m_dateTime->setDateTime(note->recordedAt);
        m_memo->setPlainText(shown(note->body));
    } else {
        m_note = {};
        // An empty editor is dated now, cut to the minute.
        m_dateTime->setDateTime(course::toMinute(text::currentDateTime()));
        m_memo->clear();
    }
    m_filling = false;
    showTitle();
    updateControls();
}

void CourseTab::showTitle()
{
    m_filling = true;
    m_title->setText(m_hasNote ? m_note.title : QString());
    // For a round, the doctor's name and title are parsed back out of the stored title. Other
    // kinds clear both fields.
    const documents::RoundDoctor doctor = m_note.kind == course::kRounds ? documents::roundDoctor(m_note.title)
                                                                          : documents::RoundDoctor{};
    m_rounder->setText(doctor.name);
    // An unknown title makes findText return -1, which qMax turns into the first entry.
    m_rounderTitle->setCurrentIndex(qMax(0, m_rounderTitle->findText(doctor.title)));
    m_filling = false;
}

QString CourseTab::roundTitleNow() const
{
    const QString title = m_rounderTitle->currentText();
    // Whether this is the first round by a doctor of that title, among the loaded notes at the
    // editor's minute, decides how roundTitle words the title.
    const bool first = documents::firstRoundOfTitle(m_notes, title, course::toMinute(m_dateTime->dateTime()),
                                                    m_note.id);
    return documents::roundTitle(m_rounder->text(), title, first);
}

void CourseTab::showFirstCourse()
{
    // The first course record lives in the record's own columns and is written on its sheet.
    QStringList parts;
    for (const char *column : {"Pripro1", "Pripro2", "Pripro3"})
        parts << m_session->value(QString::fromLatin1(column));
    // showNote(nullptr) leaves m_hasNote false. The memo is therefore read-only, and nothing in it
    // counts as pending. The three columns are then joined with CR LF.
    showNote(nullptr);
    m_filling = true;
    m_memo->setPlainText(shown(parts.join(QStringLiteral("\r\n"))));
    m_filling = false;
}

void CourseTab::updateControls()
{
    const bool stored = m_recordId > 0;
    const bool writable = stored && !archived();
    // Archiving is already covered by writable, so editRefusal is asked without it.
    const bool editable =
        writable && m_hasNote && course::editRefusal(m_note, operatorName(), false).isEmpty();
    m_memo->setReadOnly(!editable);
    m_dateTime->setReadOnly(!editable);
    const QString kind = m_hasNote ? m_note.kind : QString();
    m_rounder->setEnabled(editable && kind == course::kRounds);
    m_rounderTitle->setEnabled(editable && kind == course::kRounds);
    // A daily note is headed by its date-time alone; a round's title is made from the doctor.
    m_title->setReadOnly(!editable || kind == course::kRounds || kind == course::kDaily);
    m_new->setEnabled(stored);
    for (QPushButton *button : {m_save, m_sign, m_delete, m_countersign})
        button->setEnabled(stored && m_hasNote);
    m_print->setEnabled(stored);
    m_continue->setEnabled(stored);
    m_condition->setEnabled(stored);
}

void CourseTab::selectionChanged(int row)
{
    if (m_filling)
        return;
    const bool shown = runHandler([&] {
        // Clicking the row of the note already in the editor does nothing. Row r maps to
        // m_listed[r - 1], and unsaved notes (id 0) never match.
        const bool sameNote = row >= 1 && m_hasNote && size_t(row - 1) < m_listed.size() &&
                              m_listed[size_t(row - 1)].id == m_note.id && m_note.id != 0;
        if (sameNote)
            return;
        // What was typed is stored before another note takes the editor.
        if (hasPendingEdits() && !saveEdited()) {
            // The doctor declined the date question; the list goes back to marking the note still
            // in the editor.
            fillList();
            return;
        }
        // Row -1 (no selection) leaves an empty editor.
        if (row >= 1 && size_t(row - 1) < m_listed.size()) {
            const course::CourseNote note = m_listed[size_t(row - 1)];
            showNote(&note);
        } else if (row == 0) {
            showFirstCourse();
        } else {
            showNote(nullptr);
        }
    });
    // A note that could not be stored keeps the editor and its place in the list.
    if (!shown)
        fillList();
}

void CourseTab::bodyEdited()
{
    if (m_filling || !m_hasNote)
        return;
    m_dirty = true;
}

void CourseTab::kindChosen()
{
    // Kind changes are ignored for a read-only note or an empty editor.
    if (!m_hasNote || m_memo->isReadOnly())
        return;
    const QString kind = m_kind->currentText();
    if (writtenElsewhere(kind)) {
        // Those records are written in their own window; the editor keeps its kind.
        m_filling = true;
        m_kind->setCurrentText(m_note.kind);
        m_filling = false;
        return;
    }
    // A new note nobody typed in yet takes the skeleton of the kind now chosen.
    if (m_note.id == 0 && !m_dirty) {
        // The skeleton file lives in the shared data folder.
        const QString skeletonPath =
            QDir(text::shared().dataFolder()).filePath(documents::courseSkeletonFileName());
        const documents::CourseSkeleton skeleton = documents::courseSkeleton(skeletonPath, kind);
        m_note.kind = kind;
        m_note.title = documents::defaultTitle(kind);
        m_filling = true;
        m_memo->setPlainText(shown(skeleton.body));
        m_filling = false;
        return;
    }
    if (m_note.kind != kind) {
        m_note.kind = kind;
        // A title the doctor wrote survives a kind change; only an empty title, or one that is
        // still a kind's name, takes the new kind's default.
        if (m_note.title.isEmpty() || course::noteKinds().contains(m_note.title))
            m_note.title = documents::defaultTitle(kind);
        m_dirty = true;
    }
}

void CourseTab::phraseChosen(const QString &line)
{
    // Phrases picked for another target are ignored.
    if (text::shared().phraseTarget != documents::coursePhraseTarget())
        return;
    if (!m_hasNote || m_memo->isReadOnly()) {
        // checkWritable throws the reason the note cannot take the phrase; if it does not throw,
        // nothing is added.
        m_session->checkWritable();
        return;
    }
    // appendPhrase works on the stored CR LF form; its result is shown with line feeds again, and
    // the cursor goes to the end.
    m_memo->setPlainText(shown(documents::appendPhrase(stored(m_memo->toPlainText()), line)));
    m_memo->moveCursor(QTextCursor::End);
}

bool CourseTab::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click opens the phrase file of the kind now chosen. Returning true consumes the
    // event, so the memo does not also select a word.
    if (watched == m_memo->viewport() && event->type() == QEvent::MouseButtonDblClick && m_templateEditor) {
        runHandler([this] {
            m_templateEditor->OpenPhraseFile(documents::coursePhraseTarget(),
                                             documents::coursePhraseFileName(m_kind->currentText()));
        });
        return true;
    }
    if (watched == m_memo && event->type() == QEvent::KeyPress && m_memo->isReadOnly() && archived()) {
        // A key in an archived record's note says why nothing changes.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only printable keys explain themselves; arrows and shortcuts pass silently.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            runHandler([this] { m_session->checkWritable(); });
    }
    return QWidget::eventFilter(watched, event);
}

void CourseTab::gather()
{
    m_note.recordId = m_recordId;
    m_note.recordedAt = course::toMinute(m_dateTime->dateTime());
    m_note.body = stored(m_memo->toPlainText());
    // A round's title is rebuilt at save time, because the date may have changed which round is
    // first. A daily note's title is cleared. Other kinds fall back to the default title when the
    // line is blank.
    if (m_note.kind == course::kRounds)
        m_note.title = roundTitleNow();
    else if (m_note.kind == course::kDaily)
        m_note.title.clear();
    else
        m_note.title = m_title->text().trimmed().isEmpty() ? documents::defaultTitle(m_note.kind)
                                                           : m_title->text().trimmed();
}

bool CourseTab::saveEdited()
{
    // checkWritable runs first, so an archived or locked record throws before anything is
    // gathered.
    m_session->checkWritable();
    PatientStoreInterface *store = m_session->store();
    if (!store || m_recordId <= 0)
        throw Error(QStringLiteral("请先保存病历，再写病程记录。"));
    gather();
    const QString refusal = course::editRefusal(m_note, operatorName(), archived());
    if (!refusal.isEmpty())
        throw Error(refusal);
    // The question compares the note's minute with the admission moment from DoA and with now.
    // Declining returns false with nothing stored and the edits kept.
    const QString question = documents::dateQuestion(
        m_note.recordedAt, documents::admissionMoment(m_session->value(QStringLiteral("DoA"))),
        text::currentDateTime());
    if (!question.isEmpty() && !Dialogs::current().confirm(question))
        return false;
    // The store's returned note replaces the editor's copy, with its id and version. m_dirty is
    // cleared before refresh, so that refresh takes the fresh listed copy.
    m_note = store->saveNote(m_note);
    emit notesChanged();
    m_dirty = false;
    refresh();
    return true;
}

void CourseTab::ButtonCourseNewClick()
{
    m_session->checkWritable();
    if (m_recordId <= 0)
        throw Error(QStringLiteral("请先保存病历，再写病程记录。"));
    // Unsaved typing is stored first; a declined date question cancels 新建.
    if (hasPendingEdits() && !saveEdited())
        return;
    const QString kind = m_kind->currentText();
    if (writtenElsewhere(kind)) {
        emit documentNoteRequested(kind);
        return;
    }
    course::CourseNote note;
    note.recordId = m_recordId;
    note.kind = kind;
    note.title = documents::defaultTitle(kind);
    note.recordedAt = course::toMinute(text::currentDateTime());
    note.writer = operatorName();
    const QString skeletonPath =
        QDir(text::shared().dataFolder()).filePath(documents::courseSkeletonFileName());
    const documents::CourseSkeleton skeleton = documents::courseSkeleton(skeletonPath, kind);
    note.body = skeleton.body;
    m_filling = true;
    // Clearing the selection under m_filling stops selectionChanged from replacing the new note.
    m_list->setCurrentRow(-1);
    m_filling = false;
    showNote(&note);
    m_memo->setFocus();
    m_memo->moveCursor(QTextCursor::End);
    // The skeleton's notice is shown after the editor already holds the new note.
    if (!skeleton.notice.isEmpty())
        Dialogs::current().information(skeleton.notice);
}

void CourseTab::ButtonCourseSaveClick()
{
    if (!m_hasNote)
        return;
    saveEdited();
}

void CourseTab::ButtonCourseSignClick()
{
    if (!m_hasNote)
        throw Error(QStringLiteral("请先选择要签名的病程记录。"));
    // The editor is gathered first, so the sign check judges what is on screen.
    gather();
    // Asked before anything is stored: an empty note is not even saved by a signature.
    const QString refusal = course::signRefusal(m_note, operatorName(), archived());
    if (!refusal.isEmpty())
        throw Error(refusal);
    // A new or edited note must be stored before signing, because signNote takes a stored id and
    // version.
    if ((m_dirty || m_note.id == 0) && !saveEdited())
        return;
    // Signing passes the version just stored or loaded; the store returns the signed note.
    m_note = m_session->store()->signNote(m_note.id, m_note.version);
    emit notesChanged();
    refresh();
    // A discharge or death record closes the stay: the record may be archived now.
    if (writtenElsewhere(m_note.kind))
        trailcommands::archive(*m_session, Dialogs::current());
}

void CourseTab::ButtonCourseDeleteClick()
{
    if (!m_hasNote)
        return;
    // An unsaved note has no row in the store, so clearing the editor is enough.
    if (m_note.id == 0) {
        // A note never stored goes without a trace.
        showNote(nullptr);
        return;
    }
    const QString refusal = course::deleteRefusal(m_note, operatorName(), archived());
    if (!refusal.isEmpty())
        throw Error(refusal);
    if (!Dialogs::current().confirm(QStringLiteral("删除这份病程记录？")))
        return;
    // The version goes with the id, like sign and countersign.
    m_session->store()->deleteNote(m_note.id, m_note.version);
    emit notesChanged();
    showNote(nullptr);
    refresh();
}

void CourseTab::ButtonCourseCountersignClick()
{
    if (!m_hasNote || m_note.id == 0)
        throw Error(QStringLiteral("请先选择要审签的病程记录。"));
    m_note = m_session->store()->countersignNote(m_note.id, m_note.version);
    emit notesChanged();
    refresh();
}

void CourseTab::ButtonCoursePrintClick()
{
    // The note being written goes onto the paper too.
    savePendingEdits();
    // savePendingEdits throws when the date question is declined, and then nothing is printed.
    courseprinting::printWhole(*m_session, window(), m_saveDialog);
}

void CourseTab::ButtonCourseContinueClick()
{
    savePendingEdits();
    courseprinting::printContinued(*m_session, window(), m_saveDialog);
}

void CourseTab::ComboConditionChange()
{
    // Changes made by fillCondition are not stored again.
    if (m_filling)
        return;
    m_session->checkWritable();
    if (m_recordId <= 0)
        throw Error(QStringLiteral("请先保存病历。"));
    // The level is stored for the record at once; there is no separate save.
    m_session->store()->setCondition(m_recordId, m_condition->currentText());
    emit notesChanged();
}
