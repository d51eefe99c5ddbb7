#pragma once
#include "store/PatientStoreInterface.h"
#include "store/StoreColumns.h"
#include "store/server/PgConnection.h"

#include <QElapsedTimer>
#include <QHash>
#include <functional>
#include <memory>

// The ward's records on a PostgreSQL server. Every record carries a version: a post stores
// only over the version this desktop loaded, so a change another doctor stored meanwhile is
// never overwritten; the server's triggers write the trail, the author and the time, and
// announce every stored record to the other desktops.
class ServerStore : public PatientStoreInterface
{
public:
    // Connects with a libpq connection string and checks the ward's tables. Throws Error
    // ("无法连接病区服务器……", a missing schema, another layout version, no rights).
    // A sign-in given overrides the string's role and password (see pg::connect; throws
    // pg::SignInNeeded when the server asks for a password).
    static std::unique_ptr<ServerStore> open(const QString &connectionString, const StoreColumns &columns,
                                             const pg::SignIn &signIn = {});

    ~ServerStore() override;
    ServerStore(const ServerStore &) = delete;
    ServerStore &operator=(const ServerStore &) = delete;

    QString path() const override { return m_description; }
    std::vector<ListRow> loadList() override;
    std::vector<ListRow> loadOpenList() override;
    bool hasArchived() override;
    std::vector<ListRow> loadSearchRows() override;
    QStringList loadRecord(qint64 rowId) override;
    QStringList peekRecord(qint64 rowId) override;
    // Refused when another desktop stored the record after this one loaded it ("该病历已被
    // <姓名> 于 <时间> 修改并保存，本次修改未保存。"), when it is archived, and when the bed
    // would hold a second record not archived.
    // The stamp is not used: the server's trigger writes the trail with its own time and role.
    void updateRecord(qint64 rowId, const QHash<int, QString> &values, const TrailStamp &stamp = {}) override;
    qint64 insertRecord(const QHash<int, QString> &values, const TrailStamp &stamp = {}) override;
    // Among the records not archived.
    std::optional<qint64> findBed(const QString &bed) override;
    int recordCount() override;
    void backupXml(const QString &path) override;
    void backupEncrypted(const QString &path) override;
    void backup(const QString &path) override;
    void close() override;

    std::vector<TrailEntry> history(qint64 rowId) override;
    QString latestChangeTime() override;
    // The server's clock: it stamps the trail, the desktop's does not.
    std::optional<QDateTime> stampingClock() override;
    bool isArchived(qint64 rowId) override;
    std::vector<qint64> openRecordIds() override;
    // The count of the record's trail rows and its version (see ServerQualityMarks.cpp).
    QString recordMark(qint64 recordId) override;
    // Archiving is stamped by the server; unarchiving is for an administrator.
    void setArchived(qint64 rowId, bool archived, const TrailStamp &stamp = {}) override;
    // The display name comes from the ward's doctors table, kept by the administrator.
    QString displayName() const override;
    void setDisplayName(const QString &name) override;
    QString setting(const QString &name) override;
    void setSetting(const QString &name, const QString &value) override;
    // The server role: the trail's operator is the role the server signed in.
    QString operatorName() const override;

    // The course record. The server's rules stamp the writer, the signers and their times and
    // refuse what the course rules refuse; its triggers write the trail and announce each change
    // ("<record id>:c<trail row id>"). A ward set up before it kept notes reads as having none,
    // and a change there is refused with a message that tells how to gain them.
    std::vector<course::CourseNote> loadNotes(qint64 recordId) override;
    course::CourseNote saveNote(const course::CourseNote &note) override;
    course::CourseNote signNote(qint64 noteId, qint64 version) override;
    course::CourseNote countersignNote(qint64 noteId, qint64 version) override;
    void deleteNote(qint64 noteId, qint64 version) override;
    std::vector<course::ConditionChange> conditionChanges(qint64 recordId) override;
    void setCondition(qint64 recordId, const QString &level) override;
    course::PrintMark printMark(qint64 recordId) override;
    void setPrintMark(qint64 recordId, const course::PrintMark &mark) override;

    // The server role this desktop signed in as.
    QString role();
    // Marks a record archived (the server stamps the time and the role).
    void archiveRecord(qint64 rowId);
    // The socket to watch for announcements, and the ids of the records other desktops
    // stored since the last call (each once, in arrival order).
    int socket() const;
    std::vector<qint64> takeChangedRecords() override;
    int changeSocket() const override { return socket(); }
    // The open connection, for tests and the ward tool.
    PGconn *connection();

    // Whether the signed-in role is one of the ward's administrators.
    bool isAdministrator();
    // VACUUM (ANALYZE) of every table of the ward, outside any transaction. Refused for a role
    // that is no administrator; a table the server skipped (only its owner may vacuum it) is
    // an error, never a success.
    void vacuum();

protected:
    // Runs an administrator's long work (a backup, a restore, compaction) with no limit on how
    // long the server may take to answer; the limits are back afterwards.
    void withoutAnswerLimit(const std::function<void()> &work);
    ServerStore(const QString &connectionString, const StoreColumns &columns, const pg::SignIn &signIn);
    void connect();
    const QString &description() const { return m_description; }
    const StoreColumns &columns() const { return m_columns; }

private:
    // Reads list rows: the row id, the archive mark ("t" or "f"), then the values.
    std::vector<ListRow> readList(const QByteArray &sql, const std::vector<QByteArray> &parameters = {});

    QStringList readRecord(qint64 rowId, bool forEditing);
    // Connects again after the connection was lost; announcements may have been missed.
    void reconnect();
    // The announced records (id and version) and ward restores the server bears out and this
    // desktop has not heard of before: anyRecord for a restore.
    std::vector<qint64> believedAnnouncements(const std::vector<std::pair<qint64, qint64>> &announced,
                                              const QByteArray &restore);
    // The record's version when its last change is this role's and it holds exactly these
    // values: a post of this desktop's that arrived though its answer was lost.
    std::optional<qint64> ownStoredVersion(qint64 rowId, const QHash<int, QString> &values);
    // After a lost connection: connects again and takes an update that arrived as stored;
    // false when it did not arrive; throws the lost connection's error while still away.
    bool takeOwnPost(qint64 rowId, const QHash<int, QString> &values, const pg::ServerError &lost);
    // The id of a new record this role stored with exactly these values and this desktop
    // does not know yet: an insert that arrived though its answer was lost.
    std::optional<qint64> ownNewRecord(const QHash<int, QString> &values);
    // Course changes announced as "<record id>:c<trail row id>" that the server bears out (the
    // trail row exists for that record) and this desktop has not heard of before.
    std::vector<qint64> believedCourseChanges(const std::vector<std::pair<qint64, qint64>> &announced);
    template <typename Work> auto courseChange(const char *what, Work work);
    std::vector<int> checkedIndexes(const QHash<int, QString> &values) const;
    [[noreturn]] void refuseUpdate(qint64 rowId, const pg::ServerError *cause,
                                   const QHash<int, QString> &values);
    Error bedExists(const QString &bed) const;

    QString m_connectionString;
    pg::SignIn m_signIn; // in memory only, to connect again after a lost connection
    StoreColumns m_columns;
    int m_bedColumn = -1;
    QString m_description;
    pg::Connection m_connection;
    bool m_closed = false;
    bool m_missedAnnouncements = false;
    // The version of each record as this desktop last loaded or stored it.
    QHash<qint64, qint64> m_versions;
    // The newest version of each record other desktops announced, the last ward restore
    // announced, and the server's time when this connection began to listen.
    QHash<qint64, qint64> m_heard;
    QHash<qint64, qint64> m_heardTrail; // the newest course trail row heard of, per record
    QByteArray m_lastRestore;
    QByteArray m_listeningSince;
    int m_unlimited = 0;        // depth of withoutAnswerLimit
    QElapsedTimer m_quietRetry; // since the last failed reconnection of takeChangedRecords
};
