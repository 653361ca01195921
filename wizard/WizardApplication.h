#pragma once
// Morwen's application object. Its notify is the last line of defence: an exception that a
// handler let through never unwinds into Qt's event loop; the silent abort is swallowed,
// anything else shown in the wizard's error box.

#include <QApplication>

namespace morwen {

class TWizardApplication : public QApplication
{
    Q_OBJECT
public:
    TWizardApplication(int &argc, char **argv);
    bool notify(QObject *Receiver, QEvent *Event) override;
};

} // namespace morwen
