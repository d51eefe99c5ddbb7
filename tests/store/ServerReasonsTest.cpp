// The server's and libpq's own words reach a doctor as a Chinese reason.
#include "store/server/PgConnection.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerReasons, LibpqAndServerMessagesGetAChineseReason)
{
    // Each case gives libpq's or the server's message, the SQLSTATE (empty where libpq fails
    // before any server state exists) and the exact reason expected.
    const struct
    {
        const char *message;
        const char *state;
        const char *reason;
    } cases[] = {
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on "
         "that host and accepting TCP/IP connections?",
         "", "服务器拒绝连接（服务器上的数据库服务没有运行，或地址、端口不对）。"},
        {"could not translate host name \"ward.invalid\" to address: Name or service not known", "",
         "找不到服务器（主机名无法解析）。"},
        {"connection to server at \"10.1.1.1\", port 5432 failed: timeout expired", "",
         "连接超时，服务器没有应答。"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for "
         "user \"li\"",
         "", "用户名或密码不对。"},
        {"fe_sendauth: no password supplied", "", "没有提供密码。"},
        {"connection to server at \"ward\", port 5432 failed: SSL error: certificate verify failed", "",
         "服务器的证书未通过校验，加密连接（TLS）未能建立。"},
        {"connection to server at \"ward\", port 5432 failed: server does not support SSL, but SSL was required",
         "", "服务器不接受加密连接（TLS）。"},
        {"connection to server at \"ward\", port 5432 failed: root certificate file \"/home/li/.postgresql/"
         "root.crt\" does not exist\nEither provide the file or change sslmode to disable server certificate "
         "verification.",
         "", "加密连接（TLS）未能建立。"},
        {"connection to server at \"ward\", port 5432 failed: FATAL:  database \"ward7\" does not exist", "",
         "病区数据库在服务器上不存在。"},
        {"connection to server at \"ward\", port 5432 failed: FATAL:  remaining connection slots are reserved "
         "for non-replication superuser connections",
         "", "服务器的连接数已满。"},
        {"connection to server at \"ward\", port 5432 failed: FATAL:  the database system is starting up", "",
         "服务器正在启动，暂不接受连接。"},
        {"connection to server at \"ward\", port 5432 failed: session is read-only", "",
         "服务器是只读的备用服务器（可能正在主备切换）。"},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally",
         "", "与服务器的连接中断了。"},
        {"ERROR:  duplicate key value violates unique constraint \"PatientsOpenBed\"", "23505",
         "与已有的记录重复。"},
        {"ERROR:  canceling statement due to statement timeout", "57014", "服务器没有在限定的时间内完成操作。"},
        {"ERROR:  something new", "XX000", "服务器报告了错误（见详细信息）。"},
    };
    for (const auto &c : cases) {
        // The reason is derived from the message together with its state. The last case shows that
        // an unknown message with state XX000 gets the general reason pointing to the details.
        const QString reason = pg::chineseReason(QString::fromUtf8(c.message), QByteArray(c.state));
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.message;
        // Several messages span lines with tabs and newlines, and none of those characters may
        // reach the reason shown to a doctor.
        EXPECT_FALSE(reason.contains(QLatin1Char('\t')) || reason.contains(QLatin1Char('\n'))) << c.message;
    }
}

// Only the password-authentication failure counts as a refused sign-in; the other fatal messages
// at connection time do not.
TEST(ServerReasons, OnlyARefusedPasswordIsAFailedSignIn)
{
    EXPECT_TRUE(pg::passwordRefused(
        QStringLiteral("connection to server at \"ward\" failed: FATAL:  password authentication failed for user "
                       "\"li\"")));
    for (const char *other : {"FATAL:  database \"ward7\" does not exist",
                              "FATAL:  remaining connection slots are reserved for non-replication superuser "
                              "connections",
                              "session is read-only", "FATAL:  the database system is starting up"})
        EXPECT_FALSE(pg::passwordRefused(QString::fromUtf8(other))) << other;
    // The tab becomes a space and the trailing newline is dropped: a, tab, b, newline gives "a b".
    EXPECT_EQ(pg::detailsText("a\tb\n"), QStringLiteral("a b"));
}

} // namespace
