/*
 * Checks the phrase files kept in the source tree's data folder. Twelve files must be non-empty
 * strict GBK, use only CR LF and end with CR LF. The program's decoder must also read them exactly
 * as a GB18030 decoder does. Further tests check content: 56 distinct ethnic groups, minimum line
 * counts and no blank lines. Every name in differential.txt needs a full section in
 * differentials.txt, and the discharge and death templates need the sections their windows use. A
 * file that cannot be opened reads as empty bytes, which the tests assert against.
 */
#include "phrases/PhraseFields.h"
#include "phrases/Sections.h"
#include "text/PhraseFile.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <gtest/gtest.h>

// The phrase files shipped in data/: GBK with CR LF, read back exactly as written.
namespace {

// Built from the source-directory macro, so the tests read the files in the source tree.
const QString kFolder = QStringLiteral(QC_SOURCE_DIR "/data/");

QByteArray bytesOf(const QString &name)
{
    QFile file(kFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// GBK proper: ASCII, or a lead byte 81–FE with a trail byte 40–FE other than 7F.
// (GB18030's four-byte forms have a digit as second byte and fail here.)
bool isStrictGbk(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80)
            continue;
        // A lead byte at the very end has no trail byte and fails. For example, B0 A1 passes as a
        // pair, while a lone B0 as the last byte fails here.
        if (b == 0x80 || b == 0xFF || i + 1 >= bytes.size())
            return false;
        const auto t = static_cast<unsigned char>(bytes.at(++i));
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
    }
    // Byte pairs inside the allowed ranges can still map to nothing, so a decode without errors or
    // replacement characters is required as well.
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    const QString text = gb.decode(bytes);
    return !gb.hasError() && !text.contains(QChar::ReplacementCharacter);
}

// Every CR must be followed by LF and every LF preceded by CR. So "a\nb" fails at the LF, "a\r"
// fails at the final CR, and empty input passes.
bool hasOnlyCrLf(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n'))
            return false;
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return false;
    }
    return true;
}

QStringList linesOf(const QString &name)
{
    return text::readPhraseLines(kFolder + name);
}

} // namespace

TEST(StarterLibrary, TwelveFilesInGbkWithCrLf)
{
    // Three fixed files plus the file of each phrase field; asserting 12 means the phrase fields
    // supply nine names.
    QStringList names{"differential.txt", "differentials.txt", "examine.txt"};
    for (const phrases::PhraseField &field : phrases::phraseFields())
        names << field.fileName;
    ASSERT_EQ(names.size(), 12);
    for (const QString &name : names) {
        const QByteArray bytes = bytesOf(name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_TRUE(isStrictGbk(bytes)) << name.toStdString();
        EXPECT_TRUE(hasOnlyCrLf(bytes)) << name.toStdString();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name.toStdString();
        // The program's reader must take them as GBK, not mistake them for UTF-8.
        QStringDecoder gb("GB18030");
        EXPECT_EQ(text::decodePhraseBytes(bytes, name), gb.decode(bytes)) << name.toStdString();
    }
}

TEST(StarterLibrary, ListsADoctorExpects)
{
    const QStringList minzu = linesOf("minzu.txt");
    // The first line is 汉族, and all 56 lines are distinct and end in 族.
    ASSERT_EQ(minzu.size(), 56);
    EXPECT_EQ(minzu.front(), "汉族");
    EXPECT_EQ(QSet<QString>(minzu.begin(), minzu.end()).size(), 56);
    for (const QString &group : minzu)
        EXPECT_TRUE(group.endsWith("族")) << group.toStdString();

    EXPECT_EQ(linesOf("examine.txt").front(), "血常规");
    for (const char *name : {"Occupation.txt", "complaints.txt", "diagnosis.txt", "PresentIllness.txt",
                             "pasthistory.txt", "privatehistory.txt", "familyhistory.txt", "Pripro3.txt"}) {
        const QStringList lines = linesOf(name);
        // At least five lines, none blank after trimming.
        EXPECT_GE(lines.size(), 5) << name;
        for (const QString &line : lines)
            EXPECT_FALSE(line.trimmed().isEmpty()) << name;
    }
}

TEST(StarterLibrary, EveryDifferentialNameHasASection)
{
    const QStringList names = linesOf("differential.txt");
    const QStringList lines = linesOf("differentials.txt");
    for (const char *required : {"社区获得性肺炎", "慢性阻塞性肺疾病急性加重", "支气管哮喘", "高血压病",
                                 "冠心病", "心力衰竭", "2型糖尿病", "上消化道出血", "急性胰腺炎", "脑梗死"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(required))) << required;
    for (const QString &name : names) {
        ASSERT_FALSE(name.isEmpty());
        // Each section needs at least four lines, starts with 诊断依据：, contains 鉴别诊断： and holds no
        // other section header.
        const QStringList body = phrases::sectionBody(lines, name);
        ASSERT_GE(body.size(), 4) << name.toStdString();
        EXPECT_EQ(body.front(), "诊断依据：") << name.toStdString();
        EXPECT_TRUE(body.contains("鉴别诊断：")) << name.toStdString();
        for (const QString &line : body)
            EXPECT_FALSE(line.contains("<section.")) << name.toStdString();
    }
}

TEST(StarterLibrary, DischargeAndDeathFilesStartTheirWindowsSections)
{
    // Filled sections need at least one line of body; present sections only need their header, and
    // an index below the line count counts as found.
    const struct
    {
        const char *file;
        QStringList filled; // sections the window is prefilled from, with text
        QStringList present;
    } files[] = {
        {"discharge.txt", {"诊疗经过", "出院情况", "出院医嘱"}, {}},
        {"death.txt", {"诊疗经过"}, {"死亡原因"}},
    };
    for (const auto &f : files) {
        const QByteArray bytes = bytesOf(f.file);
        ASSERT_FALSE(bytes.isEmpty()) << f.file;
        EXPECT_TRUE(isStrictGbk(bytes)) << f.file;
        EXPECT_TRUE(hasOnlyCrLf(bytes) && bytes.endsWith("\r\n")) << f.file;
        const QStringList lines = linesOf(f.file);
        for (const QString &name : f.filled)
            EXPECT_GE(phrases::sectionBody(lines, name).size(), 1) << f.file << " " << name.toStdString();
        for (const QString &name : f.present)
            EXPECT_LT(phrases::sectionHeaderIndex(lines, name), lines.size())
                << f.file << " " << name.toStdString();
    }
    // The discharge advice section's text must mention 门诊随诊.
    EXPECT_TRUE(phrases::sectionText(linesOf("discharge.txt"), "出院医嘱").contains("门诊随诊"));
}
