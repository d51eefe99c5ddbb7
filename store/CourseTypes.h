#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// The course record (病程记录): the dated, signed notes a stay is written in after the first
// day, kept per record beside the 79 columns, in both stores.
namespace course {

// The kinds of note, by the names they are stored, shown and printed under.
QStringList noteKinds();
inline const QString kDaily = QStringLiteral("日常病程记录");
inline const QString kRounds = QStringLiteral("上级医师查房记录");
inline const QString kHandover = QStringLiteral("交班记录");
inline const QString kTakeover = QStringLiteral("接班记录");
inline const QString kTransferOut = QStringLiteral("转出记录");
inline const QString kTransferIn = QStringLiteral("转入记录");
inline const QString kStageSummary = QStringLiteral("阶段小结");
inline const QString kRescue = QStringLiteral("抢救记录");
inline const QString kConsultation = QStringLiteral("会诊记录");
inline const QString kDiscussion = QStringLiteral("疑难病例讨论记录");
inline const QString kDischarge = QStringLiteral("出院记录");
inline const QString kDeath = QStringLiteral("死亡记录");

// The signing of the two documents of the first day, which live in the record's own columns,
// is kept as a note of these kinds: its body is the document's text when it was signed, its
// signing time the moment the document counts as complete. They are not listed among the
// notes nor printed with them.
inline const QString kAdmissionSignature = QStringLiteral("入院记录");
inline const QString kFirstCourseSignature = QStringLiteral("首次病程记录");
QStringList documentSignatureKinds();
// Every kind a store accepts: the notes' kinds and the documents' signatures.
QStringList storedKinds();

// Doctors' titles, lowest first: a countersigner must hold a higher one than the writer.
QStringList doctorTitles();
// The rank of a title in doctorTitles(); -1 for an empty or unknown title.
int titleRank(const QString &title);

// The patient's condition levels (病情), each with its longest gap between progress notes.
QStringList conditionLevels();

struct CourseNote
{
    qint64 id = 0;       // 0 until stored
    qint64 recordId = 0; // the admission it belongs to
    QString kind;
    QDateTime recordedAt; // the note's own date-time, to the minute; the doctor may set it
    QString title;        // the title line under the date-time; empty for a daily note
    QString body;
    QString writer; // the operator who wrote it
    QString signedBy;
    QDateTime signedAt; // the store's clock when signed
    QString countersignedBy;
    QDateTime countersignedAt;
    bool changedAfterSigning = false; // shows as "签名后修改"
    qint64 version = 0;               // a stale save is refused

    bool isSigned() const { return !signedBy.isEmpty(); }
    bool isCountersigned() const { return !countersignedBy.isEmpty(); }
    bool operator==(const CourseNote &) const = default;
};

// One change of the condition level, kept with its time and operator because the interval
// between progress notes follows the level in force.
struct ConditionChange
{
    qint64 recordId = 0;
    QString level;
    QDateTime at;
    QString operatorName;
    bool operator==(const ConditionChange &) const = default;
};

// Where a print of the course record ended: after which note, on which sheet (counting from
// 0) and how far down that sheet's body, in millimetres. 续打 starts there. Kept per record.
struct PrintMark
{
    qint64 noteId = 0;
    int page = 0;
    double yMm = 0.0;
    bool valid = false;
    bool operator==(const PrintMark &) const = default;
};

// The names the modification trail keeps course changes under, in its ColumnName: a note's
// field as "病程记录#<note id>.<Field>" (Kind, RecordedAt, Title, Body, SignedBy, SignedAt,
// CountersignedBy, CountersignedAt, Deleted), a change of the condition level as "病情", a
// new print mark as "病程记录.续打位置".
QString noteTrailColumn(qint64 noteId, const QString &field);
QString conditionTrailColumn();
QString printMarkTrailColumn();
// The text the trail keeps a print mark as: "<note id>/<page>/<height in mm>", empty when none.
QString printMarkText(const PrintMark &mark);

// Note times as the stores keep them: ISO 8601 to the second with the offset from UTC. The
// note's own date-time is kept to the minute (seconds dropped).
QDateTime toMinute(const QDateTime &moment);

} // namespace course
