#pragma once
// The network listener's handling of what arrives: bytes to text, the lines of an arrival, the
// port text and the saved file, and the bounds that keep a flood of data from taking the
// program down.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace cashcontrol {

// One notification reads at most this much; the rest waits for the next turn of the event loop.
constexpr qsizetype MaxReadSize = 64 * 1024;
// Accepted TCP connections at once; a further one closes the connection idle longest.
constexpr int MaxConnections = 16;
// The memo keeps the newest lines within both bounds, dropping the oldest first (the text bound
// cuts a sixteenth below itself at a time).
constexpr int MaxMemoLines = 100000;
constexpr int MaxMemoChars = 16 * 1024 * 1024;

// The received bytes as text: CP1251, or CP866 converted to CP1251 first.
QString GetLineData(const QByteArray &Data, bool CP866);

// The lines of a text: CR LF, LF and a lone CR each end one, and a final break starts no
// further line, so "a\r\nb\r\n" and "a\nb" both give two lines and "" gives none.
QStringList SplitLines(const QString &Text);

// Received text as the memo shows it: a NUL shows as the symbol for null (U+2400), which no
// received byte gives; a NUL would end the memo's text for assistive technology.
QString MemoText(const QString &Text);

// The port typed by the user: a decimal number 1 to 65535, nothing else.
std::optional<quint16> PortNumber(const QString &Text);

// The memo's lines as the saved file holds them: CP1251, every line ended by CR LF, a NUL
// where the memo shows its symbol.
QByteArray FileData(const QStringList &Lines);

} // namespace cashcontrol
