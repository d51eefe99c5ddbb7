#pragma once
#include <QList>
#include <QString>

// A note body kept as named sections, in the <section.名称> … </section> layout of the sectioned
// phrase files, so that a document stored as a note can be read back section by section to be
// regenerated, printed or exported. Any text survives the round trip: a line of the text that
// would read as a section marker, backslashes, line breaks of every kind and control characters
// (NUL included, which a server's text column refuses) are escaped with a backslash.
namespace documents {

struct NoteSection
{
    QString name;
    QString text; // as typed; lines end with LF (a CR of the text is kept as a character)
    bool operator==(const NoteSection &) const = default;
};

// The body: for each section its marker line, its escaped lines and "</section>", CR LF
// after every line.
QString sectionsToBody(const QList<NoteSection> &sections);

// The sections of a body in the order they stand; text outside sections is passed over,
// a section without its end runs to the end of the body. Empty for a body without sections.
QList<NoteSection> sectionsFromBody(const QString &body);

// The text of the named section, empty when there is none.
QString sectionNamed(const QList<NoteSection> &sections, const QString &name);

} // namespace documents
