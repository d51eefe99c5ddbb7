#include "ui/ErrorBox.h"
#include "ScriptedDialogs.h"
#include "text/Error.h"

#include <gtest/gtest.h>

// One stop at the end of every message: the engine's English text gets ".", the program's
// Chinese sentences "。", and a message that already ends a sentence gets nothing more.
TEST(ErrorBox, EndsEveryMessageWithOneStopOfItsLanguage)
{
    const std::pair<const char *, const char *> cases[] = {
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"value.", "value."},
        {"(1)", "(1)"},
        {"", "."},
        {"请由病区管理员恢复病历资料", "请由病区管理员恢复病历资料。"},
        {"已归档的病历不能修改。", "已归档的病历不能修改。"},
        {"床号不能为零或负值！", "床号不能为零或负值！"},
        {"是否继续？", "是否继续？"},
        {"无法写入文件“/a/b.rtf”", "无法写入文件“/a/b.rtf”。"},
        {"无法写入文件“/a/b.rtf”：No space left on device", "无法写入文件“/a/b.rtf”：磁盘空间不足。"},
        {"读取文件“c.jpg”时出错：Permission denied.", "读取文件“c.jpg”时出错：没有读写权限。"},
        {"无法打开文件“a”：unknown trouble", "无法打开文件“a”：unknown trouble."},
    };
    for (const auto &[message, expected] : cases)
        EXPECT_EQ(errorBoxText(QString::fromUtf8(message)), QString::fromUtf8(expected)) << message;
}

TEST(ErrorBox, HandlerErrorIsShownOnceAndTheRunGoesOn)
{
    ScriptedDialogs dialogs;
    bool after = false;
    EXPECT_FALSE(runHandler([] { throw Error(QStringLiteral("未输入口令，程序退出。")); }));
    EXPECT_TRUE(runHandler([&after] { after = true; }));
    EXPECT_TRUE(after);
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("未输入口令，程序退出。")});
}
