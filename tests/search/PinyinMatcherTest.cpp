#include "search/PinyinMatcher.h"

#include <gtest/gtest.h>

namespace {

using Tier = PinyinMatcher::Tier;

struct Case
{
    const char *text;
    const char *query;
    Tier tier;
};

void expectCases(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text), query = QString::fromUtf8(c.query);
        EXPECT_EQ(PinyinMatcher::match(text, query).tier, c.tier) << c.text << " / " << c.query;
    }
}

QString marked(const QString &text, const QString &query)
{
    const PinyinMatcher::Match match = PinyinMatcher::match(text, query);
    QString out;
    for (int i = 0; i < text.size(); ++i)
        out += match.positions.contains(i) ? QString("[%1]").arg(text[i]) : QString(text[i]);
    return out;
}

} // namespace

TEST(PinyinMatcher, InitialsSyllablePrefixesAndMixedQueries)
{
    expectCases({
        {"高血压", "gxy", Tier::Start},
        {"高血压", "GXY", Tier::Start},
        {"高血压", "gaoxy", Tier::Start},
        {"高血压", "gxya", Tier::Start},
        {"高血压", "gaoxueya", Tier::Start},
        {"高血压", "gao xue ya", Tier::Start},
        {"高血压", "高xy", Tier::Start},
        {"高血压", "g血y", Tier::Start},
        {"高血压", "高血压", Tier::Start},
        {"慢阻肺", "mzf", Tier::Start},
        {"高血压", "gxyb", Tier::NoMatch}, // one letter more than characters to spend it on
        {"高血压", "gaox", Tier::Start},
        {"高血压", "gaa", Tier::NoMatch}, // a syllable is spelled from its beginning only
        {"高血压", "ao", Tier::NoMatch},
        {"高血压", "xgy", Tier::NoMatch}, // order counts
        {"高血压", "高x压b", Tier::NoMatch},
        {"高血压", "低", Tier::NoMatch},
        // Full-width letters and digits count as the ASCII ones.
        {"高血压", "ｇｘｙ", Tier::Start},
        {"高血压", "ＧＸＹ", Tier::Start},
        {"床号12", "１２", Tier::Consecutive},
        // Latin letters and digits of the text match themselves, in any case.
        {"CT检查", "ctjc", Tier::Start},
        {"ct检查", "CT", Tier::Start},
        {"血糖7.8mmol/L", "7.8", Tier::Consecutive},
        {"血糖7.8mmol/L", "xt7", Tier::Start},
        // ü is typed v, or u.
        {"绿脓杆菌", "lv", Tier::Start},
        {"绿脓杆菌", "lu", Tier::Start},
        {"女性", "nvx", Tier::Start},
        // Nothing to find.
        {"高血压", "", Tier::NoMatch},
        {"高血压", "   ", Tier::NoMatch},
        {"", "gxy", Tier::NoMatch},
    });
}

TEST(PinyinMatcher, EveryReadingOfAPolyphoneMatches)
{
    expectCases({
        {"重复", "cf", Tier::Start},
        {"重复", "zf", Tier::Start},
        {"长期", "cq", Tier::Start},
        {"长期", "zq", Tier::Start},
        {"血常规", "xuecg", Tier::Start},
        {"血常规", "xiecg", Tier::Start},
        {"血常规", "xcg", Tier::Start},
        {"心肌梗塞", "xjgs", Tier::Start},
        {"心肌梗塞", "xjgse", Tier::Start},
        {"心肌梗塞", "xjgsai", Tier::Start},
        {"膀胱", "pg", Tier::Start},
        {"膀胱", "bg", Tier::Start},
        {"膀胱", "banggu", Tier::Start},
        {"膀胱", "panggu", Tier::Start},
        // 塞 reads sai or se only; an x does not stand for it.
        {"心肌梗塞", "xjgx", Tier::NoMatch},
    });
}

TEST(PinyinMatcher, TiersStartThenConsecutiveThenScattered)
{
    expectCases({
        {"高血压病", "gxy", Tier::Start},
        {"  高血压病", "gxy", Tier::Start}, // leading blanks do not count
        {"　高血压病", "gxy", Tier::Start},
        {"原发性高血压", "gxy", Tier::Consecutive},
        {"高度怀疑血压偏高", "gxy", Tier::Scattered},
        {"高度怀疑血压偏高", "gdhy", Tier::Start},
        // The best tier wins even when a worse match comes first in the text.
        {"高，血压高血压", "gxy", Tier::Consecutive},
        {"高度血压，高血压", "gxy", Tier::Consecutive},
    });
}

TEST(PinyinMatcher, ReportsTheMatchedCharacters)
{
    EXPECT_EQ(marked("原发性高血压", "gxy"), "原发性[高][血][压]");
    EXPECT_EQ(marked("高度怀疑血压", "gxy"), "[高]度怀疑[血][压]");
    EXPECT_EQ(marked("高度怀疑血压", "gaoxueya"), "[高]度怀疑[血][压]");
    EXPECT_EQ(marked("  CT检查", "ctjc"), "  [C][T][检][查]");
    EXPECT_EQ(marked("高血压", "zz"), "高血压");
    // A character beyond the basic plane is one character, at its first code unit.
    const PinyinMatcher::Match emoji =
        PinyinMatcher::match(QString::fromUtf8("好😀高"), QString::fromUtf8("😀g"));
    EXPECT_EQ(emoji.tier, Tier::Consecutive);
    EXPECT_EQ(emoji.positions, (QList<int>{1, 3}));
}

TEST(PinyinMatcher, BadInputGivesASensibleAnswerQuickly)
{
    const QString line =
        QString::fromUtf8("患者，男，65岁。因“反复胸闷、气促3年，加重1周”入院。😀 𠀀 ※ ＡＢＣ");
    expectCases({
        {"患者，男，65岁。", "，", Tier::Consecutive},
        {"患者，男", ",", Tier::Consecutive}, // a full-width comma is typed as a comma
        {"患者😀男", "😀", Tier::Consecutive},
        {"患者😀男", "😀n", Tier::Consecutive},
        {"患者𠀀男", "𠀀", Tier::Consecutive}, // beyond GBK: matches only itself
        {"患者𠀀男", "hz𠀀n", Tier::Start},
        {"※※", "※", Tier::Start},
        {"abc", "ＡＢＣ", Tier::Start},
        {"病", "!@#$%^&*()", Tier::NoMatch},
    });

    // A pasted sentence is looked for as it stands, however long; its text is then found.
    QString paste;
    while (paste.size() < 1000)
        paste += line;
    paste.truncate(1000);
    const QString longLine = QStringLiteral("前文") + paste + QStringLiteral("后文");
    EXPECT_EQ(PinyinMatcher::match(longLine, paste).tier, Tier::Consecutive);
    EXPECT_EQ(PinyinMatcher::match(paste, paste).tier, Tier::Start);
    EXPECT_EQ(PinyinMatcher::match(line, paste).tier, Tier::NoMatch);
    EXPECT_EQ(PinyinMatcher::match(longLine, paste).positions.value(0), 2);
    // The longest spelled query against a long text of many-reading characters.
    const QString spelled = QString(PinyinMatcher::MaxSpelledLength, 'z');
    EXPECT_EQ(PinyinMatcher::match(QString(2000, QChar(u'重')), spelled).tier, Tier::Start);
    EXPECT_EQ(PinyinMatcher::match(QString(2000, QChar(u'重')), spelled + "x").tier, Tier::NoMatch);
}
