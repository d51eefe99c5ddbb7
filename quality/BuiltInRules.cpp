/*
 * Lists the built-in record-quality rules. Each rule has an id, the check it runs, a limit, what
 * it counts from, when it applies, a severity, and the article of the basic rules it rests on.
 * findRule picks one rule out of such a list by its id.
 */
#include "quality/BuiltInRules.h"

namespace quality {

namespace {

// Limits are counted in minutes: an hour is 60, and a day is 24 * 60 = 1440.
constexpr int hour = 60;
constexpr int day = 24 * hour;

const QString basicRules = QStringLiteral("病历书写基本规范（2010）");

// The id is read as Latin-1 and the other texts as UTF-8; the source is the rules' title followed
// by the article text.
Rule rule(const char *id, Check check, const char *name, const char *countsFrom, int limit,
          const char *appliesWhen, Severity severity, const char *article)
{
    Rule made;
    made.id = QString::fromLatin1(id);
    made.check = check;
    made.name = QString::fromUtf8(name);
    made.countsFrom = QString::fromUtf8(countsFrom);
    made.limit = limit;
    made.appliesWhen = QString::fromUtf8(appliesWhen);
    made.severity = severity;
    made.source = basicRules + QString::fromUtf8(article);
    return made;
}

} // namespace

std::vector<Rule> builtInRules()
{
    // The timed rules carry their limit in minutes; for example, the admission record's 24 * hour
    // is 1440. The three completeness rules have an empty starting point and a limit of 0. The two
    // copy rules have an empty starting point, and their 90 is not built from hour or day.
    std::vector<Rule> rules = {
        rule("admission-record", Check::AdmissionSigned, "入院记录24小时内完成", "入院", 24 * hour,
             "有入院日期", Severity::Veto, "第十八条：入院记录应当于患者入院后24小时内完成。"),
        rule("first-course-record", Check::FirstCourseSigned, "首次病程记录8小时内完成", "入院", 8 * hour,
             "有入院日期", Severity::Deduction, "第二十二条（一）：首次病程记录应当在患者入院8小时内完成。"),
        rule("attending-round", Check::AttendingRound, "主治医师首次查房记录48小时内完成", "入院", 48 * hour,
             "有入院日期", Severity::Deduction,
             "第二十二条（三）：主治医师首次查房记录应当于患者入院48小时内完成。"),
        rule("progress-note", Check::ProgressNote, "日常病程记录按病情按时记录", "上一次病程记录", 3 * day,
             "出院或死亡之前", Severity::Deduction,
             "第二十二条（二）：对病危患者应当根据病情变化随时书写病程记录，每天至少1次；对病重患者，"
             "至少2天记录一次；对病情稳定的患者，至少3天记录一次。"),
        rule("stage-summary", Check::StageSummary, "阶段小结每月一次", "入院，其后上一次阶段小结", 30 * day,
             "出院或死亡之前", Severity::Deduction,
             "第二十二条（七）：阶段小结是指患者住院时间较长，由经治医师每月所作病情及诊疗情况总结。"),
        rule("takeover", Check::Takeover, "接班记录24小时内完成", "交班", 24 * hour, "有交班记录",
             Severity::Deduction, "第二十二条（五）：接班记录应当由接班医师于接班后24小时内完成。"),
        rule("transfer-in", Check::TransferIn, "转入记录24小时内完成", "转出", 24 * hour, "有转出记录",
             Severity::Deduction, "第二十二条（六）：转入记录由转入科室医师于患者转入后24小时内完成。"),
        rule("rescue", Check::RescueSigned, "抢救记录6小时内完成", "抢救", 6 * hour, "有抢救记录",
             Severity::Deduction,
             "第二十二条（九）：因抢救急危患者，未能及时书写病历的，有关医务人员应当"
             "在抢救结束后6小时内据实补记，并加以注明。"),
        rule("discharge-record", Check::DischargeSigned, "出院记录、死亡记录24小时内完成", "出院或死亡",
             24 * hour, "有出院记录或死亡记录", Severity::Deduction,
             "第二十二条（十五）、（十六）：出院记录、死亡记录应当在患者出院或死亡后24小时内完成。"),
        rule("admission-complete", Check::AdmissionComplete, "入院记录项目完整", "", 0, "入院记录已签名",
             Severity::Deduction, "第十八条：入院记录的要求及内容。"),
        rule(
            "first-course-complete", Check::FirstCourseComplete, "首次病程记录项目完整", "", 0,
            "首次病程记录已签名", Severity::Deduction,
            "第二十二条（一）：首次病程记录的内容包括病例特点、拟诊讨论（诊断依据及鉴别诊断）、诊疗计划等。"),
        rule("discharge-complete", Check::DischargeComplete, "出院记录、死亡记录项目完整", "", 0,
             "出院记录或死亡记录已签名", Severity::Deduction,
             "第二十二条（十五）、（十六）：出院记录、死亡记录的内容。"),
        rule("progress-copy", Check::ProgressCopy, "病程记录不与上一次雷同", "", 90, "病程记录已签名",
             Severity::Notice, "第三条：病历书写应当客观、真实、准确、及时、完整、规范。"),
        rule("round-copy", Check::RoundCopy, "查房记录不与首次病程记录雷同", "", 90, "查房记录已签名",
             Severity::Notice, "第三条：病历书写应当客观、真实、准确、及时、完整、规范。"),
    };
    // 一般 3 days, 病重 2 days, 病危 1 day, 慢性稳定 5 days (the order of course::conditionLevels()).
    for (Rule &each : rules)
        if (each.check == Check::ProgressNote)
            each.levelLimits = {3 * day, 2 * day, 1 * day, 5 * day};
    // Only the progress-note rule gets level limits; its plain limit of 3 days equals the first
    // level's.
    return rules;
}

const Rule *findRule(const std::vector<Rule> &rules, const QString &id)
{
    // A linear search that returns the first rule with the id, or nullptr; the pointer points into
    // rules and is good only while that vector is unchanged.
    for (const Rule &each : rules)
        if (each.id == id)
            return &each;
    return nullptr;
}

} // namespace quality
