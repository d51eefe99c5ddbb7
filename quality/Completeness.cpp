/*
 * Finds the empty required items of a record's documents in two ways. Column-based documents (the
 * admission record and the first course record) are checked by index into the column table.
 * Discharge and death records are checked by parsing the section markers in a note body. The two
 * required-column lists are built on the first call, kept in function statics, and the same list
 * is returned afterwards.
 */
#include "quality/Completeness.h"

#include "store/ColumnTable.h"

#include <QRegularExpression>

namespace quality {

namespace {

// Drops one trailing full-width colon, so a label "现病史：" is reported as "现病史".
QString titleOf(const Column &column)
{
    QString title = QString::fromUtf8(column.title);
    if (title.endsWith(u'：'))
        title.chop(1);
    return title;
}

} // namespace

const QList<int> &admissionRequiredColumns()
{
    static const QList<int> required = [] {
        QList<int> list;
        const auto all = columns::all();
        for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
            const Column &column = all[size_t(i)];
            const QString tab = QString::fromUtf8(column.tab);
            const QString name = QString::fromLatin1(column.name);
            // Bed and DoR are left out of the admission tab. An examination column is required
            // only when an empty string is not among its offered choices.
            if (tab == u"入院记录" && name != u"Bed" && name != u"DoR")
                list << int(i);
            else if (tab == u"体格检查" && !column.offered.contains(QString()))
                list << int(i);
        }
        return list;
    }();
    return required;
}

const QList<int> &firstCourseRequiredColumns()
{
    static const QList<int> required = {columns::indexOf(QStringLiteral("Pripro1")),
                                        columns::indexOf(QStringLiteral("Pripro2")),
                                        columns::indexOf(QStringLiteral("Pripro3"))};
    return required;
}

QStringList emptyColumnTitles(const QStringList &values, const QList<int> &required)
{
    QStringList empty;
    // An index past the end of the values counts as empty, so a short value list reports those
    // columns instead of reading out of range.
    for (int index : required)
        if (index >= values.size() || values[index].trimmed().isEmpty())
            empty << titleOf(columns::all()[size_t(index)]);
    return empty;
}

QStringList dischargeSections()
{
    return {QStringLiteral("入院日期"), QStringLiteral("出院日期"), QStringLiteral("入院情况"),
            QStringLiteral("入院诊断"), QStringLiteral("诊疗经过"), QStringLiteral("出院诊断"),
            QStringLiteral("出院情况"), QStringLiteral("出院医嘱")};
}

QStringList deathSections()
{
    return {QStringLiteral("入院日期"), QStringLiteral("死亡时间"), QStringLiteral("入院情况"),
            QStringLiteral("入院诊断"), QStringLiteral("诊疗经过"), QStringLiteral("死亡原因"),
            QStringLiteral("死亡诊断")};
}

QStringList emptySections(const QString &body, const QStringList &expected)
{
    // A section's text runs to its closing tag, to the next opening tag or to the end of the body,
    // whichever the lazy match meets first, so an unclosed section still gets its text.
    static const QRegularExpression section(
        QStringLiteral("<section\\.([^>]*)>(.*?)(?:</section>|(?=<section\\.)|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    QStringList filled;
    QStringList blank;
    for (auto it = section.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).trimmed();
        names << name;
        (match.captured(2).trimmed().isEmpty() ? blank : filled) << name;
    }
    QStringList empty;
    for (const QString &name : expected)
        if (!filled.contains(name))
            empty << name;
    // A name that occurs both blank and filled (a duplicate section) counts as filled. Blank
    // sections that are not expected follow the expected ones, each name once.
    for (const QString &name : blank)
        if (!expected.contains(name) && !filled.contains(name) && !empty.contains(name))
            empty << name;
    return empty;
}

} // namespace quality
