// quillcase-ward: sets a ward's PostgreSQL database up for the program.
//   quillcase-ward init <connection>
//   quillcase-ward add-doctor [--admin] [--title <title>] <connection> <role> <display name>
//   quillcase-ward import <connection> <data/Quillcase.dat>
//   quillcase-ward set-quality-rules <connection> <quality.conf>
#include "store/StoreColumnList.h"
#include "store/server/PgConnection.h"
#include "store/server/ServerSetup.h"
#include "store/ward/WardImport.h"
#include "text/ProgressSteps.h"
#include "ward/QualityRulesCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Writes the text plus a newline as UTF-8 bytes, so the Chinese messages come out as UTF-8
// whatever the locale.
void say(FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int usage()
{
    say(stderr,
        QString::fromUtf8(
            "用法：\n"
            "  quillcase-ward init <连接串>\n"
            "  quillcase-ward add-doctor [--admin] [--title <职称>] <连接串> <角色名> <医生姓名>\n"
            "    职称为 住院医师、主治医师、副主任医师 或 主任医师；审签须由职称高于书写者的医师进行\n"
            "  quillcase-ward import <连接串> <data/Quillcase.dat>\n"
            "  quillcase-ward set-quality-rules <连接串> <quality.conf>\n"
            "连接串为 libpq 的连接串或 URI，例如 postgresql://ward7.example/quillcase"));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // mid(1) drops the program path, so the first remaining word names the command.
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    // set-quality-rules parses its own arguments and handles its own errors, so it returns before
    // the option loop and the try block below.
    if (command == wardquality::command)
        return wardquality::run(arguments);
    bool administrator = false;
    QString title;
    // Options are taken from the front only while more than three words remain, so the last three
    // always stay as connection, role and name; for example, --admin --title 主治医师 c r n goes from
    // 6 words to 5, then to 3, and stops.
    while (command == QStringLiteral("add-doctor") && arguments.size() > 3) {
        if (arguments.value(0) == QStringLiteral("--admin")) {
            administrator = true;
            arguments.removeFirst();
        } else if (arguments.value(0) == QStringLiteral("--title")) {
            title = arguments.value(1);
            // Removes the flag and its value together; a --title followed by only three words
            // takes the connection string as its title and leaves two words, which ends at usage.
            arguments.remove(0, 2);
        } else {
            break;
        }
    }
    try {
        if (command == QStringLiteral("init") && arguments.size() == 1) {
            pg::Connection connection = pg::connect(arguments[0]);
            serversetup::initialise(connection.get(), storeColumnList());
            say(stdout, QString::fromUtf8("病区数据库已建立：%1").arg(pg::describe(connection.get())));
            return 0;
        }
        if (command == QStringLiteral("add-doctor") && arguments.size() == 3) {
            pg::Connection connection = pg::connect(arguments[0]);
            serversetup::addDoctor(connection.get(), arguments[1], arguments[2], administrator, title);
            // %4 is empty when there is no title; otherwise it is a comma-led title clause.
            say(stdout,
                QString::fromUtf8("已添加%1“%2”（角色 %3%4）")
                    .arg(QString::fromUtf8(administrator ? "管理员" : "医生"), arguments[2], arguments[1],
                         title.isEmpty() ? QString() : QString::fromUtf8("，职称 ") + title));
            return 0;
        }
        if (command == QStringLiteral("import") && arguments.size() == 2) {
            pg::Connection connection = pg::connect(arguments[0]);
            // A large ward's import takes minutes: a line at every tenth of the records.
            progress::Steps steps(QString::fromUtf8("已导入 "));
            // Progress lines go to stderr and are flushed at once, so they show while importFile
            // is still running and stay apart from the summary on stdout.
            const progress::Listening listening([&steps](qint64 done, qint64 total, progress::Unit unit) {
                if (const auto line = steps.line(done, total, unit)) {
                    say(stderr, *line);
                    std::fflush(stderr);
                }
            });
            const wardimport::Counts counts = wardimport::importFile(connection.get(), arguments[1]);
            // QString::arg fills the lowest remaining placeholder number first, so the chained
            // calls fill %1 to %8 in order: records, archived, trail, pictureFolders, pictures,
            // notes, conditionChanges, printMarks. Each matches its number in the text.
            say(stdout,
                QString::fromUtf8("已导入 %1 份病历（其中 %2 份已归档）、%3 条修改记录、%6 条病程记录、"
                                  "%7 次病情变化、%8 个续打位置和 %4 个图片文件夹（共 %5 个图片文件）")
                    .arg(counts.records)
                    .arg(counts.archived)
                    .arg(counts.trail)
                    .arg(counts.pictureFolders)
                    .arg(counts.pictures)
                    .arg(counts.notes)
                    .arg(counts.conditionChanges)
                    .arg(counts.printMarks));
            return 0;
        }
    } catch (const Error &error) {
        say(stderr, error.message());
        return 1;
    }
    // Reached for an unknown command or a wrong word count, including add-doctor left with other
    // than three words after its options.
    return usage();
}
