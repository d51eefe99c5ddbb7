#include "ui/ErrorBox.h"
#include "text/Error.h"
#include "text/Reasons.h"
#include "ui/Dialogs.h"

namespace {
// Chinese text: ideographs, CJK and full-width punctuation, and the curly quotes that
// close a quoted name.
bool isChinese(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x2e80 || (u >= 0x2018 && u <= 0x201d) || u == 0x2026;
}

bool endsChineseSentence(QChar c)
{
    return c == QChar(0x3002) || c == QChar(0xff01) || c == QChar(0xff1f) || c == QChar(0x2026);
}
} // namespace

QString errorBoxText(const QString &message)
{
    // A reason the system or the engine gave in English is shown in Chinese.
    QString text = text::withChineseReason(message);
    // A Chinese reason that kept the English stop of the text it replaced.
    if (text.size() > 1 && text.back() == QLatin1Char('.') && isChinese(text.at(text.size() - 2)))
        text.back() = QChar(0x3002);
    if (!text.isEmpty() && text.back().unicode() <= 46)
        return text;
    // The program's own Chinese messages end with one Chinese full stop, never with a
    // second stop after their own; an English message (the engine's) keeps the plain ".".
    if (!text.isEmpty() && endsChineseSentence(text.back()))
        return text;
    if (!text.isEmpty() && isChinese(text.back()))
        return text + QChar(0x3002);
    return text + QLatin1Char('.');
}

void showError(const Error &error)
{
    if (error.details().isEmpty())
        Dialogs::current().error(errorBoxText(error.message()));
    else
        Dialogs::current().error(errorBoxText(error.message()), error.details());
}

bool runHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Error &e) {
        showError(e);
    } catch (const std::exception &e) {
        Dialogs::current().error(errorBoxText(QString::fromLocal8Bit(e.what())));
    }
    return false;
}
