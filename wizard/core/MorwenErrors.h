#pragma once
// Morwen refuses a step by raising: EWizardError carries the text the error box shows,
// EAbort ends the step silently (after the operator declined a question).

#include <QString>
#include <exception>
#include <stdexcept>

namespace morwen {

class EWizardError : public std::runtime_error
{
public:
    explicit EWizardError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A failing driver operation: "Ошибка <code>, <text>" (or "<code>, <text>" from a probe).
class EDriverError : public EWizardError
{
public:
    EDriverError(int code, const QString &message) : EWizardError(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// A text that should hold a decimal number does not.
class EConvertError : public EWizardError
{
public:
    using EWizardError::EWizardError;
};

class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }

} // namespace morwen
