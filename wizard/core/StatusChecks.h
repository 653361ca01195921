#pragma once
// Widget-free parts of the status-check and serial-number pages: the clock comparison, the
// computer's clock (tests fix it), and the serial number cut out of scanner text.

#include <QDateTime>
#include <QString>
#include <functional>

namespace morwen {

// Whole seconds between the two moments, never negative; "время совпадает" (AEqual set)
// for 0, else "<m> мин." when there are whole minutes, then " <s> сек.".
QString TimeDiffToStr(const QDateTime &A, const QDateTime &B, bool &AEqual);

// The computer's current local date and time.
QDateTime PCNow();
// Tests fix the computer's clock; an empty function restores the real one.
void SetPCClock(std::function<QDateTime()> AClock);

// The third item of a scanned "a;b;serial" text (items separated by ";", blanks or control
// characters, double quotes grouping); the text unchanged when it has fewer than three.
QString ExtractSerial(const QString &AText);
// An empty serial number or one of "0" characters only: the register has none yet.
bool IsBlankSerial(const QString &ASerial);

} // namespace morwen
