/*
 * Checks a quality-rules file and stores its text as the ward's shared setting in PostgreSQL. run
 * reads the file as UTF-8 and has quality::applyRulesText parse it against the built-in rules.
 * Only after both checks pass does it connect and upsert the text under one settings key. Any
 * Error along the way is printed to stderr and turns into exit status 1.
 */
#include "ward/QualityRulesCommand.h"

#include "quality/BuiltInRules.h"
#include "quality/RulesFile.h"
#include "store/server/PgConnection.h"
#include "text/Error.h"

#include <QFile>
#include <QStringDecoder>

#include <cstdio>

namespace wardquality {

namespace {

// The settings key the program reads the shared copy under.
const QString settingName = QStringLiteral("QualityRules");

void say(FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

int run(const QStringList &arguments)
{
    // The command takes exactly a connection string and a file path; any other count prints usage
    // and exits with status 2.
    if (arguments.size() != 2) {
        say(stderr, QString::fromUtf8("用法：quillcase-ward %1 <连接串> <quality.conf>").arg(command));
        return 2;
    }
    try {
        QFile file(arguments[1]);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QString::fromUtf8("无法读取“%1”：%2").arg(arguments[1], file.errorString()));
        const QByteArray bytes = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        // A decoding error rejects the file before anything reaches the server, rather than
        // storing replacement characters.
        if (decoder.hasError())
            throw Error(QString::fromUtf8("“%1”不是 UTF-8 文本，未保存到病区服务器。").arg(arguments[1]));
        try {
            quality::applyRulesText(text, quality::builtInRules());
        } catch (const Error &error) {
            // Prefixes the parser's message with the file name, so the reason printed says which
            // file was refused.
            throw Error(QString::fromUtf8("“%1”%2未保存到病区服务器。").arg(arguments[1], error.message()));
        }
        pg::Connection connection = pg::connect(arguments[0]);
        // ON CONFLICT on Name keeps a single row per setting name, so a second run replaces the
        // stored value instead of failing.
        pg::exec(connection.get(),
                 "INSERT INTO \"QuillcaseWardSettings\" (\"Name\", \"Value\") VALUES ($1, $2) "
                 "ON CONFLICT (\"Name\") DO UPDATE SET \"Value\" = EXCLUDED.\"Value\"",
                 {pg::textValue(settingName), pg::textValue(text.trimmed().isEmpty() ? QString() : text)});
        say(stdout,
            text.trimmed().isEmpty()
                ? QString::fromUtf8("已清除病区共用的质控规则，各电脑改用各自数据文件夹中的 quality.conf")
                : QString::fromUtf8("已保存病区共用的质控规则（%1）").arg(arguments[1]));
        return 0;
    } catch (const Error &error) {
        say(stderr, error.message());
        return 1;
    }
}

} // namespace wardquality
