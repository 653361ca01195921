#pragma once
// The silent abort: ends the current button handler without a message. The request helper
// swallows it; every other exception is shown in the error box.

#include <exception>

class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }
