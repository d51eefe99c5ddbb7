/*
 * Builds the text that heads and labels course notes. It covers date-times to the minute, round
 * title lines and their parsing back into name and title, and whether a round is the first of its
 * title. It also gives headings, signature lines, list states and a stable time order. The
 * functions keep no state.
 */
#include "documents/CourseTitles.h"

#include <algorithm>
#include <limits>

namespace documents {

QString courseDateTimeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString roundTitle(const QString &doctor, const QString &doctorTitle, bool firstOfThatTitle)
{
    // A blank or all-space title becomes 上级医师, so roundTitle("", "", true) gives 上级医师首次查房记录.
    const QString title =
        doctorTitle.trimmed().isEmpty() ? QStringLiteral("上级医师") : doctorTitle.trimmed();
    return doctor.trimmed() + title +
           (firstOfThatTitle ? QStringLiteral("首次查房记录") : QStringLiteral("查房记录"));
}

RoundDoctor roundDoctor(const QString &roundTitleLine)
{
    // 副主任医师 before 主任医师, which it contains.
    for (const QString &title : {QStringLiteral("副主任医师"), QStringLiteral("主任医师"), QStringLiteral("主治医师"),
                                 QStringLiteral("住院医师")}) {
        const qsizetype at = roundTitleLine.indexOf(title);
        // indexOf finds the title anywhere in the line, so whatever follows the title is ignored.
        if (at >= 0)
            return {roundTitleLine.left(at).trimmed(), title};
    }
    // With no known title, the tails are chopped in list order, each at most once: 张三上级医师查房记录
    // loses 查房记录, then 上级医师, leaving 张三.
    QString name = roundTitleLine;
    for (const QString &tail : {QStringLiteral("首次查房记录"), QStringLiteral("查房记录"), QStringLiteral("上级医师")})
        if (name.endsWith(tail))
            name.chop(tail.size());
    return {name.trimmed(), QString()};
}

bool firstRoundOfTitle(const std::vector<course::CourseNote> &notes, const QString &doctorTitle,
                       const QDateTime &at, qint64 exceptId)
{
    // A round note names its title in its title line; the doctor's name stands before it.
    const QString marker = doctorTitle.trimmed() + QStringLiteral("首次查房记录");
    // Both spellings are checked, because T首次查房记录 does not contain T查房记录. With a blank title,
    // plain is just 查房记录, so any earlier round counts.
    const QString plain = doctorTitle.trimmed() + QStringLiteral("查房记录");
    return std::none_of(notes.begin(), notes.end(), [&](const course::CourseNote &note) {
        // Only strictly earlier round notes count, so one at the same moment does not. The note
        // with exceptId is skipped, and with the default 0 so are notes whose id is 0.
        return note.id != exceptId && note.kind == course::kRounds && note.recordedAt < at &&
               (note.title.contains(marker) || note.title.contains(plain));
    });
}

QString defaultTitle(const QString &kind)
{
    return kind == course::kDaily ? QString() : kind;
}

QString noteHeading(const course::CourseNote &note)
{
    const QString when = courseDateTimeText(note.recordedAt);
    return note.title.isEmpty() ? when : when + QStringLiteral("  ") + note.title;
}

QStringList signatureLines(const course::CourseNote &note)
{
    QStringList lines;
    if (note.isSigned())
        lines << QStringLiteral("医师签名：%1　%2").arg(note.signedBy, courseDateTimeText(note.signedAt));
    if (note.isCountersigned())
        lines << QStringLiteral("审签：%1　%2")
                     .arg(note.countersignedBy, courseDateTimeText(note.countersignedAt));
    return lines;
}

QString noteState(const course::CourseNote &note)
{
    // A countersignature outranks a change after signing, which outranks plain signed or unsigned.
    if (note.isCountersigned())
        return QStringLiteral("已审签");
    if (note.changedAfterSigning)
        return QStringLiteral("签名后修改");
    return note.isSigned() ? QStringLiteral("已签名") : QStringLiteral("未签名");
}

std::vector<course::CourseNote> inTimeOrder(std::vector<course::CourseNote> notes)
{
    // stable_sort keeps the input order of notes equal in both time and id, such as two notes with
    // id 0 at the same moment.
    std::stable_sort(
        notes.begin(), notes.end(), [](const course::CourseNote &a, const course::CourseNote &b) {
            if (a.recordedAt != b.recordedAt)
                return a.recordedAt < b.recordedAt;
            // A note not stored yet was written last.
            const auto order = [](qint64 id) { return id == 0 ? std::numeric_limits<qint64>::max() : id; };
            // Id 0 maps to the largest qint64, so it sorts after stored notes of the same time.
            return order(a.id) < order(b.id);
        });
    return notes;
}

} // namespace documents
