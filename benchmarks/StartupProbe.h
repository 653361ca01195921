#pragma once
// The child side of bench_startup: once the window is exposed and its first paint is done,
// print "shown <resident KiB>" on standard output and quit.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

inline qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class TFirstShowProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Expose && static_cast<QWindow *>(Watched)->isExposed() && !FDone) {
            FDone = true;
            // Queued: the expose itself paints the window first.
            QTimer::singleShot(0, [] {
                std::printf("shown %lld\n", static_cast<long long>(ResidentKiB()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool FDone = false;
};

// Shows the window and reports its first paint.
inline void ReportFirstShow(QWidget &Window)
{
    Window.winId(); // creates the native window, so its events can be watched
    Window.windowHandle()->installEventFilter(new TFirstShowProbe(&Window));
    Window.show();
}
