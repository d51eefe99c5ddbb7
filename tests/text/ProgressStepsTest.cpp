#include "text/ProgressSteps.h"

#include <QStringList>
#include <gtest/gtest.h>

// A line at the start and at each tenth passed, never two for the same tenth, none for work of
// unknown size; the last line says 100 %.
TEST(ProgressSteps, ALineForEachTenthPassed)
{
    progress::Steps steps(QStringLiteral("已导入 "));
    QStringList lines;
    for (qint64 done = 0; done <= 1000; done += 7)
        if (auto line = steps.line(done, 1000, progress::Unit::Records))
            lines << *line;
    if (auto line = steps.line(1000, 1000, progress::Unit::Records))
        lines << *line;
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), "已导入 0 / 1000 份病历（0%）");
    EXPECT_EQ(lines.at(3), "已导入 301 / 1000 份病历（30%）");
    EXPECT_EQ(lines.last(), "已导入 1000 / 1000 份病历（100%）");

    EXPECT_FALSE(steps.line(1000, 1000, progress::Unit::Records)) << "no repeat of the last tenth";
    progress::Steps unknown(QStringLiteral("x"));
    EXPECT_FALSE(unknown.line(-1, -1, progress::Unit::None));
    EXPECT_FALSE(unknown.line(5, 0, progress::Unit::Records));
    progress::Steps bytes(QStringLiteral("已复制 "));
    EXPECT_EQ(bytes.line(3 << 20, 10 << 20, progress::Unit::Bytes), "已复制 3 / 10 MB（30%）");
}
