#pragma once
// An error meant for the user: the request helper shows its message in the error box.

#include <QString>
#include <stdexcept>

class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
