#pragma once
// Reading back a PDF the program wrote, through poppler's pdftotext: the pages as laid out,
// and every word with its box on the paper.
#include <QProcess>
#include <QRectF>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

inline QByteArray runPoppler(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The pages of a PDF as pdftotext lays them out (each page ends with a form feed).
inline QStringList pdfPages(const QString &pdf)
{
    QStringList pages =
        QString::fromUtf8(runPoppler("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"})).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word
{
    int page;
    QString text;
    QRectF box; // millimetres from the paper's top left corner
};

inline QList<Word> pdfWords(const QString &pdf)
{
    QXmlStreamReader xml(runPoppler("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}));
    QList<Word> words;
    int page = 0;
    const double mm = 25.4 / 72.0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const QPointF topLeft(a.value("xMin").toDouble() * mm, a.value("yMin").toDouble() * mm);
            const QPointF bottomRight(a.value("xMax").toDouble() * mm, a.value("yMax").toDouble() * mm);
            words.append({page, xml.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return words;
}

} // namespace
