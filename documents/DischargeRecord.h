#pragma once
#include "documents/NoteSections.h"
#include "store/CourseTypes.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// The discharge record (出院记录) and the death record (死亡记录): the documents a stay ends
// with, composed from the record's field texts and what the doctor writes, and kept as a note
// of the course record with their sections stored by name. Pure functions of plain values.
namespace documents {

// The sections the doctor writes, in the order of the document.
// 出院记录: 入院情况, 入院诊断, 诊疗经过, 出院诊断, 出院情况, 出院医嘱.
// 死亡记录: 入院情况, 入院诊断, 诊疗经过, 死亡原因, 死亡诊断.
QStringList leavingSectionNames(const QString &kind);

// The name the discharge or death moment goes by: 出院日期 or 死亡时间.
QString leavingMomentName(const QString &kind);

// The names of the three date lines the document opens with; the note keeps them as sections
// too, so that it reads whole without the record.
inline const QString kAdmissionDateSection = QStringLiteral("入院日期");
inline const QString kStayDaysSection = QStringLiteral("住院天数");

// The admission date-time of the record (DoA) as written: "yyyy-MM-dd hh:mm:ss", without the
// seconds or without the time; invalid for an empty or unreadable text. Wall-clock time of
// the given zone (the machine's by default).
QDateTime admissionMoment(const QString &doaText, const QTimeZone &zone = QTimeZone::systemTimeZone());

// 住院天数: the calendar days from the admission date to the discharge date, both dates as
// the calendar of the zone shows them, a discharge on the day of admission counting 1.
// 0 when either moment is invalid or the discharge comes before the admission's day.
int stayDays(const QDateTime &admission, const QDateTime &discharge,
             const QTimeZone &zone = QTimeZone::systemTimeZone());

// The length of stay as shown and printed: "13天", or "—" when it cannot be told.
QString stayDaysText(const QDateTime &admission, const QDateTime &discharge,
                     const QTimeZone &zone = QTimeZone::systemTimeZone());

// 入院情况 prefilled from the record's field texts (by column name), in this order:
//   主诉：<complaint>
//   入院查体：T 36.5℃，P 80次/分，R 20次/分，BP 120/80mmHg。(the vital signs filled in)
//   阳性体征：<the examination columns written other than their normal phrase, joined>
//   辅助检查：<fuzhu's first line>, its further lines each a line of its own
// A line whose source is empty is left out; memo lines are trimmed and blank ones dropped.
// Lines end with LF, as the window's fields keep them.
QString admissionSituation(const QHash<QString, QString> &fields);

// The course notes listed for the doctor to summarise in 诊疗经过: one line a note in time order,
// "2026-12-02 09:00  日常病程记录" (its title, or its kind when it has none). The documents' own
// signatures and other discharge or death records are left out.
QString courseNoteDigest(const std::vector<course::CourseNote> &notes);

// A memo with a phrase line put in as its new last line, the line trimmed; the memo as it is
// for a blank line or a section's marker line of the phrase file.
QString withPhrase(const QString &memo, const QString &phraseLine);

// Everything the document is composed of.
struct LeavingRecordTexts
{
    QString kind;                     // course::kDischarge or course::kDeath
    QString admissionDate;            // the record's DoA text as written; empty when unknown
    QDateTime moment;                 // the discharge or death moment, to the minute
    QString stayDays;                 // as stayDaysText gives it
    QHash<QString, QString> sections; // the doctor's sections by name
    QString signer;                   // empty while unsigned
    QDateTime signedAt;
};

// The document as far as the record knows it, before the doctor writes: the admission date,
// the moment (now, to the minute), the length of stay, 入院情况 (admissionSituation), 入院诊断
// and 出院诊断 or 死亡诊断 (the admission diagnosis, its lines ending with LF).
LeavingRecordTexts leavingRecordDraft(const QString &kind, const QHash<QString, QString> &fields,
                                      const QDateTime &now);

// The sections kept in the note's body: the three date lines, then the doctor's sections.
QList<NoteSection> leavingNoteSections(const LeavingRecordTexts &texts);

// The lines of the sections as the document and the course print show them: each date line
// "入院日期：…", each text section its heading "入院情况：" and its lines indented (trailing blank
// lines dropped, an empty section its heading alone). Sections of other names are left out.
QStringList leavingSectionLines(const QString &kind, const QList<NoteSection> &sections);

// The whole document: the title centred, the sections, then the signature line
// "医师签名：<signer>" and, once signed, the signing time.
QStringList leavingRecordLines(const LeavingRecordTexts &texts);

// The document window's text: the lines joined by CR LF.
QString leavingRecordText(const LeavingRecordTexts &texts);

} // namespace documents
