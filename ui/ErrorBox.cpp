#include "ui/ErrorBox.h"
#include "text/Error.h"
#include "text/Reasons.h"
#include "ui/Dialogs.h"

QString errorBoxText(const QString &message)
{
    // A reason the system or the engine gave in English is shown in Chinese.
    const QString text = text::withChineseReason(message);
    if (!text.isEmpty() && (text.back().unicode() <= 46 || text.back() == QChar(0x3002)))
        return text;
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
