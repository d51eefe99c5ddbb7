#include "documents/NoteSections.h"

#include <QStringList>

namespace documents {

namespace {

const QString kStart = QStringLiteral("<section.");
const QString kEnd = QStringLiteral("</section>");
const QString kBreak = QStringLiteral("\r\n");

// One line of a section's text as stored: backslash, CR and NUL written as \\, \r and \0,
// and a backslash after the "<" of anything that reads as a marker, so that no stored line
// holds "<section." or "</section>".
QString escapeLine(const QString &line)
{
    QString out;
    out.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QChar(0))
            out += QStringLiteral("\\0");
        else if (c == QLatin1Char('<') &&
                 (QStringView(line).mid(i).startsWith(kStart) || QStringView(line).mid(i).startsWith(kEnd)))
            out += QStringLiteral("<\\");
        else
            out += c;
    }
    return out;
}

QString unescapeLine(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= line.size()) {
            out += c;
            continue;
        }
        const QChar next = line.at(++i);
        if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('0'))
            out += QChar(0);
        else
            out += next;
    }
    return out;
}

// The name in a marker line "<section.名称>", or a null string for any other line.
QString markerName(const QString &line)
{
    if (!line.startsWith(kStart) || !line.endsWith(QLatin1Char('>')))
        return {};
    return line.mid(kStart.size(), line.size() - kStart.size() - 1);
}

} // namespace

QString sectionsToBody(const QList<NoteSection> &sections)
{
    QString body;
    for (const NoteSection &section : sections) {
        body += kStart + section.name + QLatin1Char('>') + kBreak;
        for (const QString &line : section.text.split(QLatin1Char('\n')))
            body += escapeLine(line) + kBreak;
        body += kEnd + kBreak;
    }
    return body;
}

QList<NoteSection> sectionsFromBody(const QString &body)
{
    QStringList lines = body.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    QList<NoteSection> sections;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = markerName(lines.at(i));
        if (name.isNull())
            continue;
        QStringList text;
        qsizetype end = i + 1;
        for (; end < lines.size() && lines.at(end) != kEnd; ++end)
            text << unescapeLine(lines.at(end));
        // A section cut off at the end of the body keeps its lines, but not the empty line
        // the body's last break leaves behind.
        if (end >= lines.size() && !text.isEmpty() && text.last().isEmpty())
            text.removeLast();
        sections.append({name, text.join(QLatin1Char('\n'))});
        i = end;
    }
    return sections;
}

QString sectionNamed(const QList<NoteSection> &sections, const QString &name)
{
    for (const NoteSection &section : sections)
        if (section.name == name)
            return section.text;
    return {};
}

} // namespace documents
