/*
 * Tests that a PinyinIndex filter returns hits ordered by tier (start, then consecutive, then
 * scattered), with ties in list order. It also checks that rebuild replaces the lines and that
 * match on one line gives the tier and code-unit positions used for highlighting.
 */
#include "search/PinyinIndex.h"

#include <gtest/gtest.h>

namespace {

// Maps each hit's line index back to its text, so expectations read as strings.
QStringList linesOf(const PinyinIndex &index, const QString &query)
{
    QStringList out;
    for (const PinyinIndex::Hit &hit : index.filter(query))
        out << index.line(hit.line);
    return out;
}

} // namespace

TEST(PinyinIndex, FiltersBestTierFirstAndTiesInListOrder)
{
    const PinyinIndex index(QStringList{
        "高度怀疑血压偏高", // scattered
        "原发性高血压",     // consecutive
        "高血压病3级",      // start
        "", "糖尿病",
        "高血压",       // start
        "继发性高血压", // consecutive
    });
    // Both start-tier lines come first in list order, then the two consecutive ones, then the
    // scattered one; the empty line and 糖尿病 are dropped.
    EXPECT_EQ(linesOf(index, "gxy"),
              (QStringList{"高血压病3级", "高血压", "原发性高血压", "继发性高血压", "高度怀疑血压偏高"}));
    EXPECT_EQ(linesOf(index, "tnb"), QStringList{"糖尿病"});
    EXPECT_EQ(linesOf(index, "3"), QStringList{"高血压病3级"});
    EXPECT_EQ(linesOf(index, "病"), (QStringList{"高血压病3级", "糖尿病"}));
    EXPECT_TRUE(index.filter("").isEmpty());
    EXPECT_TRUE(index.filter("qqq").isEmpty());
}

TEST(PinyinIndex, RebuildsAndMatchesOneLineForHighlighting)
{
    PinyinIndex index(QStringList{"甲", "乙"});
    // The earlier lines 甲 and 乙 are gone after this, so the size is 3.
    index.rebuild({"慢阻肺", "𠀀𠀁 慢性", "肺炎"});
    EXPECT_EQ(index.size(), 3);
    EXPECT_EQ(linesOf(index, "mx"), QStringList{"𠀀𠀁 慢性"});
    EXPECT_EQ(linesOf(index, "𠀁"), QStringList{"𠀀𠀁 慢性"});
    const PinyinMatcher matcher("mx");
    const PinyinMatcher::Match match = index.match(matcher, 1);
    EXPECT_EQ(match.tier, PinyinMatcher::Consecutive);
    // 𠀀 and 𠀁 take two code units each (0–3) and the space is 4, so 慢 is at 5 and 性 at 6.
    EXPECT_EQ(match.positions, (QList<int>{5, 6}));
}
