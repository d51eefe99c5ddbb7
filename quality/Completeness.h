#pragma once
#include <QString>
#include <QStringList>

// Which required items of a document are empty. A signed document with an empty required item
// is a deficit of the record.
namespace quality {

// The columns the admission record requires (their indexes in the column table): the identity
// and history columns of its first tab (the bed and the record date excepted: the list and the
// program fill them) and the examination columns whose choices do not include an empty one.
const QList<int> &admissionRequiredColumns();
// The first course record's three sections (Pripro1 to Pripro3).
const QList<int> &firstCourseRequiredColumns();

// The titles ("现病史") of the given columns that are empty (white space only) in the values.
QStringList emptyColumnTitles(const QStringList &values, const QList<int> &required);

// The sections a discharge record (出院记录) and a death record (死亡记录) are composed of.
QStringList dischargeSections();
QStringList deathSections();

// The sections of a document body kept as "<section.名称>" … "</section>" that are missing or
// empty, among the expected ones, then any other section of the body that is empty.
QStringList emptySections(const QString &body, const QStringList &expected);

} // namespace quality
