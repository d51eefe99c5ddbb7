// The hospital's rules file: what it may change, and a file that is refused whole.
#include "quality/RulesFile.h"
#include "quality/BuiltInRules.h"
#include "text/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using quality::Severity;

const quality::Rule &rule(const std::vector<quality::Rule> &rules, const char *id)
{
    // A missing id records a test failure naming it.
    const quality::Rule *found = quality::findRule(rules, QString::fromLatin1(id));
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

TEST(RulesFile, theBuiltInTable)
{
    const auto rules = quality::builtInRules();
    // Limits are in minutes: admission is 24 × 60 = 1440.
    EXPECT_EQ(rule(rules, "admission-record").limit, 24 * 60);
    EXPECT_EQ(rule(rules, "admission-record").severity, Severity::Veto);
    EXPECT_EQ(rule(rules, "first-course-record").limit, 8 * 60);
    EXPECT_EQ(rule(rules, "attending-round").limit, 48 * 60);
    EXPECT_EQ(rule(rules, "stage-summary").limit, 30 * 24 * 60);
    EXPECT_EQ(rule(rules, "rescue").limit, 6 * 60);
    EXPECT_EQ(rule(rules, "discharge-record").limit, 24 * 60);
    // 一般, 病重, 病危, 慢性稳定.
    EXPECT_EQ(rule(rules, "progress-note").levelLimits,
              (std::vector<int>{3 * 1440, 2 * 1440, 1440, 5 * 1440}));
    // Every built-in rule needs a name, a source and an applies-when text, and starts enabled.
    for (const quality::Rule &each : rules) {
        EXPECT_FALSE(each.name.isEmpty() || each.source.isEmpty() || each.appliesWhen.isEmpty())
            << each.id.toStdString();
        EXPECT_TRUE(each.enabled);
    }
}

TEST(RulesFile, overridesOfLimitSeverityAndSwitch)
{
    // The text mixes a leading BOM, ';' and '#' comment lines, CRLF and LF endings, blank lines,
    // and padding around keys, values and '='. The units convert to minutes: 36h is 2160, 720m is
    // 720, 7d is 10080. A percent limit is stored as the bare number 85. Both "no" and "是" are
    // accepted as switches.
    const QString text = QStringLiteral("\uFEFF; 本院质控规则\r\n"
                                        "# 注释\r\n"
                                        "[admission-record]\r\n"
                                        "  limit = 36h  \r\n"
                                        "severity=扣分\r\n"
                                        "\r\n"
                                        "[progress-note]\n"
                                        "limit.病危 = 720m\n"
                                        "limit.慢性稳定 = 7d\n"
                                        "[round-copy]\n"
                                        "limit = 85%\n"
                                        "enabled = no\n"
                                        "[rescue]\n"
                                        "enabled = 是\n");
    const auto rules = quality::applyRulesText(text, quality::builtInRules());
    EXPECT_EQ(rule(rules, "admission-record").limit, 36 * 60);
    EXPECT_EQ(rule(rules, "admission-record").severity, Severity::Deduction);
    EXPECT_EQ(rule(rules, "progress-note").levelLimits,
              (std::vector<int>{3 * 1440, 2 * 1440, 720, 7 * 1440}));
    EXPECT_EQ(rule(rules, "round-copy").limit, 85);
    EXPECT_FALSE(rule(rules, "round-copy").enabled);
    EXPECT_TRUE(rule(rules, "rescue").enabled);
    // A rule the file does not name keeps its built-in values.
    EXPECT_EQ(rule(rules, "first-course-record").limit, 8 * 60); // untouched
}

TEST(RulesFile, aLineNotUnderstoodRefusesTheWholeFile)
{
    struct Case
    {
        QString text;
        QString message;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("[nonsense]"), QStringLiteral("第 1 行：没有名为“nonsense”的规则。")},
        {QStringLiteral("limit = 8h"), QStringLiteral("第 1 行：设置写在任何“[规则]”之前。")},
        {QStringLiteral("[rescue]\n\nlimit = 6 hours"),
         QStringLiteral("第 3 行：时限“6 hours”不是以 m（分钟）、h（小时）或 d（天）结尾的正整数。")},
        {QStringLiteral("[rescue]\nlimit = 0h"),
         QStringLiteral("第 2 行：时限“0h”不是以 m（分钟）、h（小时）或 d（天）结尾的正整数。")},
        {QStringLiteral("[rescue]\nseverity = 严重"),
         QStringLiteral("第 2 行：严重程度“严重”不是“否决”“扣分”“提示”之一。")},
        {QStringLiteral("[rescue]\nenabled = maybe"),
         QStringLiteral("第 2 行：“maybe”不是“是”或“否”（yes/no）。")},
        {QStringLiteral("[rescue]\ncolour = red"),
         QStringLiteral("第 2 行：不认识的设置“colour”（可用 limit、severity、enabled）。")},
        {QStringLiteral("[rescue]\njust words"),
         QStringLiteral("第 2 行：既不是“[规则]”也不是“设置 = 值”。")},
        {QStringLiteral("[rescue"), QStringLiteral("第 1 行：节名缺少“]”。")},
        {QStringLiteral("[progress-note]\nlimit = 2d"),
         QStringLiteral("第 2 行：病程记录的间隔按病情分别设置，如“limit.病危 = 1d”。")},
        {QStringLiteral("[progress-note]\nlimit.危重 = 2d"),
         QStringLiteral("第 2 行：“危重”不是病情（一般、病重、病危、慢性稳定）之一。")},
        {QStringLiteral("[progress-copy]\nlimit = 120%"),
         QStringLiteral("第 2 行：“120%”不是 1% 到 100% 之间的比例。")},
        {QStringLiteral("[admission-complete]\nlimit = 8h"),
         QStringLiteral("第 2 行：规则“admission-complete”没有时限。")},
    };
    for (const Case &c : cases) {
        try {
            quality::applyRulesText(c.text, quality::builtInRules());
            // Reaching this line means the text was accepted, which fails the case.
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const Error &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(RulesFile, aRefusedFileLeavesTheBuiltInRulesInForce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(quality::rulesFileName);
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // No file: the built-in rules, nothing to say.
    quality::LoadedRules loaded = quality::loadRulesFile(path);
    EXPECT_TRUE(loaded.refusal.isEmpty());
    EXPECT_EQ(rule(loaded.rules, "admission-record").limit, 24 * 60);

    // A good line before a bad one changes nothing either.
    write("[admission-record]\nlimit = 48h\n[rescue]\nlimit = soon\n");
    loaded = quality::loadRulesFile(path);
    EXPECT_EQ(loaded.refusal,
              QStringLiteral("质控规则文件“%1”第 4 行：时限“soon”不是以 m（分钟）、h（小时）或 d（天）"
                             "结尾的正整数。整个文件未采用，仍按内置规则检查。")
                  .arg(path));
    EXPECT_EQ(rule(loaded.rules, "admission-record").limit, 24 * 60);

    // Bytes that are not valid UTF-8 are refused, and the severity stays Veto.
    write("[admission-record]\nseverity = \xb7\xf1\xbe\xf6\n"); // GBK, not UTF-8
    loaded = quality::loadRulesFile(path);
    EXPECT_TRUE(loaded.refusal.contains(QStringLiteral("不是 UTF-8 文本"))) << loaded.refusal.toStdString();
    EXPECT_EQ(rule(loaded.rules, "admission-record").severity, Severity::Veto);

    // Each load reads the file again, so a valid file after a refused one applies: 48h gives 2880
    // minutes.
    write("[admission-record]\nlimit = 48h\n");
    loaded = quality::loadRulesFile(path);
    EXPECT_TRUE(loaded.refusal.isEmpty());
    EXPECT_EQ(rule(loaded.rules, "admission-record").limit, 48 * 60);
}

} // namespace
