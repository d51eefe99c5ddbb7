/*
 * Reads a rules text and applies it over a copy of the given rules. applyRulesText walks the
 * lines: a "[id]" header picks the rule with that id, and each "key = value" line goes to
 * applyLine, which checks the value and sets one field or throws Error carrying the line number.
 * loadRulesText decodes the bytes as UTF-8 and applies them over builtInRules(). It catches any
 * Error, so a text that fails anywhere is dropped whole and the built-in rules come back with a
 * refusal message. loadRulesFile reads the file first, and a file that does not exist gives the
 * built-in rules with no refusal.
 */
#include "quality/RulesFile.h"

#include "quality/BuiltInRules.h"
#include "store/CourseTypes.h"
#include "text/Error.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace quality {

namespace {

// The line number is 1-based and counts blank and comment lines too, so it matches what an editor
// shows.
QString lineReason(int line, const QString &reason)
{
    return QStringLiteral("第 %1 行：%2").arg(line).arg(reason);
}

// Minutes of "36h", "90m", "2d"; -1 for anything else (also for zero).
int minutesOf(const QString &value)
{
    // One to six digits, optional space, then m, h or d. The value is lowercased first, so "36H"
    // is read as "36h".
    static const QRegularExpression form(QStringLiteral("^(\\d{1,6})\\s*([mhd])$"));
    const QRegularExpressionMatch match = form.match(value.toLower());
    if (!match.hasMatch())
        return -1;
    // Six digits times 1440 needs 64 bits, so the product is formed in qint64 before it is checked
    // against the cap.
    const qint64 number = match.captured(1).toLongLong();
    const qint64 unit = match.captured(2) == u"m" ? 1 : match.captured(2) == u"h" ? 60 : 24 * 60;
    const qint64 minutes = number * unit;
    // For example "2d" gives 2 × 1440 = 2880. "0h" and anything over 366 days give -1, so any
    // accepted result fits an int.
    return minutes > 0 && minutes <= 366LL * 24 * 60 ? int(minutes) : -1;
}

// Percent of "85%" (1 to 100); -1 for anything else.
int percentOf(const QString &value)
{
    // "085%" reads as 85. "0%" and anything over 100 match the pattern but are refused by the
    // range check.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\s*%$"));
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return -1;
    const int number = match.captured(1).toInt();
    return number >= 1 && number <= 100 ? number : -1;
}

// 1 for yes, 0 for no, -1 for anything else.
int switchOf(const QString &value)
{
    // The English words match in any letter case; 是 and 否 are compared as written.
    const QString lower = value.toLower();
    for (const char *yes : {"yes", "true", "1", "on"})
        if (lower == QLatin1String(yes))
            return 1;
    for (const char *no : {"no", "false", "0", "off"})
        if (lower == QLatin1String(no))
            return 0;
    if (value == u"是")
        return 1;
    if (value == u"否")
        return 0;
    return -1;
}

// Each key that is handled returns or throws inside its branch. Any other key reaches the throw at
// the end.
void applyLine(Rule &rule, const QString &key, const QString &value, int line)
{
    if (key == u"severity") {
        if (!severityFromText(value, &rule.severity))
            throw Error(
                lineReason(line, QStringLiteral("严重程度“%1”不是“否决”“扣分”“提示”之一。").arg(value)));
        return;
    }
    if (key == u"enabled") {
        const int on = switchOf(value);
        if (on < 0)
            throw Error(lineReason(line, QStringLiteral("“%1”不是“是”或“否”（yes/no）。").arg(value)));
        rule.enabled = on == 1;
        return;
    }
    if (key == u"limit") {
        // All three units return or throw here, so a "limit" key never reaches the "limit." branch
        // below.
        switch (limitUnit(rule.check)) {
        case LimitUnit::None:
            throw Error(lineReason(line, QStringLiteral("规则“%1”没有时限。").arg(rule.id)));
        case LimitUnit::Percent:
            rule.limit = percentOf(value);
            if (rule.limit < 0)
                throw Error(lineReason(line, QStringLiteral("“%1”不是 1% 到 100% 之间的比例。").arg(value)));
            return;
        case LimitUnit::Minutes:
            // A progress note has one interval per condition level, so a single limit is refused.
            if (rule.check == Check::ProgressNote)
                throw Error(
                    lineReason(line, QStringLiteral("病程记录的间隔按病情分别设置，如“limit.病危 = 1d”。")));
            rule.limit = minutesOf(value);
            if (rule.limit < 0)
                throw Error(lineReason(
                    line, QStringLiteral("时限“%1”不是以 m（分钟）、h（小时）或 d（天）结尾的正整数。")
                              .arg(value)));
            return;
        }
    }
    // "limit.<level>" is understood only for the progress-note rule. For any other rule it ends at
    // the unknown-setting error.
    if (key.startsWith(u"limit.") && rule.check == Check::ProgressNote) {
        // mid(6) drops the six characters of "limit.". The level must be spelled exactly as in
        // conditionLevels().
        const qsizetype level = course::conditionLevels().indexOf(key.mid(6));
        if (level < 0)
            throw Error(lineReason(line, QStringLiteral("“%1”不是病情（%2）之一。")
                                             .arg(key.mid(6), course::conditionLevels().join(u'、'))));
        const int minutes = minutesOf(value);
        if (minutes < 0)
            throw Error(lineReason(
                line,
                QStringLiteral("时限“%1”不是以 m（分钟）、h（小时）或 d（天）结尾的正整数。").arg(value)));
        // The index comes from conditionLevels(), so this relies on levelLimits holding one entry
        // per level.
        rule.levelLimits[size_t(level)] = minutes;
        return;
    }
    throw Error(
        lineReason(line, QStringLiteral("不认识的设置“%1”（可用 limit、severity、enabled）。").arg(key)));
}

} // namespace

// The rules are taken by value. `current` points into this local copy, and the caller's rules stay
// as they were if a line throws.
std::vector<Rule> applyRulesText(const QString &text, std::vector<Rule> rules)
{
    Rule *current = nullptr;
    // trimmed() below also removes the '\r' of CRLF line ends.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        QString line = lines[i].trimmed();
        // A leading byte-order mark on the first line is removed, so the first section header is
        // still recognised.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                throw Error(lineReason(number, QStringLiteral("节名缺少“]”。")));
            // Spaces inside the brackets are ignored, so "[ admission-record ]" finds
            // "admission-record".
            const QString id = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            // The loop does not stop at the first match, so with duplicate ids the last matching
            // rule is taken.
            for (Rule &rule : rules)
                if (rule.id == id)
                    current = &rule;
            if (!current)
                throw Error(lineReason(number, QStringLiteral("没有名为“%1”的规则。").arg(id)));
            continue;
        }
        // The split is at the first '=', so a value may itself contain '='.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            throw Error(lineReason(number, QStringLiteral("既不是“[规则]”也不是“设置 = 值”。")));
        if (!current)
            throw Error(lineReason(number, QStringLiteral("设置写在任何“[规则]”之前。")));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        applyLine(*current, key, value, number);
    }
    return rules;
}

LoadedRules loadRulesText(const QByteArray &bytes, const QString &where)
{
    // The load starts from the built-in rules with an empty refusal. Each failure below only sets
    // the refusal text.
    LoadedRules loaded{builtInRules(), {}};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // Invalid UTF-8 refuses the whole file before any line is read.
    if (decoder.hasError()) {
        loaded.refusal =
            QStringLiteral("质控规则文件“%1”不是 UTF-8 文本。整个文件未采用，仍按内置规则检查。").arg(where);
        return loaded;
    }
    try {
        // Assigned only when the whole text is applied. A throw leaves loaded.rules as the
        // built-in rules.
        loaded.rules = applyRulesText(text, loaded.rules);
    } catch (const Error &error) {
        loaded.refusal = QStringLiteral("质控规则文件“%1”%2整个文件未采用，仍按内置规则检查。")
                             .arg(where, error.message());
    }
    return loaded;
}

LoadedRules loadRulesFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {builtInRules(), {}};
    // A file that exists but cannot be opened is refused with the system's reason.
    if (!file.open(QIODevice::ReadOnly))
        return {
            builtInRules(),
            QStringLiteral("无法读取质控规则文件“%1”：%2，仍按内置规则检查。").arg(path, file.errorString())};
    return loadRulesText(file.readAll(), path);
}

} // namespace quality
