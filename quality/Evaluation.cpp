/*
 * Turns one record's facts and the rules into deficits, in two halves that do not depend on each
 * other. The deadline half works on UTC facts and yields PendingDeficits without a moment.
 * deficitsAt then sets the state of those still waiting at a given moment, so the costly pass can
 * be kept while the cheap one is rerun as the clock moves. The content half looks only at what the
 * documents hold: empty required items and copied notes. Each rule's check appends through a
 * Deadlines helper to one shared vector, stamping the rule's id, name and severity.
 */
#include "quality/Evaluation.h"

#include "quality/Completeness.h"
#include "quality/Deadline.h"
#include "quality/ProgressInterval.h"
#include "quality/Similarity.h"
#include "store/ColumnTable.h"
#include "text/Clock.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quality {

namespace {

using course::CourseNote;

// The checks compare UTC times, but the times written into deficit texts are shown in local time.
QString at(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Adds the deficits of one deadline: none when met in time, one overdue when met late, one
// waiting when not met yet, whose state the moment sets (deficitsAt).
class Deadlines
{
public:
    // Keeps references, so the rule and the output vector must outlive it; callers make one on the
    // stack for each rule of their loop.
    Deadlines(const Rule &rule, std::vector<PendingDeficit> &out) : m_rule(rule), m_out(out) {}

    void check(const QDateTime &due, int limitMinutes, const std::optional<QDateTime> &completed,
               const QString &missing, const QString &tab)
    {
        if (completed && metInTime(*completed, due))
            return;
        // Overdue is final for a late signature. For a waiting deficit (the default kind) it only
        // holds a place until deficitsAt sets the state at the moment.
        Deficit deficit{m_rule.id, m_rule.name, m_rule.severity, missing, due, DeficitState::Overdue, tab};
        if (completed) {
            // A late signature stays Overdue, and its signing time is appended to the text.
            deficit.missing += QStringLiteral("（%1 才签名）").arg(at(*completed));
            deficit.kind = DeficitKind::Late;
        }
        m_out.push_back({std::move(deficit), limitMinutes});
    }

    void fault(const QDateTime &when, const QString &missing, const QString &tab, DeficitState state,
               DeficitKind kind = DeficitKind::Fault)
    {
        // Callers pass Late or Fault, never Waiting, so deficitsAt keeps the state given here and
        // never reads the zero limit.
        m_out.push_back({{m_rule.id, m_rule.name, m_rule.severity, missing, when, state, tab, kind}, 0});
    }

private:
    const Rule &m_rule;
    std::vector<PendingDeficit> &m_out;
};

// The earliest signing time among the signed notes of a kind.
std::optional<QDateTime> firstSigned(const std::vector<CourseNote> &notes, const QString &kind)
{
    std::optional<QDateTime> first;
    // A note is skipped when its signing time is invalid, so it cannot count as completion.
    for (const CourseNote &note : notes)
        if (note.kind == kind && note.isSigned() && note.signedAt.isValid() &&
            (!first || note.signedAt < *first))
            first = note.signedAt;
    return first;
}

// Returns a pointer into notes, which stays valid only while that vector is unchanged; nullptr
// when no note of the kind is signed.
const CourseNote *firstSignedNote(const std::vector<CourseNote> &notes, const QString &kind)
{
    const CourseNote *first = nullptr;
    for (const CourseNote &note : notes)
        if (note.kind == kind && note.isSigned() && (!first || note.signedAt < first->signedAt))
            first = &note;
    return first;
}

const QStringList &allNoteKinds()
{
    // The kind list is built once and kept, because the progress and copy checks ask for it on
    // every evaluation.
    static const QStringList kinds = course::noteKinds();
    return kinds;
}

// Notes without a valid recorded time are dropped. stable_sort keeps notes with equal recorded
// times in their stored order.
std::vector<const CourseNote *> ofKind(const std::vector<CourseNote> &notes, const QStringList &kinds,
                                       bool signedOnly)
{
    std::vector<const CourseNote *> found;
    for (const CourseNote &note : notes)
        if (kinds.contains(note.kind) && note.recordedAt.isValid() && (!signedOnly || note.isSigned()))
            found.push_back(&note);
    std::stable_sort(found.begin(), found.end(),
                     [](const CourseNote *a, const CourseNote *b) { return a->recordedAt < b->recordedAt; });
    return found;
}

// When the stay ended: the earliest discharge or death record's own time; invalid while it goes on.
QDateTime stayEnd(const std::vector<CourseNote> &notes)
{
    const auto ends = ofKind(notes, {course::kDischarge, course::kDeath}, false);
    // ofKind sorts by recorded time, so the front is the earliest discharge or death record.
    return ends.empty() ? QDateTime() : ends.front()->recordedAt;
}

// Uses the largest whole unit: 1440 gives "1天", 360 gives "6小时", 90 gives "90分钟".
QString daysText(int minutes)
{
    if (minutes % (24 * 60) == 0)
        return QStringLiteral("%1天").arg(minutes / (24 * 60));
    if (minutes % 60 == 0)
        return QStringLiteral("%1小时").arg(minutes / 60);
    return QStringLiteral("%1分钟").arg(minutes);
}

// A chain of notes each due within an interval of the one before: the progress notes by the
// condition level, the stage summaries every month. Gaps missed in the past are overdue; the
// next note is due unless the stay ended before its deadline.
template <typename NextDeadline>
void checkChain(Deadlines &deadlines, const QDateTime &start, const std::vector<const CourseNote *> &chain,
                const QDateTime &end, const QString &what, NextDeadline next)
{
    // Each gap is measured from the recorded time of the previous note in the chain, starting at
    // start.
    QDateTime last = start;
    for (const CourseNote *note : chain) {
        // A note recorded before the current point, such as a note from before the first course
        // record, does not restart the chain.
        if (note->recordedAt < last)
            continue;
        // The chain is sorted by recorded time, so every note after the first one past the stay's
        // end is also past it.
        if (end.isValid() && note->recordedAt > end)
            break;
        const IntervalDeadline deadline = next(last);
        // A note meets the deadline by its signing time, while the deadline counts from the
        // previous note's recorded time. A late note yields a past gap as Late and Overdue, and
        // the chain still goes on from it. Example: with a 30-day limit, last note 03-01 08:00 and
        // next signed 04-02, the deadline 03-31 08:00 is missed and the text reads "间隔超过30天".
        if (!metInTime(note->signedAt, deadline.due))
            deadlines.fault(deadline.due,
                            QStringLiteral("%1间隔超过%2：%3 至 %4 之间缺%1")
                                .arg(what, daysText(deadline.limitMinutes), at(last), at(note->signedAt)),
                            courseTab, DeficitState::Overdue, DeficitKind::Late);
        last = note->recordedAt;
    }
    // After the last note, an ended stay is checked once more: if the end came after the deadline,
    // a final gap up to discharge is reported. A stay still going on gets a waiting deficit for
    // the next note instead.
    const IntervalDeadline deadline = next(last);
    if (end.isValid()) {
        if (!metInTime(end, deadline.due))
            deadlines.fault(deadline.due,
                            QStringLiteral("%1间隔超过%2：%3 之后至出院缺%1")
                                .arg(what, daysText(deadline.limitMinutes), at(last)),
                            courseTab, DeficitState::Overdue, DeficitKind::Late);
        return;
    }
    // No completion is passed, so check always adds this as a Waiting deficit, even when its
    // deadline has passed; deficitsAt then marks that one Overdue.
    deadlines.check(deadline.due, deadline.limitMinutes, std::nullopt,
                    QStringLiteral("下一次%1（上次 %2）").arg(what, at(last)), courseTab);
}

// Each event note needs an answering note within the limit: the first answering note signed at
// or after the event and not taken by an earlier event.
void checkAnswers(Deadlines &deadlines, const Rule &rule, const std::vector<CourseNote> &notes,
                  const QString &eventKind, const QString &answerKind)
{
    // Answers are signed notes sorted by recorded time, and nextAnswer only moves forward. Each
    // answer therefore serves at most one event, and it serves the earliest event it can.
    const auto answers = ofKind(notes, {answerKind}, true);
    size_t nextAnswer = 0;
    for (const CourseNote *event : ofKind(notes, {eventKind}, false)) {
        // An answer recorded before this event is passed over for good, because every later event
        // is recorded later still.
        while (nextAnswer < answers.size() && answers[nextAnswer]->recordedAt < event->recordedAt)
            ++nextAnswer;
        std::optional<QDateTime> completed;
        if (nextAnswer < answers.size())
            completed = answers[nextAnswer++]->signedAt;
        deadlines.check(event->recordedAt.addSecs(qint64(rule.limit) * 60), rule.limit, completed,
                        QStringLiteral("%1（%2 %3之后）").arg(answerKind, at(event->recordedAt), eventKind),
                        courseTab);
    }
}

// Each note of the kinds must itself be signed within the limit of its own time.
void checkSelfSigned(Deadlines &deadlines, const Rule &rule, const std::vector<CourseNote> &notes,
                     const QStringList &kinds)
{
    // Unsigned notes are included, so that each one waits for its own signature.
    for (const CourseNote *note : ofKind(notes, kinds, false)) {
        std::optional<QDateTime> completed;
        if (note->isSigned() && note->signedAt.isValid())
            completed = note->signedAt;
        deadlines.check(note->recordedAt.addSecs(qint64(rule.limit) * 60), rule.limit, completed,
                        QStringLiteral("%1（%2）签名").arg(note->kind, at(note->recordedAt)), courseTab);
    }
}

// Any tab other than these three points to the admission tab.
QString tabOfColumn(int index)
{
    const QString tab = QString::fromUtf8(columns::all()[size_t(index)].tab);
    if (tab == u"体格检查")
        return examinationTab;
    if (tab == u"辅检诊断")
        return diagnosisTab;
    if (tab == u"首次病程")
        return firstCourseTab;
    return admissionTab;
}

void checkColumns(Deadlines &deadlines, const RecordFacts &facts, const QString &signatureKind,
                  const QList<int> &required, const QString &document)
{
    // Nothing is reported until the document has been signed. The deficit is then dated at its
    // earliest signature and is Overdue at once.
    const CourseNote *signature = firstSignedNote(facts.notes, signatureKind);
    if (!signature)
        return;
    QList<int> empty;
    // Uses the same emptiness test as emptyColumnTitles, which then gives only the titles of these
    // columns.
    for (int index : required)
        if (index >= facts.values.size() || facts.values[index].trimmed().isEmpty())
            empty << index;
    if (empty.isEmpty())
        return;
    deadlines.fault(signature->signedAt,
                    QStringLiteral("%1已签名，缺项：%2")
                        .arg(document, emptyColumnTitles(facts.values, empty).join(u'、')),
                    tabOfColumn(empty.front()), DeficitState::Overdue);
}

// The three sections are joined without a separator into one text, which each rounds note is
// compared against.
QString firstCourseText(const QStringList &values)
{
    QString text;
    for (int index : firstCourseRequiredColumns())
        if (index < values.size())
            text += values[index];
    return text;
}

void checkCopies(Deadlines &deadlines, const Rule &rule, const RecordFacts &facts)
{
    // For the copy checks the rule's limit is a percentage: a limit of 80 gives a threshold of
    // 0.8.
    const double threshold = rule.limit / 100.0;
    const auto notes = ofKind(facts.notes, allNoteKinds(), false);
    // The first course text is built only for RoundCopy; for ProgressCopy it stays empty.
    const QString firstCourse = rule.check == Check::RoundCopy ? firstCourseText(facts.values) : QString();
    // Each text's character pairs are made once, although most notes are compared twice (with the
    // note before and the note after).
    std::vector<std::optional<std::vector<quint32>>> notePairs(notes.size());
    const auto pairsOf = [&](size_t i) -> const std::vector<quint32> & {
        if (!notePairs[i])
            notePairs[i] = characterPairs(notes[i]->body);
        return *notePairs[i];
    };
    std::optional<std::vector<quint32>> firstCoursePairs;
    for (size_t i = 0; i < notes.size(); ++i) {
        const CourseNote *note = notes[i];
        if (note->body.trimmed().isEmpty())
            continue;
        double same = 0;
        const CourseNote *earlierNote = nullptr; // the note copied from; none for the first course record
        // A daily note is compared with the note just before it in the sorted list, whatever that
        // note's kind; an empty earlier note is skipped.
        if (rule.check == Check::ProgressCopy && note->kind == course::kDaily && i > 0) {
            earlierNote = notes[i - 1];
            if (earlierNote->body.trimmed().isEmpty())
                continue;
            same = similarity(pairsOf(i), pairsOf(i - 1));
        } else if (rule.check == Check::RoundCopy && note->kind == course::kRounds &&
                   !firstCourse.trimmed().isEmpty()) {
            if (!firstCoursePairs)
                firstCoursePairs = characterPairs(firstCourse);
            same = similarity(pairsOf(i), *firstCoursePairs);
        } else {
            continue;
        }
        // A similarity equal to the threshold already counts as a copy.
        if (same < threshold)
            continue;
        const QString earlierName =
            earlierNote ? QStringLiteral("%1 的%2").arg(at(earlierNote->recordedAt), earlierNote->kind)
                        : QStringLiteral("首次病程记录");
        // A copy is dated at the copying note's recorded time and given the state Due, not
        // Overdue.
        deadlines.fault(note->recordedAt,
                        QStringLiteral("%1（%2）与%3相同 %4%")
                            .arg(note->kind, at(note->recordedAt), earlierName)
                            .arg(int(std::floor(same * 100.0))),
                        courseTab, DeficitState::Due);
    }
}

void checkDischargeSections(Deadlines &deadlines, const RecordFacts &facts)
{
    // Only signed discharge and death notes are checked; a death note is checked against the death
    // record's sections.
    for (const CourseNote *note : ofKind(facts.notes, {course::kDischarge, course::kDeath}, true)) {
        const QStringList empty =
            emptySections(note->body, note->kind == course::kDeath ? deathSections() : dischargeSections());
        if (!empty.isEmpty())
            deadlines.fault(note->signedAt,
                            QStringLiteral("%1已签名，缺项：%2").arg(note->kind, empty.join(u'、')),
                            courseTab, DeficitState::Overdue);
    }
}

// Whether every time of the facts is in UTC (or invalid) already.
bool inUtcAlready(const RecordFacts &facts)
{
    const auto utc = [](const QDateTime &moment) {
        return !moment.isValid() || moment.timeSpec() == Qt::UTC;
    };
    for (const CourseNote &note : facts.notes)
        if (!utc(note.recordedAt) || !utc(note.signedAt))
            return false;
    for (const course::ConditionChange &change : facts.changes)
        if (!utc(change.at))
            return false;
    return true;
}

} // namespace

QDateTime admissionTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Forms are tried in order and the first valid parse wins: full date-times first, then ISO
    // text, then a date alone at the start of its day.
    for (const char *form : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-M-d h:mm:ss", "yyyy-M-d h:mm",
                             "yyyy-MM-ddThh:mm:ss", "yyyy/M/d h:mm:ss", "yyyy/M/d h:mm"}) {
        const QDateTime moment = QDateTime::fromString(trimmed, QString::fromLatin1(form));
        if (moment.isValid())
            return moment;
    }
    const QDateTime iso = text::fromIsoDateTimeText(trimmed);
    if (iso.isValid())
        return iso;
    for (const char *form : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate date = QDate::fromString(trimmed, QString::fromLatin1(form));
        if (date.isValid())
            return date.startOfDay();
    }
    // An invalid result makes deadlineDeficits skip every check that counts from admission.
    return {};
}

// The facts are taken by value, so the caller's copy keeps its own time specs.
RecordFacts inUtc(RecordFacts facts)
{
    for (course::CourseNote &note : facts.notes) {
        note.recordedAt = note.recordedAt.toUTC();
        note.signedAt = note.signedAt.toUTC();
    }
    for (course::ConditionChange &change : facts.changes)
        change.at = change.at.toUTC();
    return facts;
}

std::vector<Deficit> evaluateDeadlines(const RecordFacts &facts, const std::vector<Rule> &rules,
                                       const QDateTime &now)
{
    return deficitsAt(deadlineDeficits(facts, rules), now);
}

std::vector<Deficit> deficitsAt(const std::vector<PendingDeficit> &pending, const QDateTime &localNow)
{
    // The moment is converted to UTC, because the pending deadlines are in UTC.
    const QDateTime now = localNow.toUTC();
    std::vector<Deficit> out;
    out.reserve(pending.size());
    for (const PendingDeficit &one : pending) {
        out.push_back(one.deficit);
        // Only waiting deficits get a state here; Late and Fault deficits keep the state they were
        // made with.
        if (one.deficit.kind == DeficitKind::Waiting)
            out.back().state = deadlineState(one.deficit.due, one.limitMinutes, now);
    }
    return out;
}

std::vector<PendingDeficit> deadlineDeficits(const RecordFacts &given, const std::vector<Rule> &rules)
{
    // Facts kept in UTC (the reader's) are judged as they are; others through a converted copy.
    std::optional<RecordFacts> converted;
    // A converted copy is made only when some time is not yet in UTC.
    if (!inUtcAlready(given))
        converted = inUtc(given);
    const RecordFacts &facts = converted ? *converted : given;
    // The column index is looked up once and kept for later calls.
    static const int doaColumn = columns::indexOf(QStringLiteral("DoA"));
    const QDateTime admitted =
        doaColumn < facts.values.size() ? admissionTime(facts.values[doaColumn]).toUTC() : QDateTime();
    const QDateTime end = stayEnd(facts.notes);
    std::vector<PendingDeficit> out;
    for (const Rule &rule : rules) {
        if (!rule.enabled)
            continue;
        Deadlines deadlines(rule, out);
        // The limit is widened to 64 bits before it is multiplied by 60, so large limits do not
        // overflow.
        const qint64 limitSeconds = qint64(rule.limit) * 60;
        switch (rule.check) {
        case Check::AdmissionSigned:
            if (admitted.isValid())
                deadlines.check(admitted.addSecs(limitSeconds), rule.limit,
                                firstSigned(facts.notes, course::kAdmissionSignature),
                                QStringLiteral("入院记录签名"), admissionTab);
            break;
        case Check::FirstCourseSigned:
            if (admitted.isValid())
                deadlines.check(admitted.addSecs(limitSeconds), rule.limit,
                                firstSigned(facts.notes, course::kFirstCourseSignature),
                                QStringLiteral("首次病程记录签名"), firstCourseTab);
            break;
        case Check::AttendingRound: {
            // A stay that ended before the round was due needs none.
            const std::optional<QDateTime> round = firstSigned(facts.notes, course::kRounds);
            const QDateTime due = admitted.addSecs(limitSeconds);
            // A signed round is always judged. Without one, a deficit is added only while the stay
            // goes on or if it ended after the deadline.
            if (admitted.isValid() && (round || !end.isValid() || end > due))
                deadlines.check(due, rule.limit, round, QStringLiteral("主治医师首次查房记录"), courseTab);
            break;
        }
        case Check::ProgressNote:
            if (admitted.isValid()) {
                // The course record starts with the first course record, or the admission.
                const CourseNote *first = firstSignedNote(facts.notes, course::kFirstCourseSignature);
                // The first course record's time is used only when it is valid and later than
                // admission; otherwise the chain starts at admission.
                const QDateTime start = first && first->recordedAt.isValid() && first->recordedAt > admitted
                                            ? first->recordedAt
                                            : admitted;
                // Every signed note of any kind continues the progress chain.
                checkChain(deadlines, start, ofKind(facts.notes, allNoteKinds(), true), end,
                           QStringLiteral("病程记录"), [&](const QDateTime &last) {
                               // Each deadline follows the condition level in force and the rule's
                               // limit for each level.
                               return nextProgressNote(last, facts.changes, rule.levelLimits);
                           });
            }
            break;
        case Check::StageSummary:
            if (admitted.isValid())
                checkChain(deadlines, admitted, ofKind(facts.notes, {course::kStageSummary}, true), end,
                           QStringLiteral("阶段小结"), [&](const QDateTime &last) {
                               // Stage summaries use a fixed interval of the rule's limit from the
                               // previous one.
                               return IntervalDeadline{last.addSecs(limitSeconds), rule.limit};
                           });
            break;
        case Check::Takeover:
            checkAnswers(deadlines, rule, facts.notes, course::kHandover, course::kTakeover);
            break;
        case Check::TransferIn:
            checkAnswers(deadlines, rule, facts.notes, course::kTransferOut, course::kTransferIn);
            break;
        case Check::RescueSigned:
            checkSelfSigned(deadlines, rule, facts.notes, {course::kRescue});
            break;
        case Check::DischargeSigned:
            checkSelfSigned(deadlines, rule, facts.notes, {course::kDischarge, course::kDeath});
            break;
        // The checks that are not deadlines are run by evaluateContent.
        default:
            break; // not a deadline
        }
    }
    return out;
}

std::vector<Deficit> evaluateContent(const RecordFacts &facts, const std::vector<Rule> &rules)
{
    // Content deficits need no UTC conversion. Their limitMinutes is dropped, since their states
    // are fixed when they are made.
    std::vector<PendingDeficit> found;
    for (const Rule &rule : rules) {
        if (!rule.enabled)
            continue;
        Deadlines deadlines(rule, found);
        switch (rule.check) {
        case Check::AdmissionComplete:
            checkColumns(deadlines, facts, course::kAdmissionSignature, admissionRequiredColumns(),
                         QStringLiteral("入院记录"));
            break;
        case Check::FirstCourseComplete:
            checkColumns(deadlines, facts, course::kFirstCourseSignature, firstCourseRequiredColumns(),
                         QStringLiteral("首次病程记录"));
            break;
        case Check::DischargeComplete:
            checkDischargeSections(deadlines, facts);
            break;
        case Check::ProgressCopy:
        case Check::RoundCopy:
            checkCopies(deadlines, rule, facts);
            break;
        default:
            break; // a deadline
        }
    }
    std::vector<Deficit> out;
    out.reserve(found.size());
    for (PendingDeficit &one : found)
        out.push_back(std::move(one.deficit));
    return out;
}

std::vector<Deficit> evaluate(const RecordFacts &facts, const std::vector<Rule> &rules, const QDateTime &now)
{
    // Deadline deficits come first, in rule order, followed by content deficits.
    std::vector<Deficit> out = evaluateDeadlines(facts, rules, now);
    for (Deficit &deficit : evaluateContent(facts, rules))
        out.push_back(std::move(deficit));
    return out;
}

DeficitState worstState(const std::vector<Deficit> &deficits)
{
    // Relies on the enum being declared from least to most urgent, so std::max gives the most
    // urgent state.
    DeficitState worst = DeficitState::InTime;
    for (const Deficit &deficit : deficits)
        worst = std::max(worst, deficit.state);
    return worst;
}

} // namespace quality
