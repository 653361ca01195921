#pragma once
// A button of a test that holds the driver's port for its whole run: the handler runs through
// the request helper, and the port is let go only after the buttons are back, so the status
// panel keeps the code of the run's last call rather than that of the unlocking.

#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QPushButton>

template <class Form>
void connectPortRequest(QPushButton *Button, Form *Target, void (Form::*Handler)(), void (Form::*Finally)() = nullptr)
{
    QObject::connect(Button, &QPushButton::clicked, Target, [Target, Handler, Finally] {
        RunRequest(Target, [Target, Handler] { (Target->*Handler)(); });
        RunHandler(Target, [Target, Finally] {
            if (Finally)
                (Target->*Finally)();
            if (DriverExists())
                Driver().UnlockPort();
        });
    });
}
