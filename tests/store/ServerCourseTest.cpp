// The course record on the ward's server beyond what both stores share: countersigning by
// title, the rules the server keeps against plain SQL, and the announcement of a note's change.
#include "TestServer.h"

#include "store/ColumnTable.h"
#include "store/CourseTypes.h"
#include "store/server/CourseSchema.h"
#include "store/server/ServerSchema.h"
#include "text/Error.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <poll.h>

using servertest::WardDatabase;

namespace {

// Turns a UTF-8 literal into the doctor titles that the countersigning rule compares.
QString title(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs call and returns the message of the Error it throws, or an empty string when it succeeds;
// other exceptions are not caught and fail the test.
template <typename Call> QString refusal(Call call)
{
    try {
        call();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

// The error code the statement was refused with, or empty when it was accepted.
QByteArray sqlRefusal(PGconn *connection, const QByteArray &sql)
{
    // Only a pg::ServerError yields its SQLSTATE; any other exception leaves the helper.
    try {
        pg::exec(connection, sql);
    } catch (const pg::ServerError &error) {
        return error.sqlState();
    }
    return QByteArray();
}

QString value(PGconn *connection, const QByteArray &sql)
{
    const pg::Result result = pg::exec(connection, sql);
    // Returns the first column of the first row as text. With no rows it returns a marker that no
    // expected value equals, instead of reading a row that does not exist.
    return pg::rows(result.get()) ? pg::text(result.get(), 0, 0) : QStringLiteral("<no row>");
}

class ServerCourseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QC_REQUIRE_SERVER();
        m_ward = std::make_unique<WardDatabase>();
        // Two residents share one title, one attending has a higher title and one doctor has none,
        // so equal, higher and missing titles can all be compared.
        m_resident = m_ward->addDoctor(QStringLiteral("王住院"), false, title("住院医师"));
        m_peer = m_ward->addDoctor(QStringLiteral("钱住院"), false, title("住院医师"));
        m_attending = m_ward->addDoctor(QStringLiteral("赵主治"), false, title("主治医师"));
        m_untitled = m_ward->addDoctor(QStringLiteral("孙医生"));
        // Notes in these tests are written through the resident's store, on the fixture's one
        // record in bed 5.
        m_writer = m_ward->openAs(m_resident);
        m_record = m_writer->insertRecord({{columns::indexOf(QStringLiteral("Bed")), QStringLiteral("5")}});
    }

    // An unsaved daily note on the fixture's record with a fixed recorded time, so drafts differ
    // only in their body.
    course::CourseNote draft(const QString &body)
    {
        course::CourseNote note;
        note.recordId = m_record;
        note.kind = course::kDaily;
        note.recordedAt = QDateTime(QDate(2026, 12, 2), QTime(10, 0));
        note.body = body;
        return note;
    }

    std::unique_ptr<WardDatabase> m_ward;
    QString m_resident, m_peer, m_attending, m_untitled;
    std::unique_ptr<ServerStore> m_writer;
    qint64 m_record = 0;
};

TEST_F(ServerCourseTest, OnlyAHigherTitleCountersignsAndTheNoteIsThenLockedForItsWriter)
{
    // One note is left unsigned and one is saved and then signed; signNote is passed 1, the
    // version of a note saved once.
    const course::CourseNote unsignedNote = m_writer->saveNote(draft(QStringLiteral("未签名")));
    const course::CourseNote note =
        m_writer->signNote(m_writer->saveNote(draft(QStringLiteral("患者神志清。"))).id, 1);
    auto attending = m_ward->openAs(m_attending);
    auto peer = m_ward->openAs(m_peer);
    auto untitled = m_ward->openAs(m_untitled);
    const QString tooLow = QStringLiteral("审签须由职称高于书写者（住院医师）的医师进行。");
    // Each row pairs a doctor with a note and the exact refusal: the writer countersigning their
    // own note, a peer of equal title, a doctor with no title, and an attending on a note not yet
    // signed. The peer and untitled rows share one message.
    const struct
    {
        PatientStoreInterface *who;
        course::CourseNote note;
        QString refusal;
    } refused[] = {
        {m_writer.get(), note, QStringLiteral("不能审签自己书写的病程记录。")},
        {peer.get(), note, tooLow},
        {untitled.get(), note, tooLow},
        {attending.get(), unsignedNote, QStringLiteral("病程记录尚未签名，不能审签。")},
    };
    // Each countersign must throw an Error with exactly that message; an accepted one yields empty
    // text and fails the comparison.
    for (const auto &[who, target, expected] : refused)
        EXPECT_EQ(refusal([&] { who->countersignNote(target.id, target.version); }), expected);

    // A five-second margin on each side of the stamp allows for the server's clock and this
    // machine's differing slightly.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const course::CourseNote countersigned = attending->countersignNote(note.id, note.version);
    EXPECT_EQ(countersigned.countersignedBy, m_attending);
    EXPECT_TRUE(countersigned.countersignedAt >= before &&
                countersigned.countersignedAt <= QDateTime::currentDateTime().addSecs(5));
    EXPECT_EQ(countersigned.signedBy, m_resident);
    EXPECT_EQ(countersigned.body, note.body);
    // Countersigning leaves the signer and the body as they were and raises the version by one.
    EXPECT_EQ(countersigned.version, note.version + 1);
    // The writer reads back the countersigned note, equal in every field.
    EXPECT_EQ(m_writer->loadNotes(m_record).back(), countersigned);

    // A copy of the countersigned note at its current version with only the body changed, so the
    // refusal comes from the countersign, as its message shows.
    course::CourseNote change = countersigned;
    change.body = QStringLiteral("审签后改的");
    EXPECT_EQ(refusal([&] { m_writer->saveNote(change); }),
              QStringLiteral("这份病程记录已由%1审签，不能再修改。").arg(m_attending));
    // A second countersign is refused even when it gives the note's current version.
    EXPECT_EQ(refusal([&] { attending->countersignNote(note.id, countersigned.version); }),
              QStringLiteral("这份病程记录已由%1审签。").arg(m_attending));
    // The trail keeps the countersigning under the countersigner.
    const std::vector<TrailEntry> trail = m_writer->history(m_record);
    // The trail row is found by this note's CountersignedBy column name; its operator and its new
    // text are both the attending's role.
    const auto row = std::find_if(trail.begin(), trail.end(), [&](const TrailEntry &entry) {
        return entry.columnName == course::noteTrailColumn(note.id, QStringLiteral("CountersignedBy"));
    });
    ASSERT_NE(row, trail.end());
    EXPECT_EQ(row->operatorName, m_attending);
    EXPECT_EQ(row->newText, m_attending);
}

TEST_F(ServerCourseTest, TheServerKeepsTheRulesAgainstPlainSql)
{
    // Plain SQL connections as each doctor's role, going around the store's own checks.
    pg::Connection resident = m_ward->as(m_resident);
    pg::Connection peer = m_ward->as(m_peer);
    pg::Connection attending = m_ward->as(m_attending);
    const QByteArray record = QByteArray::number(m_record);
    // Expected SQLSTATEs are the course-rule and archived states that the server schema defines,
    // and 42501, PostgreSQL's insufficient-privilege code, for what the role holds no right to.
    const QByteArray rule(serverschema::courseRuleState);
    const QByteArray archived(serverschema::archivedState);
    const QByteArray noRight("42501");

    // The writer is the server's; a forged writer or signature is not even accepted.
    const QString id =
        value(resident.get(), "INSERT INTO \"CourseNotes\" (\"RecordId\", \"Kind\", \"RecordedAt\", "
                              "\"Body\") VALUES (" +
                                  record +
                                  ", '日常病程记录', '2026-12-02T10:00:00+08:00', '查房') RETURNING \"Id\"");
    // A table-and-WHERE fragment naming this one note, reused after SELECT and DELETE FROM.
    const QByteArray note = "\"CourseNotes\" WHERE \"Id\" = " + id.toUtf8();
    // Writer was never sent, yet it holds the inserting role.
    EXPECT_EQ(value(resident.get(), "SELECT \"Writer\" FROM " + note), m_resident);
    // Sending Writer is refused by privilege rather than replaced; setting SignedAt directly is
    // refused the same way.
    EXPECT_EQ(
        sqlRefusal(resident.get(), "INSERT INTO \"CourseNotes\" (\"RecordId\", \"Kind\", \"RecordedAt\", "
                                   "\"Writer\") VALUES (" +
                                       record + ", '日常病程记录', 'x', 'someone')"),
        noRight);
    EXPECT_EQ(
        sqlRefusal(resident.get(),
                   "UPDATE \"CourseNotes\" SET \"SignedAt\" = '2000-01-01' WHERE \"Id\" = " + id.toUtf8()),
        noRight);

    // Another doctor neither changes, signs nor deletes it.
    for (const QByteArray &sql :
         {"UPDATE \"CourseNotes\" SET \"Body\" = 'x' WHERE \"Id\" = " + id.toUtf8(),
          "UPDATE \"CourseNotes\" SET \"SignedBy\" = session_user WHERE \"Id\" = " + id.toUtf8(),
          "DELETE FROM " + note})
        EXPECT_EQ(sqlRefusal(peer.get(), sql), rule) << sql.constData();

    // A signature names the signed-in writer with the server's time, whatever was sent.
    EXPECT_EQ(sqlRefusal(resident.get(),
                         "UPDATE \"CourseNotes\" SET \"SignedBy\" = 'someone' WHERE \"Id\" = " + id.toUtf8()),
              QByteArray());
    // The 'someone' that was sent has been replaced by the signed-in role, and SignedAt holds a
    // server time within a minute of now().
    EXPECT_EQ(value(resident.get(), "SELECT \"SignedBy\" FROM " + note), m_resident);
    EXPECT_EQ(value(resident.get(),
                    "SELECT abs(extract(epoch FROM now() - \"SignedAt\"::timestamptz)) < 60 FROM " + note),
              QStringLiteral("t"));
    EXPECT_EQ(sqlRefusal(resident.get(), "DELETE FROM " + note), rule); // signed: never deleted

    // A resident does not countersign a resident's note; an attending does, once; the writer
    // then changes it no more.
    EXPECT_EQ(sqlRefusal(peer.get(),
                         "UPDATE \"CourseNotes\" SET \"CountersignedBy\" = session_user WHERE \"Id\" = " +
                             id.toUtf8()),
              rule);
    // A countersign carrying a made-up name and a body change is accepted as a statement; the next
    // check shows what was stored.
    EXPECT_EQ(
        sqlRefusal(
            attending.get(),
            "UPDATE \"CourseNotes\" SET \"CountersignedBy\" = 'x', \"Body\" = '顺手改的' WHERE \"Id\" = " +
                id.toUtf8()),
        QByteArray());
    // The stored text is the attending's role, a slash and the original body, so the countersigner
    // was replaced by the session role and the body change was dropped.
    EXPECT_EQ(value(resident.get(), "SELECT \"CountersignedBy\" || '/' || \"Body\" FROM " + note),
              m_attending + QStringLiteral("/查房"));
    // Once the note is countersigned, the writer's own body change is refused by the course rule.
    EXPECT_EQ(
        sqlRefusal(resident.get(), "UPDATE \"CourseNotes\" SET \"Body\" = 'y' WHERE \"Id\" = " + id.toUtf8()),
        rule);

    // Condition changes are added, never changed nor removed; the server stamps them.
    EXPECT_EQ(
        sqlRefusal(resident.get(), "INSERT INTO \"ConditionChanges\" (\"RecordId\", \"Level\") VALUES (" +
                                       record + ", '病危')"),
        QByteArray());
    // Operator was not sent; the server filled in the inserting role.
    EXPECT_EQ(value(resident.get(), "SELECT \"Operator\" FROM \"ConditionChanges\""), m_resident);
    EXPECT_EQ(sqlRefusal(resident.get(), "UPDATE \"ConditionChanges\" SET \"Level\" = '一般'"), noRight);
    EXPECT_EQ(sqlRefusal(resident.get(), "DELETE FROM \"ConditionChanges\""), noRight);

    // An archived record's course record stays as it is.
    const QString draftId =
        value(resident.get(), "INSERT INTO \"CourseNotes\" (\"RecordId\", \"Kind\", "
                              "\"RecordedAt\") VALUES (" +
                                  record + ", '日常病程记录', '2026-12-02T11:00:00+08:00') RETURNING \"Id\"");
    // Archived through the store; after this the same plain SQL from the writer is refused with
    // the archived state.
    m_writer->archiveRecord(m_record);
    // Changing or deleting the draft, adding a note and adding a condition change are each refused
    // on the archived record.
    for (const QByteArray &sql :
         {"UPDATE \"CourseNotes\" SET \"Body\" = 'z' WHERE \"Id\" = " + draftId.toUtf8(),
          "DELETE FROM \"CourseNotes\" WHERE \"Id\" = " + draftId.toUtf8(),
          "INSERT INTO \"CourseNotes\" (\"RecordId\", \"Kind\", \"RecordedAt\") VALUES (" + record +
              ", '日常病程记录', '2026-12-02T12:00:00+08:00')",
          "INSERT INTO \"ConditionChanges\" (\"RecordId\", \"Level\") VALUES (" + record + ", '一般')"})
        EXPECT_EQ(sqlRefusal(resident.get(), sql), archived) << sql.constData();

    // Every accepted change is in the trail under its role, in the server's time.
    EXPECT_EQ(value(resident.get(),
                    "SELECT count(*) FROM \"PatientsHistory\" WHERE \"ColumnName\" = '病程记录#" +
                        id.toUtf8() + ".SignedBy' AND \"Operator\" = '" + m_resident.toUtf8() + "'"),
              QStringLiteral("1"));
    // The condition change inserted earlier is in the trail under the resident's role.
    EXPECT_EQ(
        value(resident.get(), "SELECT \"Operator\" FROM \"PatientsHistory\" WHERE \"ColumnName\" = '病情'"),
        m_resident);
}

TEST_F(ServerCourseTest, AnotherDesktopHearsOfANoteChangeAndOfNothingForged)
{
    // The attending's store listens while the resident writes.
    auto listener = m_ward->openAs(m_attending);
    // Drains anything already pending, so only what follows is heard.
    listener->takeChangedRecords();
    // Waits up to three seconds, polling the change socket in 100 ms steps, and returns once
    // takeChangedRecords yields anything. The poll's result goes unchecked because
    // takeChangedRecords is asked after every wait.
    const auto heard = [&] {
        std::vector<qint64> changed;
        QElapsedTimer waited;
        waited.start();
        while (changed.empty() && waited.elapsed() < 3000) {
            pollfd socket{listener->changeSocket(), POLLIN, 0};
            ::poll(&socket, 1, 100);
            changed = listener->takeChangedRecords();
        }
        return changed;
    };
    course::CourseNote note = m_writer->saveNote(draft(QStringLiteral("第一稿")));
    // Saving a note is announced as a change of its record's id.
    EXPECT_EQ(heard(), std::vector<qint64>{m_record});
    m_writer->setCondition(m_record, QStringLiteral("病重"));
    EXPECT_EQ(heard(), std::vector<qint64>{m_record});

    // A message any signed-in role may send is not believed without its trail row.
    pg::Connection peer = m_ward->as(m_peer);
    // A notification sent through plain SQL on the change channel, naming the record, has no trail
    // row behind it, so heard waits its full three seconds and returns nothing.
    pg::exec(peer.get(), QByteArray("SELECT pg_notify('") + serverschema::changeChannel + "', '" +
                             QByteArray::number(m_record) + ":c999999')");
    EXPECT_TRUE(heard().empty());
}

TEST_F(ServerCourseTest, AWardSetUpBeforeTheCourseRecordReadsNoneAndGainsItAtTheNextInit)
{
    // A note written before the course tables are taken away; it is dropped along with them.
    m_writer->saveNote(draft(QStringLiteral("升级前写的")));
    {
        pg::Connection owner = m_ward->superuser();
        // Dropping the course tables and the Title column leaves the layout of a ward set up
        // before the course record existed.
        pg::exec(owner.get(), "DROP TABLE \"CourseNotes\", \"ConditionChanges\", \"CoursePrintMarks\" CASCADE; "
                              "ALTER TABLE \"QuillcaseDoctors\" DROP COLUMN \"Title\"");
    }
    // A store opened on that layout reads no notes, no condition changes and no print mark, and it
    // refuses to save with a message naming the init command.
    auto older = m_ward->openAs(m_resident);
    EXPECT_TRUE(older->loadNotes(m_record).empty());
    EXPECT_TRUE(older->conditionChanges(m_record).empty());
    EXPECT_FALSE(older->printMark(m_record).valid);
    EXPECT_TRUE(refusal([&] {
                    older->saveNote(draft(QStringLiteral("x")));
                }).contains(QStringLiteral("quillcase-ward init")));

    // Run twice, initialisation must also be repeatable on the upgraded ward.
    for (int run = 0; run < 2; ++run) {
        pg::Connection owner = m_ward->superuser();
        serversetup::initialise(owner.get(), storeColumnList());
    }
    // The Title column came back empty, so the attending's title is set again for the countersign
    // at the end.
    serversetup::addDoctor(m_ward->superuser().get(), m_attending, QStringLiteral("赵主治"), false,
                           title("主治医师"));
    // The store opened before the upgrade can now save; only this note is listed, because the
    // earlier one was dropped with its table.
    const course::CourseNote note = older->saveNote(draft(QStringLiteral("升级后写的")));
    EXPECT_EQ(older->loadNotes(m_record), std::vector<course::CourseNote>{note});
    // The record itself survived the dropped tables and the initialisation.
    EXPECT_EQ(older->loadList().size(), 1u);
    // Signing returns the new version, and that version is what the countersign is then passed.
    EXPECT_EQ(m_ward->openAs(m_attending)
                  ->countersignNote(note.id, older->signNote(note.id, note.version).version)
                  .countersignedBy,
              m_attending);
}

} // namespace
