#pragma once
#include "store/CourseTypes.h"
#include "store/ListRow.h"
#include "store/TrailTypes.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the record-editing session needs of a place that keeps the patient records: the
// encrypted file of one desktop or the ward's database server. Column values are addressed
// by their index in the column table. Every method throws Error with a clear Chinese message.
class PatientStoreInterface
{
public:
    virtual ~PatientStoreInterface();

    // Where the records are: the file's path, or the server's address.
    virtual QString path() const = 0;

    // Every record's list columns, ordered by bed: numeric beds by value (2 before 10),
    // then any other bed text in code-point order, ties by row id.
    virtual std::vector<ListRow> loadList() = 0;
    // The list rows of the records not archived alone, in the same order, read through an index:
    // what the list shows at start, whatever the number of archived records.
    virtual std::vector<ListRow> loadOpenList();
    // Whether any record is archived (read through an index).
    virtual bool hasArchived();
    // Every record's bed, admission number and name (the values of a row, in that order) with its
    // archive mark, for the patient search box; read from an index where the store has one.
    virtual std::vector<ListRow> loadSearchRows();
    // All values of one record in column-table order (NULL reads as empty text).
    virtual QStringList loadRecord(qint64 rowId) = 0;
    // The record's values read only to be looked at (the quality checks): unlike loadRecord they
    // are not taken as the version the next save of that record starts from.
    virtual QStringList peekRecord(qint64 rowId) { return loadRecord(rowId); }
    // Stores the given columns of one record in one transaction, with one trail row for each
    // column whose text changed. An archived record is refused. (A server writes the trail
    // itself, with its own time and the signed-in role, and ignores the stamp.)
    virtual void updateRecord(qint64 rowId, const QHash<int, QString> &values, const TrailStamp &stamp = {}) = 0;
    // Stores a new record in one transaction, with its trail; returns its row id.
    virtual qint64 insertRecord(const QHash<int, QString> &values, const TrailStamp &stamp = {}) = 0;
    // Row id of the first record (in list order) whose Bed equals the text exactly, among
    // the records not archived.
    virtual std::optional<qint64> findBed(const QString &bed) = 0;
    virtual int recordCount() = 0;

    // Backups, written whole or not at all, owner-only.
    virtual void backupXml(const QString &path) = 0;       // ADO XML persisted-recordset layout
    virtual void backupEncrypted(const QString &path) = 0; // standalone SQLCipher copy
    // Chooses by name: ".xml" in any letter case gets XML, any other name the encrypted copy.
    virtual void backup(const QString &path) = 0;

    // The modification trail of one record, newest first.
    virtual std::vector<TrailEntry> history(qint64 rowId) = 0;
    // The time of the trail row written last, or an empty text for an empty trail.
    virtual QString latestChangeTime() = 0;
    // The clock that stamps the trail when it is not this desktop's (the ward server's), read
    // now; nullopt when the desktop's own clock stamps it.
    virtual std::optional<QDateTime> stampingClock() { return std::nullopt; }
    // The store's clock, read now: the one that stamps signatures (the ward server's), else
    // this desktop's. Deadlines of the record-quality checks are judged by it.
    virtual QDateTime now();
    virtual bool isArchived(qint64 rowId) = 0;
    // The row ids of the records not archived, in no particular order. This default reads the
    // whole list; a store with many archived records reads the open ones alone.
    virtual std::vector<qint64> openRecordIds();
    // Archives or unarchives a record, written into the trail like any change.
    virtual void setArchived(qint64 rowId, bool archived, const TrailStamp &stamp = {}) = 0;

    // The display name of the doctor writing (empty while none is set), and the operator
    // every change is written under.
    virtual QString displayName() const = 0;
    virtual void setDisplayName(const QString &name) = 0;
    virtual QString operatorName() const = 0;

    // Settings kept with the records for every run (the department and hospital of the printed
    // header): a file keeps them for its desktop, a server for its ward. An unknown name reads
    // as empty text.
    virtual QString setting(const QString &name) = 0;
    virtual void setSetting(const QString &name, const QString &value) = 0;

    // The course record (病程记录) of one record. Every change is one transaction with its
    // trail rows, named as course::noteTrailColumn() says; the writer, the signer and the times
    // of signing are the store's operator and the store's clock, never the caller's.

    // The record's notes in time order (their own date-time, then the order they were stored).
    virtual std::vector<course::CourseNote> loadNotes(qint64 recordId) = 0;
    // Stores a note and gives it back as stored. Id 0 inserts it, written by the operator
    // (the caller's writer and signatures are not used); any other id updates its kind,
    // date-time, title and body over the version the caller loaded: a stale version is
    // refused ("该病程记录已被<谁>于<时间>修改并保存，本次修改未保存。"), and the caller keeps its
    // edits. An update of a signed note marks it changed after signing. Refused as
    // course::editRefusal says (another writer, countersigned, archived record), for an
    // unknown kind, an invalid date-time or a record that does not exist.
    virtual course::CourseNote saveNote(const course::CourseNote &note) = 0;
    // Signs the note as the operator with the store's time (course::signRefusal); signing a
    // note changed after signing signs it again. Gives the note back as stored.
    virtual course::CourseNote signNote(qint64 noteId, qint64 version) = 0;
    // Countersigns (审签) a signed note of another doctor as the operator with the store's time
    // (course::countersignRefusal with the titles the store keeps).
    virtual course::CourseNote countersignNote(qint64 noteId, qint64 version) = 0;
    // Deletes an unsigned note of the operator's own (course::deleteRefusal); the trail keeps
    // its text.
    virtual void deleteNote(qint64 noteId, qint64 version) = 0;

    // A text that changes whenever the record's notes or condition levels change, so that a
    // reader may keep what it read of them; empty when the store cannot tell (read them again).
    virtual QString courseMark(qint64 recordId)
    {
        (void)recordId;
        return {};
    }

    // A text that changes whenever anything of the record changes (its values, notes, condition
    // levels or archive mark), so that a reader may keep all it read of the record; empty when the
    // store cannot tell.
    virtual QString recordMark(qint64 recordId)
    {
        (void)recordId;
        return {};
    }
    // A text that changes whenever anything in the store changes (a record added or changed, a note,
    // an archive mark), by this desktop or another, so that a reader may keep the list of open
    // records; empty when the store cannot tell.
    virtual QString changeMark() { return {}; }

    // Every change of the record's condition level, oldest first.
    virtual std::vector<course::ConditionChange> conditionChanges(qint64 recordId) = 0;
    // Sets the condition level (one of course::conditionLevels()), kept with the store's time
    // and the operator. Setting the level already in force does nothing; an archived record is
    // refused.
    virtual void setCondition(qint64 recordId, const QString &level) = 0;

    // Where the last print of the record's course record ended (invalid when none), and
    // keeping a new one (an invalid mark forgets it).
    virtual course::PrintMark printMark(qint64 recordId) = 0;
    virtual void setPrintMark(qint64 recordId, const course::PrintMark &mark) = 0;

    // Records other desktops stored: a socket that turns readable when one is announced
    // (-1 for a store nobody else writes), and the ids announced since the last call, each
    // once; `anyRecord` among them when announcements may have been missed (the connection
    // was made again), so that the whole list is read again. The file of one desktop has
    // neither.
    static constexpr qint64 anyRecord = -1;
    virtual int changeSocket() const { return -1; }
    virtual std::vector<qint64> takeChangedRecords() { return {}; }

    virtual void close() = 0;
};
