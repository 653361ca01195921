#pragma once
// The register lists of the register pages: a caption block, one line a register, ended by the
// stop line or the error line. The list runs on the GUI thread and lets the window process its
// messages after every register, so "Прервать" works.

#include <QString>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class TPage;
class TDriver;

// One register read: the result code and, on success, its line.
struct TRegisterRead
{
    int Code = 0;
    QString Line;
};

// QuietCode: a result code that ends the list without the error line (0: none).
void RunRegisterList(QPlainTextEdit *Memo, bool &StopFlag, const QString &Caption, int First, int Last, int QuietCode,
                     const std::function<TRegisterRead(TDriver &, int)> &Read);

// A list button: Body runs through the request helper with Stop on for the run and off after
// it on every path. Stop, the page's stop button, sets StopFlag.
void ConnectListButton(TPage *Page, QPushButton *Button, QPushButton *Stop, std::function<void()> Body);
void ConnectStopButton(TPage *Page, QPushButton *Stop, bool &StopFlag);
