/*
 * Connects the record form's controls to the phrase library. Double-clicking a phrase field opens
 * its phrase file in the template editor. A phrase chosen there is merged into the field named by
 * the shared phraseTarget. Key releases in memos become builder or delete-line commands, and the
 * differential box writes a chosen section into the Pripro2 column. Each handler runs inside
 * runHandler, and each change to a record calls session->edit() before fill. connectPhraseLibrary
 * only runs the four connectors in turn.
 */
#include "app/PhraseWiring.h"
#include "app/TForm1.h"
#include "phrases/DifferentialBox.h"
#include "phrases/MemoKeys.h"
#include "phrases/MemoLines.h"
#include "phrases/PhraseFields.h"
#include "phrases/PhraseInsertion.h"
#include "phrases/TemplateEditor.h"
#include "records/DBComboBox.h"
#include "records/DBEdit.h"
#include "records/DBMemo.h"
#include "records/RecordSession.h"
#include "store/ColumnTable.h"
#include "text/SharedValues.h"
#include "ui/DropDownComboBox.h"
#include "ui/ErrorBox.h"

#include <QLineEdit>

namespace {

void connectFieldDoubleClicks(TForm1 &form)
{
    TemplateEditor *editor = form.templateEditor();
    for (const phrases::PhraseField &field : phrases::phraseFields()) {
        const QString key = QString::fromLatin1(field.targetKey);
        const QString file = QString::fromLatin1(field.fileName);
        // The lambda copies editor, key and file, so each field's connection opens its own file.
        auto open = [editor, key, file] { runHandler([&] { editor->OpenPhraseFile(key, file); }); };
        QWidget *control = form.findChild<QWidget *>(QString::fromLatin1(field.control));
        // A name that finds no control gives null, which every qobject_cast below rejects, so that
        // field gets no connection; so does a control of any other type.
        if (auto *memo = qobject_cast<DBMemo *>(control))
            QObject::connect(memo, &DBMemo::doubleClicked, editor, open);
        else if (auto *edit = qobject_cast<DBEdit *>(control))
            QObject::connect(edit, &DBEdit::doubleClicked, editor, open);
        else if (auto *combo = qobject_cast<DBComboBox *>(control))
            QObject::connect(combo, &DBComboBox::doubleClicked, editor, open);
    }
}

void connectPhraseInsertion(TForm1 &form)
{
    RecordSession *session = form.session();
    QObject::connect(form.templateEditor(), &TemplateEditor::phraseChosen, &form, [session](const QString &line) {
        runHandler([&] {
            const QString key = text::shared().phraseTarget;
            const phrases::PhraseField *field = phrases::fieldByTargetKey(key);
            if (!field)
                return; // no field has opened the editor yet
            // The field's column name is turned into an index, and the session enters edit before
            // its current value is read and the phrase merged in.
            const int column = columns::indexOf(QString::fromLatin1(field->column));
            session->edit();
            const std::optional<QString> updated = phrases::insertPhrase(key, line, session->value(column));
            // No value from insertPhrase leaves the field as it was.
            if (updated)
                session->fill(column, *updated);
        });
    });
}

// Counts lone Super and AltGr presses as modifiers too, so their release starts no edit.
bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

void connectMemoKeys(TForm1 &form, const std::function<void(const QString &)> &openBuilder)
{
    RecordSession *session = form.session();
    for (const phrases::MemoKeyField &field : phrases::memoKeyFields()) {
        auto *memo = form.findChild<DBMemo *>(QString::fromLatin1(field.control));
        // A null builder becomes an empty string, which tells memoKeyCommand that this memo has no
        // builder.
        const QString builder = field.builder ? QString::fromLatin1(field.builder) : QString();
        QObject::connect(memo, &DBMemo::keyReleased, memo,
                         [session, memo, builder, openBuilder](int key, Qt::KeyboardModifiers modifiers) {
            runHandler([&] {
                const phrases::MemoKeyCommand command =
                    phrases::memoKeyCommand(!builder.isEmpty(), key, modifiers);
                // Moving about in an archived record's memo is no change and says nothing.
                if (command == phrases::MemoKeyCommand::None && !session->isWritable())
                    return;
                // The release of a shortcut (Ctrl+S, say) or of a lone modifier comes after the
                // shortcut's own work: the record just stored must stay in browse state.
                if (command == phrases::MemoKeyCommand::None &&
                    (isModifierKey(key) ||
                     (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))))
                    return;
                // Plain keys with no command still put a writable record into edit; builder and
                // delete-line commands do so as well.
                session->edit();
                switch (command) {
                case phrases::MemoKeyCommand::OpenBuilder:
                    openBuilder(builder);
                    break;
                case phrases::MemoKeyCommand::DeleteLine: {
                    const QString stored = memo->storedText();
                    const qsizetype caret = memo->storedCaretPosition();
                    // Taken from the stored text before fill replaces the value; its begin places
                    // the caret afterwards.
                    const phrases::LineSpan line = phrases::lineAt(stored, caret);
                    session->fill(memo->column(), phrases::deleteCaretLine(stored, caret));
                    // The caret stays where the deleted line began.
                    QTextCursor cursor = memo->textCursor();
                    // Stored and shown text can differ, so the part before the line is converted
                    // first. For example, a line beginning at stored offset 10 puts the caret at
                    // the length of toShown of those 10 characters.
                    const QString before = DBMemo::toShown(stored.left(line.begin));
                    // characterCount() counts the final paragraph separator, so count - 1 is the
                    // last valid position; this clamps the caret when the shown text became
                    // shorter.
                    cursor.setPosition(std::min<int>(before.size(), memo->document()->characterCount() - 1));
                    memo->setTextCursor(cursor);
                    break;
                }
                case phrases::MemoKeyCommand::None:
                    break;
                }
            });
        });
    }
}

void connectDifferentials(TForm1 &form)
{
    RecordSession *session = form.session();
    auto *box = form.findChild<DropDownComboBox *>(QStringLiteral("ComboBox4"));
    auto *differentials = new DifferentialBox(box, form.templateEditor(), &form);
    differentials->setSearchBox(form.findChild<QLineEdit *>(QStringLiteral("EditDifferentialSearch")));
    differentials->setSectionReceiver([session](const QString &section) {
        session->edit();
        session->fill(QStringLiteral("Pripro2"), section);
    });
}

} // namespace

// openBuilder is used only by the memo-key handlers, which call it with the memo's builder name.
void connectPhraseLibrary(TForm1 &form, const std::function<void(const QString &)> &openBuilder)
{
    connectFieldDoubleClicks(form);
    connectPhraseInsertion(form);
    connectMemoKeys(form, openBuilder);
    connectDifferentials(form);
}
