#pragma once
#include <QString>
#include <stdexcept>

// The one exception type of the program. Handlers let it through; the error box
// shows its message (with a full stop appended where needed), and the details, when there
// are any (another program's own words, say), behind the box's "详细信息" button.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, const QString &details = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details)
    {
    }
    const QString &message() const { return m_message; }
    const QString &details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};
