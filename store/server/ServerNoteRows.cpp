/*
 * Turns rows of the ward's notes table into course notes. noteColumns gives the select list in a
 * fixed order, and noteFrom reads a result row by those same positions, 0 to 12. The two must
 * therefore change together and stay in step with noteColumnCount. Times are kept as text and
 * parsed by timeOf, where empty text means no time.
 */
#include "store/server/ServerNoteRows.h"

#include "store/server/PgConnection.h"
#include "text/Clock.h"

namespace servernotes {

const QByteArray &noteColumns()
{
    // The coalesce calls turn a missing signature or countersignature time into empty text, which
    // timeOf then reads as no time, so noteFrom never reads a null in those columns.
    static const QByteArray columns =
        "n.\"Id\", n.\"RecordId\", n.\"Kind\", n.\"RecordedAt\", n.\"Title\", n.\"Body\", n.\"Writer\", "
        "coalesce(n.\"SignedBy\", ''), coalesce(n.\"SignedAt\", ''), coalesce(n.\"CountersignedBy\", ''), "
        "coalesce(n.\"CountersignedAt\", ''), n.\"ChangedAfterSigning\", n.\"Version\"";
    return columns;
}

QDateTime timeOf(const QString &text)
{
    return text.isEmpty() ? QDateTime() : text::fromIsoDateTimeText(text);
}

course::CourseNote noteFrom(const PGresult *rows, int r)
{
    course::CourseNote note;
    note.id = pg::int64(rows, r, 0);
    note.recordId = pg::int64(rows, r, 1);
    note.kind = pg::text(rows, r, 2);
    note.recordedAt = timeOf(pg::text(rows, r, 3));
    note.title = pg::text(rows, r, 4);
    note.body = pg::text(rows, r, 5);
    note.writer = pg::text(rows, r, 6);
    note.signedBy = pg::text(rows, r, 7);
    note.signedAt = timeOf(pg::text(rows, r, 8));
    note.countersignedBy = pg::text(rows, r, 9);
    note.countersignedAt = timeOf(pg::text(rows, r, 10));
    // A boolean column in text form comes back as 't' or 'f'; anything other than 't' counts as
    // false.
    note.changedAfterSigning = pg::text(rows, r, 11) == QLatin1String("t");
    note.version = pg::int64(rows, r, 12);
    return note;
}

} // namespace servernotes
