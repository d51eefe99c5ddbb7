/*
 * Runs statements and connection attempts over libpq so that a slow server can be watched and
 * given up on. When a connection has an answer limit or a wait hook is installed, each statement
 * goes through answer: it uses libpq's asynchronous calls in a polling loop that calls the hook
 * about every 50 ms and shuts the socket once the limit runs out; otherwise the blocking call
 * runs. Per-connection limits live in a mutex-guarded table keyed by connection pointer, filled by
 * setAnswerLimit and cleared by ConnectionDeleter. Each exec variant builds parameter pointers,
 * passes a send and a blocking lambda to answer, and hands the result to checked, which turns any
 * status but success into ServerError with a reason chosen by chineseReason.
 */
#include "store/server/PgConnection.h"

#include <QElapsedTimer>

#include <libpq-fe.h>

#include <chrono>
#include <future>
#include <mutex>
#include <unordered_map>

#include <poll.h>
#include <sys/socket.h>

namespace pg {

namespace {

// Turns a UTF-8 literal into a QString as it stands; no translation lookup happens here.
QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

// libpq's messages end with a new line; the first line is the reason, any DETAIL follows.
QString cleaned(const char *message)
{
    return QString::fromUtf8(message).trimmed();
}

// Guards the table returned by limits(); limitOf, setAnswerLimit and ConnectionDeleter each lock
// it before touching the table.
std::mutex limitsLock;
std::unordered_map<const PGconn *, int> &limits()
{
    static std::unordered_map<const PGconn *, int> table;
    return table;
}

// A connection with no entry reads as 0, which answer treats as no limit.
int limitOf(const PGconn *connection)
{
    const std::lock_guard<std::mutex> lock(limitsLock);
    const auto found = limits().find(connection);
    return found == limits().end() ? 0 : found->second;
}

// One process-wide hook; an empty std::function means none is installed.
WaitHook &hook()
{
    static WaitHook installed;
    return installed;
}

// Per thread, so a wait on one thread does not refuse calls made on another.
thread_local bool waitingNow = false;

// Marks the thread as waiting for the server, and tells the hook when the wait is over.
class Waiting
{
public:
    // A second Waiting on the same thread, for instance a statement run from inside the hook,
    // throws before setting the flag; the outer wait's destructor still clears it.
    Waiting()
    {
        if (waitingNow)
            throw ServerError(QString::fromUtf8("正在等待病区服务器应答，请稍候。"), QByteArray(), QByteArray(),
                              false);
        waitingNow = true;
        m_clock.start();
    }
    // The closing -1 call is made only if tell reached the hook at least once, so every -1 follows
    // a progress call.
    ~Waiting()
    {
        waitingNow = false;
        if (m_told && hook())
            hook()(-1);
    }
    Waiting(const Waiting &) = delete;
    Waiting &operator=(const Waiting &) = delete;
    qint64 elapsed() const { return m_clock.elapsed(); }
    // m_told is set only when a hook exists; without one the destructor makes no call either.
    void tell()
    {
        if (hook()) {
            m_told = true;
            hook()(m_clock.elapsed());
        }
    }

private:
    QElapsedTimer m_clock;
    bool m_told = false;
};

// Sends with `send`, then waits for the whole answer, the window's hook called meanwhile; a
// server that has not answered within the connection's limit is given up: the socket is
// shut, which libpq sees as a lost connection. Returns what PQexec would: the first error or
// else the last result.
PGresult *answer(PGconn *connection, const std::function<int()> &send, const std::function<PGresult *()> &blocking)
{
    // Read once per statement, so a limit changed during the wait applies only to the next
    // statement.
    const int limit = limitOf(connection);
    // With neither a limit nor a hook, the plain blocking call runs with no Waiting, so waiting()
    // stays false and no reentry check is made.
    if (limit <= 0 && !hook())
        return blocking();
    Waiting wait;
    // A failed send yields nullptr; checked then reports PQerrorMessage.
    if (!send())
        return nullptr;
    bool givenUp = false;
    for (;;) {
        // PQflush gives 0 when everything is sent, 1 while data remains queued and -1 on failure.
        const int flushed = PQflush(connection);
        if (flushed < 0)
            break;
        // Input is read only once everything is sent; the loop ends when reading fails or libpq is
        // no longer busy, meaning the whole answer has arrived.
        if (flushed == 0 && (!PQconsumeInput(connection) || !PQisBusy(connection)))
            break;
        // Without a limit, left stays at 50, so the loop never gives up. With a limit of 3000 and
        // 2980 ms elapsed, left is 20 and poll waits 20 ms; on the next round left is 0 or less
        // and the socket is shut.
        const qint64 left = limit > 0 ? limit - wait.elapsed() : 50;
        if (left <= 0) {
            ::shutdown(PQsocket(connection), SHUT_RDWR);
            givenUp = true;
            break;
        }
        // Waits for writability too while PQflush reports queued output.
        pollfd watch{PQsocket(connection), short(flushed == 1 ? POLLIN | POLLOUT : POLLIN), 0};
        ::poll(&watch, 1, int(std::min<qint64>(left, 50)));
        wait.tell();
    }
    PGresult *kept = nullptr;
    // Drains every result the way PQexec does: once a fatal error is kept, later results are
    // dropped; otherwise each new result replaces the kept one. For "INSERT …; SELECT …" the
    // SELECT's result is returned, unless the INSERT failed, in which case its error is.
    while (PGresult *next = PQgetResult(connection)) {
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(next);
        } else {
            PQclear(kept);
            kept = next;
        }
        // Stops draining once the connection has gone bad.
        if (PQstatus(connection) == CONNECTION_BAD)
            break;
    }
    // A timed-out statement throws even if a partial result arrived, with noAnswerState and
    // connectionLost true; a limit of 2500 ms is shown as 2.5 seconds.
    if (givenUp) {
        PQclear(kept);
        const QString details = detailsText(PQerrorMessage(connection));
        throw ServerError(unreachable() + QString::fromUtf8("病区服务器在 %1 秒内没有应答。").arg(limit / 1000.0),
                          noAnswerState, QByteArray(), true, details);
    }
    return kept;
}

// Result takes ownership before any throw, so raw is freed on every path.
Result checked(PGconn *connection, PGresult *raw)
{
    Result result(raw);
    // A null result counts as a fatal error.
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    // Any connection status other than OK marks the error as a lost connection and prefixes the
    // unreachable words.
    const bool lost = PQstatus(connection) != CONNECTION_OK;
    // Without a result there is no SQLSTATE or constraint; only the connection's message is
    // available.
    if (!raw) {
        const QString details = detailsText(PQerrorMessage(connection));
        const QString reason = chineseReason(details);
        throw ServerError(lost ? unreachable() + reason : reason, QByteArray(), QByteArray(), lost, details);
    }
    const char *state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
    const char *constraint = PQresultErrorField(raw, PG_DIAG_CONSTRAINT_NAME);
    QString details = detailsText(PQresultErrorMessage(raw));
    // Falls back to the connection's message when the result carries no text.
    if (details.isEmpty())
        details = detailsText(PQerrorMessage(connection));
    const QByteArray code(state ? state : "");
    const QString reason = chineseReason(details, code);
    throw ServerError(lost ? unreachable() + reason : reason, code, QByteArray(constraint ? constraint : ""), lost,
                      details);
}

// Holds pointers into the caller's QByteArrays, so it is valid only while that vector lives; each
// exec builds it in the same scope as the call.
struct Parameters
{
    // Text travels up to its first NUL character: a text holding one is refused, never cut.
    explicit Parameters(const std::vector<QByteArray> &values, const std::vector<bool> &binary = {})
    {
        pointers.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const QByteArray &value = values[i];
            // Flags missing from a shorter binary vector count as text: with three values and
            // binary {true}, only the first may hold NUL bytes, since binary values travel with
            // explicit lengths.
            if (!(i < binary.size() && binary[i]) && value.contains('\0'))
                throw ServerError(tr("文字中含有空字符（NUL），服务器不能保存。"), "22021", QByteArray(), false);
            // A null QByteArray becomes a null pointer, which libpq sends as SQL NULL; an empty
            // but non-null one sends the empty text.
            pointers.push_back(value.isNull() ? nullptr : value.constData());
        }
    }
    int count() const { return int(pointers.size()); }
    const char *const *data() const { return pointers.data(); }
    std::vector<const char *> pointers;
};

} // namespace

void ResultDeleter::operator()(PGresult *result) const
{
    PQclear(result);
}

// The limit is erased before PQfinish, so a later connection given the same address does not
// inherit it.
void ConnectionDeleter::operator()(PGconn *connection) const
{
    {
        const std::lock_guard<std::mutex> lock(limitsLock);
        limits().erase(connection);
    }
    PQfinish(connection);
}

// Zero or a negative value removes the entry, restoring unlimited waits.
void setAnswerLimit(PGconn *connection, int milliseconds)
{
    const std::lock_guard<std::mutex> lock(limitsLock);
    if (milliseconds > 0)
        limits()[connection] = milliseconds;
    else
        limits().erase(connection);
}

// Replacing the hook with an empty function turns off the polling path for connections without a
// limit.
void setWaitHook(WaitHook installed)
{
    hook() = std::move(installed);
}

bool waiting()
{
    return waitingNow;
}

QString unreachable()
{
    return tr("无法连接病区服务器……");
}

QString detailsText(const char *message)
{
    // A null message reads as empty text.
    QString text = QString::fromUtf8(message ? message : "");
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text.trimmed();
}

bool passwordRefused(const QString &message)
{
    // The server's words in English and in its Chinese translation.
    return message.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive) ||
           message.contains(QStringLiteral("口令认证失败")) || message.contains(QStringLiteral("密码认证失败"));
}

// Scans the table in order and returns the first entry whose code equals sqlState or whose words
// occur in the message, ignoring case. For example, "server does not support SSL, but SSL was
// required" stops at the fourth entry before the general SSL one. Codes of class 08 or 28 that
// match no entry get the connection and login reasons; anything else gets the general one.
QString chineseReason(const QString &message, const QByteArray &sqlState)
{
    struct Known
    {
        const char *code;  // the server's error code, or nullptr
        const char *words; // words of libpq's or the server's message, or nullptr
        const char *reason;
    };
    // The first that fits wins: the more particular before the more general.
    static const Known known[] = {
        {"28P01", "password authentication failed", "用户名或密码不对。"},
        {nullptr, "no password supplied", "没有提供密码。"},
        {nullptr, "certificate verify failed", "服务器的证书未通过校验，加密连接（TLS）未能建立。"},
        {nullptr, "server does not support SSL", "服务器不接受加密连接（TLS）。"},
        {nullptr, "SSL", "加密连接（TLS）未能建立。"},
        {nullptr, "no pg_hba.conf entry", "服务器不允许从本机以这种方式连接（pg_hba.conf）。"},
        {"3D000", "database \"", "病区数据库在服务器上不存在。"},
        {"53300", "remaining connection slots are reserved", "服务器的连接数已满。"},
        {nullptr, "too many clients", "服务器的连接数已满。"},
        {"57P03", "the database system is starting up", "服务器正在启动，暂不接受连接。"},
        {nullptr, "the database system is shutting down", "服务器正在关闭。"},
        {nullptr, "the database system is in recovery mode", "服务器正在恢复，暂不接受连接。"},
        {"25006", "read-only", "服务器是只读的备用服务器（可能正在主备切换）。"},
        {nullptr, "hot standby", "服务器是只读的备用服务器（可能正在主备切换）。"},
        {nullptr, "Connection refused", "服务器拒绝连接（服务器上的数据库服务没有运行，或地址、端口不对）。"},
        {nullptr, "could not translate host name", "找不到服务器（主机名无法解析）。"},
        {nullptr, "Name or service not known", "找不到服务器（主机名无法解析）。"},
        {nullptr, "timeout expired", "连接超时，服务器没有应答。"},
        {nullptr, "timed out", "连接超时，服务器没有应答。"},
        {"57014", "statement timeout", "服务器没有在限定的时间内完成操作。"},
        {nullptr, "No route to host", "网络不通，到不了服务器。"},
        {nullptr, "Network is unreachable", "网络不通，到不了服务器。"},
        {nullptr, "server closed the connection", "与服务器的连接中断了。"},
        {nullptr, "no connection to the server", "与服务器的连接中断了。"},
        {nullptr, "terminating connection", "与服务器的连接中断了。"},
        {nullptr, "could not receive data", "与服务器的连接中断了。"},
        {nullptr, "could not send data", "与服务器的连接中断了。"},
        {nullptr, "Connection reset", "与服务器的连接中断了。"},
        {"23505", "duplicate key value", "与已有的记录重复。"},
        {"42501", "permission denied", "本角色没有这项权限。"},
        {"40001", nullptr, "与其他医生同时进行的操作冲突，请再试一次。"},
        {"40P01", nullptr, "与其他医生同时进行的操作冲突，请再试一次。"},
        {nullptr, "does not exist", "服务器上缺少需要的对象（请让管理员用 quillcase-ward init 更新病区数据库）。"},
        {nullptr, "out of memory", "内存不足。"},
    };
    for (const Known &k : known) {
        if ((k.code && sqlState == k.code) ||
            (k.words && message.contains(QLatin1String(k.words), Qt::CaseInsensitive)))
            return tr(k.reason);
    }
    if (sqlState.startsWith("08"))
        return tr("与服务器的连接中断了。");
    if (sqlState.startsWith("28"))
        return tr("服务器不接受本次登录。");
    return tr("服务器报告了错误（见详细信息）。");
}

Connection connect(const QString &connectionString, const SignIn &signIn)
{
    const QByteArray conninfo = connectionString.toUtf8();
    char *parseError = nullptr;
    // Parsed only to reject a malformed string early with libpq's own error text; the parsed
    // options are freed at once.
    PQconninfoOption *options = PQconninfoParse(conninfo.constData(), &parseError);
    if (!options) {
        const QString details = parseError ? detailsText(parseError) : QString();
        PQfreemem(parseError);
        throw Error(unreachable() + tr("连接设置有误。"), details);
    }
    PQconninfoFree(options);
    // The program's own settings come first so that the hospital's string may override them.
    // Settings after the expanded string override it: the typed role and password.
    const QByteArray user = signIn.user.toUtf8();
    const QByteArray password = signIn.password.toUtf8();
    // A server or network that stops answering is noticed: each host is given up after 10 s,
    // an idle connection whose peer is gone is found dead within about 25 s (keepalives) and one
    // whose sent data goes unacknowledged within 10 s.
    std::vector<const char *> keywords = {"application_name", "client_encoding", "keepalives", "keepalives_idle",
                                          "keepalives_interval", "keepalives_count", "tcp_user_timeout"};
    std::vector<const char *> values = {"quillcase", "UTF8", "1", "10", "5", "3", "10000"};
    // Added only when PGCONNECT_TIMEOUT is unset, because an explicit keyword would override the
    // environment's value.
    if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT")) {
        keywords.push_back("connect_timeout");
        values.push_back("10");
    }
    // The whole string is passed as dbname with expand_dbname set to 1 in the call, so libpq
    // expands it at this position; this is why the order of the entries decides precedence.
    keywords.push_back("dbname");
    values.push_back(conninfo.constData());
    if (!signIn.user.isEmpty()) {
        keywords.push_back("user");
        values.push_back(user.constData());
    }
    if (!signIn.password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(password.constData());
    }
    // PQconnectdbParams reads both arrays up to a null keyword.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    Connection connection;
    if (hook()) {
        // Off the calling thread, so that the window's hook keeps it drawn meanwhile; libpq
        // gives up each host after connect_timeout.
        Waiting wait;
        // The lambda borrows keywords and values by reference; made.get() below waits for the
        // thread, so they stay alive until it returns.
        std::future<PGconn *> made = std::async(std::launch::async, [&] {
            return PQconnectdbParams(keywords.data(), values.data(), 1);
        });
        // Checks the future every 50 ms and reports progress to the hook between checks.
        while (made.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            wait.tell();
        connection.reset(made.get());
    } else {
        connection.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
    }
    // A null connection from PQconnectdbParams means libpq could not allocate one.
    if (!connection)
        throw Error(unreachable() + tr("内存不足"));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        const QString details = detailsText(PQerrorMessage(connection.get()));
        const QString reason = chineseReason(details);
        const QString role = QString::fromUtf8(PQuser(connection.get()));
        // A password was needed and none was supplied: refused is false, so the caller asks for
        // one rather than reporting a wrong one.
        if (PQconnectionNeedsPassword(connection.get()))
            throw SignInNeeded(tr("病区服务器要求登录，请输入密码。"), role, false, details);
        // A connection that failed after the password was accepted (a standby during a
        // failover, a database that does not exist, a full server) is no failed sign-in.
        if (PQconnectionUsedPassword(connection.get()) && passwordRefused(details))
            throw SignInNeeded(tr("登录未成功：%1").arg(reason), role, true, details);
        // On every throw the unique_ptr finishes the failed connection.
        throw Error(unreachable() + reason, details);
    }
    // The server's notices ("already exists, skipping") are no business of the user's.
    PQsetNoticeProcessor(
        connection.get(), [](void *, const char *) {}, nullptr);
    // A nonzero return means the encoding could not be set; the connection is closed as the throw
    // leaves.
    if (PQsetClientEncoding(connection.get(), "UTF8") != 0)
        throw Error(unreachable() + tr("服务器不接受 UTF-8 编码"));
    return connection;
}

Result exec(PGconn *connection, const QByteArray &sql)
{
    return checked(connection, answer(
                                   connection, [&] { return PQsendQuery(connection, sql.constData()); },
                                   [&] { return PQexec(connection, sql.constData()); }));
}

Result exec(PGconn *connection, const QByteArray &sql, const std::vector<QByteArray> &parameters)
{
    // Built before anything is sent, so a text holding NUL is refused without reaching the server.
    const Parameters p(parameters);
    return checked(connection,
                   answer(
                       connection,
                       [&] {
                           return PQsendQueryParams(connection, sql.constData(), p.count(), nullptr, p.data(),
                                                    nullptr, nullptr, 0);
                       },
                       [&] {
                           return PQexecParams(connection, sql.constData(), p.count(), nullptr, p.data(), nullptr,
                                               nullptr, 0);
                       }));
}

Result execBinary(PGconn *connection, const QByteArray &sql, const std::vector<QByteArray> &parameters,
                  const std::vector<bool> &binaryParameters, bool binaryResult)
{
    const Parameters p(parameters, binaryParameters);
    // Lengths are given for every parameter; libpq uses them only for those whose format is 1.
    std::vector<int> lengths;
    std::vector<int> formats;
    for (size_t i = 0; i < parameters.size(); ++i) {
        lengths.push_back(int(parameters[i].size()));
        formats.push_back(i < binaryParameters.size() && binaryParameters[i] ? 1 : 0);
    }
    const int resultFormat = binaryResult ? 1 : 0;
    return checked(connection, answer(
                                   connection,
                                   [&] {
                                       return PQsendQueryParams(connection, sql.constData(), p.count(), nullptr,
                                                                p.data(), lengths.data(), formats.data(),
                                                                resultFormat);
                                   },
                                   [&] {
                                       return PQexecParams(connection, sql.constData(), p.count(), nullptr,
                                                           p.data(), lengths.data(), formats.data(), resultFormat);
                                   }));
}

void prepare(PGconn *connection, const char *name, const QByteArray &sql)
{
    // No parameter types are given, so the server infers them from the statement.
    checked(connection, answer(
                            connection, [&] { return PQsendPrepare(connection, name, sql.constData(), 0, nullptr); },
                            [&] { return PQprepare(connection, name, sql.constData(), 0, nullptr); }));
}

void prepareAgain(PGconn *connection, const char *name, const QByteArray &sql)
{
    // The name is checked first so that DEALLOCATE runs only for a statement that exists, since
    // deallocating a missing one would raise an error.
    const Result present =
        exec(connection, "SELECT 1 FROM pg_prepared_statements WHERE name = $1", {QByteArray(name)});
    if (rows(present.get()) > 0)
        exec(connection, QByteArray("DEALLOCATE ") + name);
    prepare(connection, name, sql);
}

Result execPrepared(PGconn *connection, const char *name, const std::vector<QByteArray> &parameters)
{
    const Parameters p(parameters);
    return checked(connection,
                   answer(
                       connection,
                       [&] { return PQsendQueryPrepared(connection, name, p.count(), p.data(), nullptr, nullptr, 0); },
                       [&] { return PQexecPrepared(connection, name, p.count(), p.data(), nullptr, nullptr, 0); }));
}

QByteArray textValue(const QString &text)
{
    return textValue(QByteArrayView(text.toUtf8()));
}

QByteArray textValue(QByteArrayView utf8)
{
    // A QByteArray over a static literal with length 0 is empty but not null, so Parameters sends
    // the empty text instead of SQL NULL.
    static const char empty[] = "";
    return utf8.isEmpty() ? QByteArray(empty, 0) : utf8.toByteArray();
}

int rows(const PGresult *result)
{
    return PQntuples(result);
}

QString text(const PGresult *result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QString();
    // The stated length is used, so the whole value is read.
    return QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

bool isNull(const PGresult *result, int row, int column)
{
    return PQgetisnull(result, row, column);
}

qint64 int64(const PGresult *result, int row, int column)
{
    // There is no null check: PQgetvalue gives an empty string for NULL, which, like any
    // non-numeric text, reads as 0.
    return QByteArray(PQgetvalue(result, row, column)).toLongLong();
}

QByteArray identifier(const QString &name)
{
    QByteArray quoted = name.toUtf8();
    // Embedded quotes are doubled: a"b becomes "a""b".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

QByteArray roleIdentifier(PGconn *connection, const QString &role)
{
    const QByteArray name = role.toUtf8();
    // libpq allocates the escaped name, which must be freed with PQfreemem; a null return carries
    // its reason in PQerrorMessage.
    char *escaped = PQescapeIdentifier(connection, name.constData(), size_t(name.size()));
    if (!escaped)
        throw Error(tr("角色名“%1”无效：%2").arg(role, cleaned(PQerrorMessage(connection))));
    const QByteArray result(escaped);
    PQfreemem(escaped);
    return result;
}

QString describe(PGconn *connection)
{
    return QStringLiteral("%1:%2/%3")
        .arg(QString::fromUtf8(PQhost(connection)), QString::fromUtf8(PQport(connection)),
             QString::fromUtf8(PQdb(connection)));
}

} // namespace pg
