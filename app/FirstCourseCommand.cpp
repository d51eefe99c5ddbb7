/*
 * Generates the first section of the first course record from the current record, after checking
 * that the record is writable. Every column's value, plus the check state of each flag column,
 * goes to firstCourseLines. The resulting lines each end with CRLF, the last one too, and fill
 * Pripro1.
 */
#include "app/FirstCourseCommand.h"
#include "documents/FirstCourseRecord.h"
#include "records/DBCheckBox.h"
#include "records/RecordSession.h"
#include "store/ColumnTable.h"

void generateFirstCourse(RecordSession &session)
{
    session.checkWritable();
    QHash<QString, QString> fields;
    QHash<QString, Qt::CheckState> flags;
    for (const Column &column : columns::all()) {
        const QString name = QString::fromLatin1(column.name);
        fields.insert(name, session.value(name));
        if (column.kind == ColumnKind::Flag)
            flags.insert(name, DBCheckBox::stateOf(session.value(name)));
    }
    QString text;
    for (const QString &line : documents::firstCourseLines(fields, flags))
        text += line + QStringLiteral("\r\n");
    session.fill(QStringLiteral("Pripro1"), text);
}
