/*
 * Sign-in tests against a role that the test cluster makes ask for a password over TCP. SetUp
 * creates the doctor, grants the password group, stores a SCRAM password and writes the connection
 * string to the settings file. Each test then scripts the sign-in window's answers and checks the
 * retries, the three-refusal limit, a password taken from the environment, and that a server error
 * after a correct password is not reported as a wrong one.
 */
#include "WardFixture.h"
#include "app/StoreAtStart.h"
#include "text/Error.h"

namespace {

// A doctor whose role gives a password: the test cluster asks members of
// quillcase_password_login for one over TCP.
class SignIn : public WardFixture
{
protected:
    QString role;
    const QString secret = QStringLiteral("正确的-pass'word");

    void SetUp() override
    {
        WardFixture::SetUp();
        if (IsSkipped())
            return;
        // None of libpq's own ways may answer for the window.
        qunsetenv("PGPASSWORD");
        // Pointing libpq's password file at a path in the test folder keeps a user's own pgpass
        // from answering in place of the window.
        qputenv("PGPASSFILE", QFile::encodeName(dir.filePath(QStringLiteral("no-pgpass"))));
        role = ward->addDoctor(QStringLiteral("李医生"));
        pg::Connection admin = ward->superuser();
        // The role is cluster-wide and may already exist from an earlier run, so a duplicate is
        // ignored rather than failing SetUp.
        pg::exec(admin.get(), "DO $$ BEGIN CREATE ROLE quillcase_password_login NOLOGIN; "
                              "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$");
        const QByteArray quoted = pg::roleIdentifier(admin.get(), role);
        pg::exec(admin.get(), "GRANT quillcase_password_login TO " + quoted);
        // The setting is session-level (false), so the ALTER ROLE below stores a scram-sha-256
        // verifier.
        pg::exec(admin.get(), "SELECT set_config('password_encryption', 'scram-sha-256', false)");
        // The secret contains an apostrophe; the server's quote_literal quotes it, because ALTER
        // ROLE cannot take the password as a parameter.
        const pg::Result literal = pg::exec(admin.get(), "SELECT quote_literal($1)", {pg::textValue(secret)});
        pg::exec(admin.get(), "ALTER ROLE " + quoted + " PASSWORD " + pg::text(literal.get(), 0, 0).toUtf8());
        writeConf(ward->connectionString(role));
    }
    void TearDown() override
    {
        // Tests set PGPASSWORD themselves, so both variables are removed before the next test.
        qunsetenv("PGPASSFILE");
        qunsetenv("PGPASSWORD");
        WardFixture::TearDown();
    }
    SignInAnswer typed(const QString &password) const { return SignInAnswer{role, password}; }
};

TEST_F(SignIn, WindowAsksAgainAfterAWrongPasswordAndTheProgramStarts)
{
    // The answers are used in order: the wrong one first, then the correct one.
    dialogs.signInAnswers = {typed(QStringLiteral("wrong")), typed(secret)};
    start();
    // Two windows open; the second carries the refusal message from the first try.
    EXPECT_EQ(dialogs.signInMessages.size(), 2);
    EXPECT_EQ(dialogs.signInUsers.value(0), role);
    EXPECT_TRUE(dialogs.signInMessages.value(1).startsWith("登录未成功"))
        << dialogs.signInMessages.value(1).toStdString();
    EXPECT_EQ(session()->store()->operatorName(), role);
    // Nothing of the password lands in the data folder.
    for (const QString &name : QDir(dataFolder()).entryList(QDir::Files)) {
        QFile file(dataFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << name.toStdString();
    }
}

TEST_F(SignIn, ThreeRefusalsOrAClosedWindowEndTheStart)
{
    const QString connection = ward->connectionString(role);
    // In the first case the fourth, correct answer is never asked for, since three refusals end
    // the start. In the second case, closing after one refusal gives two windows. An empty script
    // closes the first window at once.
    const struct
    {
        std::deque<std::optional<SignInAnswer>> answers;
        qsizetype windows;
        const char *message;
    } cases[] = {
        {{typed("a"), typed("b"), typed("c"), typed(secret)}, 3, "登录病区服务器三次未成功，程序结束"},
        {{typed("a"), std::nullopt}, 2, "未登录病区服务器，程序结束"},
        {{}, 1, "未登录病区服务器，程序结束"},
    };
    for (const auto &c : cases) {
        dialogs.signInAnswers = c.answers;
        dialogs.signInMessages.clear();
        try {
            // Calls openServer directly, so the same dialogs and connection serve every case
            // without starting the program.
            startup::openServer(connection, dialogs);
            ADD_FAILURE() << "signed in";
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.message)))
                << error.message().toStdString();
        }
        EXPECT_EQ(dialogs.signInMessages.size(), c.windows) << c.message;
    }
}

TEST_F(SignIn, PasswordFromTheEnvironmentNeedsNoWindow)
{
    qputenv("PGPASSWORD", secret.toUtf8());
    auto store = startup::openServer(ward->connectionString(role), dialogs);
    EXPECT_EQ(store->operatorName(), role);
    EXPECT_TRUE(dialogs.signInMessages.isEmpty());
    // A wrong one brings the window, which does not count it among the three.
    qputenv("PGPASSWORD", "wrong");
    dialogs.signInAnswers = {typed("x"), typed("y"), typed(secret)};
    store = startup::openServer(ward->connectionString(role), dialogs);
    EXPECT_EQ(dialogs.signInMessages.size(), 3);
}

TEST_F(SignIn, ACorrectPasswordIsNeverCalledWrong)
{
    // The password is accepted, then the server finds no such database: its own reason, once,
    // and no second window.
    dialogs.signInAnswers = {typed(secret), typed(secret), typed(secret)};
    // The appended dbname names a database that does not exist, so the server refuses after the
    // password check.
    try {
        startup::openServer(ward->connectionString(role) + QStringLiteral(" dbname=qc_no_such_ward"), dialogs);
        ADD_FAILURE() << "signed in";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法连接病区服务器……病区数据库在服务器上不存在。"));
        EXPECT_TRUE(error.details().contains(QStringLiteral("qc_no_such_ward"))) << error.details().toStdString();
    }
    // One window only: the failure is not taken as a wrong password and asked again.
    EXPECT_EQ(dialogs.signInMessages.size(), 1);
}

} // namespace

