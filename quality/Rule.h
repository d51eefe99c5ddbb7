#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// One check of the record-quality rules (病历质控): what it checks, the event its time limit
// counts from, the limit, when it applies, how heavily a miss weighs and the text it rests on.
// The built-in rules are data (quality::builtInRules()); a hospital's rules file changes their
// limits, severities and whether they are checked.
namespace quality {

// How heavily a missed rule weighs on the record's grade, heaviest first.
enum class Severity { Veto, Deduction, Notice };
// "否决", "扣分", "提示".
QString severityText(Severity severity);
// The severity of one of those texts; false for any other text.
bool severityFromText(const QString &text, Severity *severity);

// What a rule looks at. The time rules have a deadline counted from an event; the others
// look at what the documents hold.
enum class Check {
    AdmissionSigned,     // the admission record signed, counted from the admission
    FirstCourseSigned,   // the first course record signed, counted from the admission
    AttendingRound,      // the first round of a senior doctor, counted from the admission
    ProgressNote,        // the next course note, counted from the last one, by condition level
    StageSummary,        // a stage summary, counted from the admission, then from the last one
    Takeover,            // a takeover note, counted from the handover note
    TransferIn,          // a transfer-in note, counted from the transfer-out note
    RescueSigned,        // the rescue note signed, counted from the rescue
    DischargeSigned,     // the discharge or death record signed, counted from the discharge or death
    AdmissionComplete,   // a signed admission record with an empty required item
    FirstCourseComplete, // a signed first course record with an empty section
    DischargeComplete,   // a signed discharge or death record with an empty section
    ProgressCopy,        // a course note (nearly) the same as the note before it
    RoundCopy,           // a round note (nearly) the same as the first course record
};

// Whether a check has a time limit (in minutes) or a similarity threshold (in percent) or
// neither.
enum class LimitUnit { Minutes, Percent, None };
LimitUnit limitUnit(Check check);

struct Rule
{
    QString id; // the name of its section in the rules file ("admission-record")
    Check check = Check::AdmissionSigned;
    QString name;       // what it checks, as the worklist shows it ("入院记录24小时内完成")
    QString countsFrom; // the event its limit counts from, in words ("入院")
    int limit = 0;      // minutes or percent, as limitUnit(check) says; unused without a unit
    // The progress-note interval per condition level, in minutes, in the order of
    // course::conditionLevels(); only for Check::ProgressNote.
    std::vector<int> levelLimits;
    QString appliesWhen; // when it applies, in words
    Severity severity = Severity::Deduction;
    QString source; // the text it rests on
    bool enabled = true;
};

} // namespace quality
