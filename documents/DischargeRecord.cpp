/*
 * Composes the discharge and death records. leavingRecordDraft fills what the record's fields
 * already tell. leavingNoteSections turns the texts into named sections for storage, and
 * leavingSectionLines and leavingRecordLines lay those out as the document, which
 * leavingRecordText joins by CR LF. Helpers read the admission time, count the stay, and summarise
 * the vital signs, the examination findings and the earlier course notes.
 */
#include "documents/DischargeRecord.h"
#include "documents/AdmissionRecord.h"
#include "documents/CourseTitles.h"
#include "store/ColumnTable.h"
#include "store/CourseTypes.h"
#include "text/PhraseFile.h"
#include "text/TextRules.h"

namespace documents {

namespace {

const QString kIndent = QStringLiteral("    ");
// These are counts of spaces: the title line is prefixed with 30 spaces, each signature line with
// 46.
constexpr int kTitleIndent = 30;
constexpr int kSignatureIndent = 46;

// A memo's lines, trimmed, blank ones dropped.
QStringList filledLines(const QString &memo)
{
    QStringList lines;
    for (const QString &line : text::splitLines(memo)) {
        const QString trimmed = text::trim(line);
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

QString vitalSigns(const QHash<QString, QString> &fields)
{
    const struct
    {
        const char *column;
        const char *before;
        const char *after;
    } signs[] = {{"T", "T ", "℃"}, {"P", "P ", "次/分"}, {"R", "R ", "次/分"}, {"BP", "BP ", "mmHg"}};
    QStringList parts;
    for (const auto &sign : signs) {
        // Each sign is read from the field of its column name and wrapped in its prefix and unit.
        // Empty ones are skipped, so with only P and BP filled the result is "P 80次/分，BP
        // 120/80mmHg。".
        const QString value = text::trim(fields.value(QLatin1String(sign.column)));
        if (!value.isEmpty())
            parts << QString::fromUtf8(sign.before) + value + QString::fromUtf8(sign.after);
    }
    // With no sign filled the result is empty, and admissionSituation leaves the line out.
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral("，")) + QStringLiteral("。");
}

// The examination columns written other than as their normal phrase (the admission record's
// default or an item the column's box offers): what was found on examination.
QString positiveFindings(const QHash<QString, QString> &fields)
{
    QString findings;
    for (const ExaminationDefault &d : examinationDefaults(text::trim(fields.value(QStringLiteral("P"))))) {
        const QString value = text::trim(fields.value(QLatin1String(d.column)));
        // A value is a finding only when it is neither the default phrase nor any offered item,
        // all compared trimmed. Findings are concatenated with no separator.
        if (value.isEmpty() || value == text::trim(d.phrase))
            continue;
        bool offered = false;
        for (const QString &item : columns::byName(QLatin1String(d.column)).offered)
            offered = offered || text::trim(item) == value;
        if (!offered)
            findings += value;
    }
    return findings;
}

bool isDateSection(const QString &kind, const QString &name)
{
    // These three sections are printed as one line after their name rather than as an indented
    // block.
    return name == kAdmissionDateSection || name == leavingMomentName(kind) || name == kStayDaysSection;
}

QString spaces(int count)
{
    return QString(count, QLatin1Char(' '));
}

} // namespace

QStringList leavingSectionNames(const QString &kind)
{
    if (kind == course::kDeath)
        return {QStringLiteral("入院情况"), QStringLiteral("入院诊断"), QStringLiteral("诊疗经过"),
                QStringLiteral("死亡原因"), QStringLiteral("死亡诊断")};
    return {QStringLiteral("入院情况"), QStringLiteral("入院诊断"), QStringLiteral("诊疗经过"),
            QStringLiteral("出院诊断"), QStringLiteral("出院情况"), QStringLiteral("出院医嘱")};
}

QString leavingMomentName(const QString &kind)
{
    return kind == course::kDeath ? QStringLiteral("死亡时间") : QStringLiteral("出院日期");
}

QDateTime admissionMoment(const QString &doaText, const QTimeZone &zone)
{
    const QString trimmed = text::trim(doaText);
    // Unlike typedMoment, this also takes a date alone and keeps the seconds; the first format
    // that parses wins.
    for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd", "yyyy-M-d h:mm:ss",
                               "yyyy-M-d h:mm", "yyyy-M-d"}) {
        const QDateTime read = QDateTime::fromString(trimmed, QLatin1String(format));
        if (read.isValid())
            return QDateTime(read.date(), read.time(), zone);
    }
    return {};
}

int stayDays(const QDateTime &admission, const QDateTime &discharge, const QTimeZone &zone)
{
    if (!admission.isValid() || !discharge.isValid())
        return 0;
    // Counts calendar days inclusively: admitted 12-01 23:00 and discharged 12-13 01:00 is 12 days
    // apart, plus 1, so 13.
    const qint64 days = admission.toTimeZone(zone).date().daysTo(discharge.toTimeZone(zone).date());
    // A discharge on a day before the admission's gives 0, which stayDaysText shows as —.
    return days < 0 ? 0 : int(days) + 1;
}

QString stayDaysText(const QDateTime &admission, const QDateTime &discharge, const QTimeZone &zone)
{
    const int days = stayDays(admission, discharge, zone);
    return days > 0 ? QString::number(days) + QStringLiteral("天") : QStringLiteral("—");
}

QString admissionSituation(const QHash<QString, QString> &fields)
{
    QStringList lines;
    const QString complaint = text::joinedMemoText(fields.value(QStringLiteral("complaint")));
    if (!complaint.isEmpty())
        lines << QStringLiteral("主诉：") + complaint;
    const QString signs = vitalSigns(fields);
    if (!signs.isEmpty())
        lines << QStringLiteral("入院查体：") + signs;
    const QString findings = positiveFindings(fields);
    if (!findings.isEmpty())
        lines << QStringLiteral("阳性体征：") + findings;
    const QStringList auxiliary = filledLines(fields.value(QStringLiteral("fuzhu")));
    if (!auxiliary.isEmpty())
        lines << QStringLiteral("辅助检查：") + auxiliary.first() << auxiliary.mid(1);
    // Joined by LF only; leavingSectionLines later splits the text back into lines.
    return lines.join(QLatin1Char('\n'));
}

QString courseNoteDigest(const std::vector<course::CourseNote> &notes)
{
    QStringList lines;
    for (const course::CourseNote &note : inTimeOrder(notes)) {
        // Notes of a kind outside noteKinds, and discharge or death records themselves, are left
        // out.
        if (!course::noteKinds().contains(note.kind) || note.kind == course::kDischarge ||
            note.kind == course::kDeath)
            continue;
        const QString title = text::trim(note.title);
        // A blank or all-space title falls back to the note's kind.
        lines << courseDateTimeText(note.recordedAt) + QStringLiteral("  ") +
                     (title.isEmpty() ? note.kind : title);
    }
    return lines.join(QLatin1Char('\n'));
}

QString withPhrase(const QString &memo, const QString &phraseLine)
{
    const QString line = text::trim(phraseLine);
    // A blank line or a section marker line of the phrase file leaves the memo unchanged.
    if (line.isEmpty() || line.contains(QStringLiteral("<section.")) ||
        line.contains(QStringLiteral("</section>")))
        return memo;
    // Unlike appendPhrase, no break follows the phrase, and the break used is LF.
    if (memo.isEmpty() || memo.endsWith(QLatin1Char('\n')))
        return memo + line;
    return memo + QLatin1Char('\n') + line;
}

LeavingRecordTexts leavingRecordDraft(const QString &kind, const QHash<QString, QString> &fields,
                                      const QDateTime &now)
{
    LeavingRecordTexts texts;
    texts.kind = kind;
    texts.admissionDate = text::trim(fields.value(QStringLiteral("DoA")));
    texts.moment = course::toMinute(now);
    // The stay is counted from the DoA text's moment to now, both read in the machine's zone.
    texts.stayDays = stayDaysText(admissionMoment(texts.admissionDate), texts.moment);
    // The diagnosis lines are rejoined with LF and stored in both the admission section and the
    // discharge or death diagnosis section.
    const QString diagnosis =
        text::splitLines(fields.value(QStringLiteral("diagnosis"))).join(QLatin1Char('\n'));
    texts.sections.insert(QStringLiteral("入院情况"), admissionSituation(fields));
    texts.sections.insert(QStringLiteral("入院诊断"), diagnosis);
    texts.sections.insert(kind == course::kDeath ? QStringLiteral("死亡诊断") : QStringLiteral("出院诊断"),
                          diagnosis);
    return texts;
}

QList<NoteSection> leavingNoteSections(const LeavingRecordTexts &texts)
{
    // The three date lines come first, then every section the kind names, with empty text when the
    // doctor has not written it. An invalid moment gives an empty date line.
    QList<NoteSection> sections{
        {kAdmissionDateSection, text::trim(texts.admissionDate)},
        {leavingMomentName(texts.kind),
         texts.moment.isValid() ? courseDateTimeText(texts.moment) : QString()},
        {kStayDaysSection, texts.stayDays},
    };
    for (const QString &name : leavingSectionNames(texts.kind))
        sections.append({name, texts.sections.value(name)});
    return sections;
}

QStringList leavingSectionLines(const QString &kind, const QList<NoteSection> &sections)
{
    // Output follows this fixed order whatever order the sections come in. Listed names absent
    // from sections are skipped, and the first section of a name is the one used.
    const QStringList names = QStringList{kAdmissionDateSection, leavingMomentName(kind), kStayDaysSection} +
                              leavingSectionNames(kind);
    QStringList lines;
    for (const QString &name : names) {
        auto found = std::find_if(sections.begin(), sections.end(),
                                  [&name](const NoteSection &s) { return s.name == name; });
        if (found == sections.end())
            continue;
        if (isDateSection(kind, name)) {
            // A date section shows only its first line, on the heading's own line.
            lines << name + QStringLiteral("：") + text::firstLine(found->text);
            continue;
        }
        lines << name + QStringLiteral("：");
        QStringList body = text::splitLines(found->text);
        // Only trailing blank lines are dropped. Empty lines inside the text stay, without indent.
        while (!body.isEmpty() && text::trim(body.last()).isEmpty())
            body.removeLast();
        for (const QString &line : body)
            lines << (line.isEmpty() ? line : kIndent + line);
    }
    return lines;
}

QStringList leavingRecordLines(const LeavingRecordTexts &texts)
{
    QStringList lines;
    lines << spaces(kTitleIndent) + texts.kind;
    lines << leavingSectionLines(texts.kind, leavingNoteSections(texts));
    // A blank line precedes the signature line, which is printed even while unsigned and then ends
    // at 医师签名：.
    lines << QString() << spaces(kSignatureIndent) + QStringLiteral("医师签名：") + texts.signer;
    // The signing time is added only when there is a signer and the time is valid.
    if (!texts.signer.isEmpty() && texts.signedAt.isValid())
        lines << spaces(kSignatureIndent) + courseDateTimeText(texts.signedAt);
    return lines;
}

QString leavingRecordText(const LeavingRecordTexts &texts)
{
    return leavingRecordLines(texts).join(QStringLiteral("\r\n"));
}

} // namespace documents
