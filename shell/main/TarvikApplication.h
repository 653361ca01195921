#pragma once
// Tarvik's application object. Its notify is the last line of defence: no exception leaves
// an event handler into Qt's event loop; the silent abort is swallowed, anything else shown.

#include <QApplication>

class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *Receiver, QEvent *Event) override;
};
