#pragma once
// "Полное состояние": the long and short status, the device metrics, every device table with
// every field value, all cash and all operation registers, as one plain-text report. The
// report keeps the window alive between device calls and stops on its page's flag; a stop or a
// failing call ends it with one line, the lines so far stay.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace fullstatus {

constexpr int ValueWidth = 24;
constexpr int BoolWidth = 33;
constexpr int SeparatorWidth = 52;

struct TReportTarget
{
    // New lines as they are written (the text area grows during the run).
    std::function<void(const QStringList &)> Append;
    // Lets the window process pending messages (the stop button among them).
    std::function<void()> ProcessMessages;
    const bool *StopFlag = nullptr;
};

// Runs the whole report on the GUI thread, the driver's lock held by the caller. Exceptions
// other than a stop or a failing driver call pass, after the lines so far were appended.
void BuildFullStatus(const TReportTarget &Target);

// The saved file: windows-1251, CR LF after every line, no byte-order mark; no line, no byte.
QByteArray ReportFileData(const QStringList &Lines);
// Written atomically; raises UserError naming the file when it cannot be written.
void SaveReportFile(const QString &FileName, const QStringList &Lines);

} // namespace fullstatus
