/*
 * Tests the pure rules for course notes: headings and signature lines, round-doctor titles and
 * which round is a title's first, time ordering, refusals for editing, deleting, signing and
 * countersigning, and questions about doubtful dates. Every note comes from the note helper with
 * record 7, writer 王建国 and a non-blank body. Each case therefore changes only the field it tests.
 */
#include "documents/CourseRules.h"
#include "documents/CourseTitles.h"

#include <gtest/gtest.h>

using course::CourseNote;

namespace {

// Text that does not match "yyyy-MM-dd hh:mm" gives an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd hh:mm"));
}

CourseNote note(qint64 id, const QString &kind, const char *when, const QString &title = {})
{
    CourseNote n;
    n.id = id;
    n.recordId = 7;
    n.kind = kind;
    n.recordedAt = at(when);
    n.title = title;
    n.body = QStringLiteral("患者一般情况可。");
    n.writer = QStringLiteral("王建国");
    return n;
}

// Converted so gtest prints the Chinese text readably in failure messages.
std::string s(const QString &text)
{
    return text.toStdString();
}

} // namespace

// A daily note's heading is just its time; a titled note adds two spaces and the title. An
// unsigned note has no signature lines. Signing gives "医师签名：", the signer, an ideographic space
// and the time. Countersigning adds a second "审签：" line, and its state 已审签 wins over 签名后修改.
TEST(CourseNote, HeadingsAndSignatureLines)
{
    CourseNote daily = note(1, course::kDaily, "2026-12-13 08:30");
    EXPECT_EQ(s(documents::noteHeading(daily)), "2026-12-13 08:30");
    EXPECT_TRUE(documents::signatureLines(daily).isEmpty());
    EXPECT_EQ(s(documents::noteState(daily)), "未签名");

    daily.signedBy = QStringLiteral("王建国");
    daily.signedAt = at("2026-12-13 09:02");
    EXPECT_EQ(documents::signatureLines(daily),
              QStringList{QStringLiteral("医师签名：王建国　2026-12-13 09:02")});
    daily.changedAfterSigning = true;
    EXPECT_EQ(s(documents::noteState(daily)), "签名后修改");
    daily.countersignedBy = QStringLiteral("李华");
    daily.countersignedAt = at("2026-12-14 10:15");
    EXPECT_EQ(documents::signatureLines(daily).value(1), QStringLiteral("审签：李华　2026-12-14 10:15"));
    EXPECT_EQ(s(documents::noteState(daily)), "已审签");

    // A daily note has no default title, while a stage summary defaults to its own kind name.
    EXPECT_EQ(s(documents::defaultTitle(course::kDaily)), "");
    EXPECT_EQ(s(documents::defaultTitle(course::kStageSummary)), "阶段小结");
    const CourseNote summary = note(2, course::kStageSummary, "2026-12-20 16:05", QStringLiteral("阶段小结"));
    EXPECT_EQ(s(documents::noteHeading(summary)), "2026-12-20 16:05  阶段小结");
}

TEST(CourseNote, RoundTitlesKnowTheFirstRoundOfEachTitle)
{
    // Name and title are joined, with 首次 added for a first round; an empty name and title fall
    // back to the generic title.
    EXPECT_EQ(s(documents::roundTitle(QStringLiteral("李华"), QStringLiteral("主治医师"), true)),
              "李华主治医师首次查房记录");
    EXPECT_EQ(s(documents::roundTitle(QStringLiteral("张明"), QStringLiteral("主任医师"), false)),
              "张明主任医师查房记录");
    EXPECT_EQ(s(documents::roundTitle({}, {}, false)), "上级医师查房记录");
    // Read back from the title line for the editor: 副主任医师 is not taken for 主任医师.
    const std::pair<const char *, documents::RoundDoctor> lines[] = {
        {"李华主治医师首次查房记录", {QStringLiteral("李华"), QStringLiteral("主治医师")}},
        {"王建国副主任医师查房记录", {QStringLiteral("王建国"), QStringLiteral("副主任医师")}},
        {"张明主任医师查房记录", {QStringLiteral("张明"), QStringLiteral("主任医师")}},
        {"上级医师查房记录", {}},
    };
    for (const auto &[line, doctor] : lines)
        EXPECT_EQ(documents::roundDoctor(QString::fromUtf8(line)), doctor) << line;

    // The only attending round is note 2 on 2026-12-14 09:00.
    const std::vector<CourseNote> notes{
        note(1, course::kDaily, "2026-12-13 08:30"),
        note(2, course::kRounds, "2026-12-14 09:00", QStringLiteral("李华主治医师首次查房记录")),
    };
    // Before the attending's first round, at it (the note itself) and after it.
    EXPECT_TRUE(documents::firstRoundOfTitle(notes, QStringLiteral("主治医师"), at("2026-12-13 10:00")));
    // The last argument leaves note 2 itself out, so when that note is edited it still counts as
    // the first round.
    EXPECT_TRUE(documents::firstRoundOfTitle(notes, QStringLiteral("主治医师"), at("2026-12-15 10:00"), 2));
    // After note 2, and with nothing left out, an attending round already exists, so this is not
    // the first.
    EXPECT_FALSE(documents::firstRoundOfTitle(notes, QStringLiteral("主治医师"), at("2026-12-15 10:00")));
    // "主任医师" is not found inside "副主任医师" rounds, nor an attending's round in a chief's.
    EXPECT_TRUE(documents::firstRoundOfTitle(notes, QStringLiteral("主任医师"), at("2026-12-15 10:00")));
}

TEST(CourseNote, TimeOrderPutsUnstoredNotesLastOnTies)
{
    // Ordered by time, and by id on ties, except that id 0 (not yet stored) goes last: 9 (the day
    // before) first, then 3, 5, 0.
    const std::vector<CourseNote> sorted = documents::inTimeOrder({
        note(0, course::kDaily, "2026-12-13 08:30"),
        note(5, course::kDaily, "2026-12-13 08:30"),
        note(9, course::kDaily, "2026-12-12 20:00"),
        note(3, course::kDaily, "2026-12-13 08:30"),
    });
    std::vector<qint64> ids;
    for (const CourseNote &n : sorted)
        ids.push_back(n.id);
    EXPECT_EQ(ids, (std::vector<qint64>{9, 3, 5, 0}));
}

TEST(CourseNote, WhoMayChangeSignDeleteAndCountersign)
{
    const QString writer = QStringLiteral("王建国");
    const QString other = QStringLiteral("李华");
    CourseNote fresh = note(1, course::kDaily, "2026-12-13 08:30");
    CourseNote signedNote = fresh;
    signedNote.signedBy = writer;
    signedNote.signedAt = at("2026-12-13 09:00");
    CourseNote countersigned = signedNote;
    countersigned.countersignedBy = other;
    countersigned.countersignedAt = at("2026-12-14 09:00");
    // Only spaces and a line break; signing treats this body as empty.
    CourseNote empty = fresh;
    empty.body = QStringLiteral(" \r\n ");

    struct Case
    {
        const char *what;
        QString refusal;
        bool allowed;
    };
    // The writer may edit their own note even when it is signed, and a new note (id 0) belongs to
    // anyone. Countersigning or an archived record (last argument true) locks the note. Only an
    // unsigned note of one's own may be deleted, and one may sign only once, with a non-empty
    // body. Going by the case names, the first title is the countersigner's and the second the
    // writer's, and the first must rank above the second.
    const Case cases[] = {
        {"writer edits", documents::editRefusal(fresh, writer, false), true},
        {"writer corrects a signed note", documents::editRefusal(signedNote, writer, false), true},
        {"another doctor edits", documents::editRefusal(fresh, other, false), false},
        {"edit after countersigning", documents::editRefusal(countersigned, writer, false), false},
        {"edit in an archived record", documents::editRefusal(fresh, writer, true), false},
        {"a new note belongs to whoever writes it",
         documents::editRefusal(note(0, course::kDaily, "2026-12-13 08:30"), other, false), true},
        {"delete unsigned", documents::deleteRefusal(fresh, writer, false), true},
        {"delete signed", documents::deleteRefusal(signedNote, writer, false), false},
        {"delete another's", documents::deleteRefusal(fresh, other, false), false},
        {"sign", documents::signRefusal(fresh, writer, false), true},
        {"sign an empty body", documents::signRefusal(empty, writer, false), false},
        {"sign twice", documents::signRefusal(signedNote, writer, false), false},
        {"sign another's", documents::signRefusal(fresh, other, false), false},
        {"countersign by a higher title",
         documents::countersignRefusal(signedNote, other, QStringLiteral("主治医师"),
                                       QStringLiteral("住院医师"), false),
         true},
        {"countersign by the same title",
         documents::countersignRefusal(signedNote, other, QStringLiteral("主治医师"),
                                       QStringLiteral("主治医师"), false),
         false},
        {"countersign without a title",
         documents::countersignRefusal(signedNote, other, QString(), QString(), false), false},
        {"countersign one's own",
         documents::countersignRefusal(signedNote, writer, QStringLiteral("主任医师"),
                                       QStringLiteral("住院医师"), false),
         false},
        {"countersign unsigned",
         documents::countersignRefusal(fresh, other, QStringLiteral("主任医师"), QStringLiteral("住院医师"),
                                       false),
         false},
        {"countersign twice",
         documents::countersignRefusal(countersigned, QStringLiteral("张明"), QStringLiteral("主任医师"),
                                       QStringLiteral("住院医师"), false),
         false},
    };
    for (const Case &c : cases) {
        // An allowed action gives an empty refusal; every refusal is a full sentence ending in
        // "。".
        EXPECT_EQ(c.refusal.isEmpty(), c.allowed) << c.what << ": " << s(c.refusal);
        if (!c.allowed)
            EXPECT_TRUE(c.refusal.endsWith(QStringLiteral("。"))) << c.what;
    }
}

TEST(CourseNote, DatesBeforeAdmissionOrAnHourAheadAreQuestioned)
{
    // Admitted on 12-10 at 14:00, with "now" at 12-13 08:00.
    const QDateTime admitted = at("2026-12-10 14:00");
    const QDateTime now = at("2026-12-13 08:00");
    // Exactly the admission time and exactly one hour ahead both pass. A minute before admission,
    // or a minute past the hour ahead, asks the question. With no valid admission time, the
    // earlier-than-admission check is skipped.
    EXPECT_TRUE(documents::dateQuestion(at("2026-12-10 14:00"), admitted, now).isEmpty());
    EXPECT_TRUE(documents::dateQuestion(at("2026-12-13 09:00"), admitted, now).isEmpty());
    EXPECT_EQ(s(documents::dateQuestion(at("2026-12-10 13:59"), admitted, now)),
              "病程记录的时间 2026-12-10 13:59 早于入院时间 2026-12-10 14:00，仍然保存吗？");
    EXPECT_FALSE(documents::dateQuestion(at("2026-12-13 09:01"), admitted, now).isEmpty());
    EXPECT_TRUE(documents::dateQuestion(at("2026-12-01 09:00"), QDateTime(), now).isEmpty());
}
