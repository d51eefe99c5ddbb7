#pragma once
#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

// The XML backup: every row of PatientsData in the ADO persisted-recordset layout
// (s:Schema with one s:AttributeType per column, then rs:data with one z:row per record
// and each non-empty value as an attribute), UTF-8 with an XML declaration.
namespace storexml {

// The files an XML backup `X.xml` writes beside itself: the trail into `X.history.xml`, the
// archive marks into `X.archive.xml` (a name without ".xml" gains the suffix as it is).
QString historyFileOf(const QString &xmlPath);
QString archiveFileOf(const QString &xmlPath);
// ... and the course record into `X.notes.xml`.
QString notesFileOf(const QString &xmlPath);

// The course record's rows in the notes file: the rows of CourseNotes, ConditionChanges and
// CoursePrintMarks in one rowset, each row naming its table in the column Source and its
// record by RecordRow (in place of RecordId), with the union of the three tables' other
// columns (a row leaves out those its table has not). Note ids are kept as they are: the trail
// and the print marks name notes by them.
inline constexpr const char *notesSourceColumn = "Source";
inline constexpr const char *notesRowsTable = "CourseBackupRows";
QStringList notesTables();
// Every column a notes file holds, Source and RecordRow first.
QStringList notesFileColumns();

// Appends `utf8` escaped for an attribute value: &, <, >, both quotes, and CR, LF and tab
// as character references, so that a parser hands back exactly the stored text. Returns
// false if the text holds a character XML 1.0 cannot carry at all (other control
// characters, U+FFFE, U+FFFF) or is not valid UTF-8; *badCode then names it
// (0xFFFFFFFF for invalid UTF-8).
bool appendAttributeValue(QByteArray &out, QByteArrayView utf8, uint *badCode);

// Whether a column name can stand as an XML attribute name as it is.
bool isPlainXmlName(const QString &name);

// Writes the whole table to the open file descriptor. Throws Error with the reason.
// `rowIds`, when given, receives the records' row ids in the order written.
void writeRowset(sqlite3 *db, int fd, std::vector<qint64> *rowIds = nullptr);
// Writes the modification trail PatientsHistory in the same layout, in the order written,
// each row with one more column RecordRow: the 1-based place of its record in the records
// file (`recordRowIds` as writeRowset gives them), left out when the record is not there.
// A restore gives the records new row ids, and finds each row's record by this place.
void writeHistoryRowset(sqlite3 *db, int fd, const std::vector<qint64> &recordRowIds);
// Writes the archive marks PatientsArchive in the same layout, with the columns RecordRow
// (as above, in place of the row id), ArchivedAt and Operator.
void writeArchiveRowset(sqlite3 *db, int fd, const std::vector<qint64> &recordRowIds);
// Writes the course record as the notes file holds it (see notesTables).
void writeNotesRowset(sqlite3 *db, int fd, const std::vector<qint64> &recordRowIds);
// The statements that move rows loaded from a notes file into a table named notesRowsTable
// on to the three course tables (run inside the restore's transaction).
QByteArrayList notesRestoreSql();

} // namespace storexml
