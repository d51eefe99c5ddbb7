#include "search/PinyinTable.h"

#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The source data, unpacked by python3 (which the tests need anyway) and read here with a parser of
// its own, so the generator's reading of the file is checked, not repeated.
QByteArray unihanReadings()
{
    QProcess unpack;
    unpack.start("python3", {"-c", "import bz2, sys; sys.stdout.buffer.write(bz2.open(sys.argv[1]).read())",
                             "/usr/share/unicode/Unihan_Readings.txt.bz2"});
    unpack.waitForFinished(60000);
    return unpack.readAllStandardOutput();
}

QString toneless(QString reading)
{
    QString out;
    for (QChar c : reading.normalized(QString::NormalizationForm_D)) {
        if (c.unicode() == 0x0308 && out.endsWith('u'))
            out.back() = 'v';
        else if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.toLower();
}

} // namespace

TEST(PinyinTable, HoldsEveryReadingOfTheSourceForSampledCharacters)
{
    const QByteArray data = unihanReadings();
    ASSERT_GT(data.size(), 1000000);

    // Every 50th character of the unified block GBK holds whole, and the polyphones searches rely on.
    QSet<char32_t> sample;
    for (char32_t c = 0x4E00; c <= 0x9FA5; c += 50)
        sample.insert(c);
    for (QChar c : QStringLiteral("重长血塞膀行乐还率省曾参"))
        sample.insert(c.unicode());

    QMap<char32_t, QSet<QString>> expected;
    const QSet<QByteArray> fields{"kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013"};
    for (const QByteArray &line : data.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3 || !line.startsWith("U+") || !fields.contains(parts[1]))
            continue;
        const char32_t c = parts[0].mid(2).toUInt(nullptr, 16);
        if (!sample.contains(c))
            continue;
        for (const QString &entry : QString::fromUtf8(parts[2]).split(' ', Qt::SkipEmptyParts))
            for (const QString &reading : entry.section(':', -1).split(','))
                expected[c].insert(toneless(reading));
    }
    ASSERT_GT(expected.size(), 400);

    int checked = 0;
    for (char32_t c : sample) {
        const QStringList readings = PinyinTable::readingsOf(c);
        EXPECT_EQ(QSet<QString>(readings.begin(), readings.end()), expected.value(c))
            << QString(QChar(c)).toStdString();
        EXPECT_EQ(readings.size(), QSet<QString>(readings.begin(), readings.end()).size()) << "no repeats";
        ++checked;
    }
    EXPECT_GT(checked, 400);
}

TEST(PinyinTable, CoversGbkOnly)
{
    // The unified block GBK holds whole has readings, but for a few measure characters read as two
    // syllables (兙 瓧) that the source gives none. A character beyond GBK (U+3500 has a reading in
    // the source), signs and ASCII have none.
    int without = 0;
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c)
        without += PinyinTable::readingsOf(c).isEmpty();
    EXPECT_LE(without, 10);
    EXPECT_TRUE(PinyinTable::readingsOf(U'瓧').isEmpty());
    EXPECT_GT(PinyinTable::characterCount(), 20900);
    for (char32_t c : {char32_t(0x9FA6), char32_t(0x3500), char32_t(0x20000), char32_t('a'), char32_t(0xFF0C),
                       char32_t(0x1F600)})
        EXPECT_TRUE(PinyinTable::readingsOf(c).isEmpty()) << std::hex << quint32(c);
    // ü is written v.
    const QStringList green = PinyinTable::readingsOf(U'绿');
    EXPECT_EQ(QSet<QString>(green.begin(), green.end()), (QSet<QString>{"lv", "lu"}));
}
