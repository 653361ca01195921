#pragma once
// Runs a page's handlers so that no exception reaches Qt's event loop.
//
// RunRequest: EnableButtons(false), the body, then EnableButtons(true) in every case; the
// silent abort (EAbort) ends the body without a message, any other exception is shown in
// the error box once the buttons are back. The driver's sequence lock is held from before the
// body until the buttons are back (the status panel reads there), so a body's set-call-read
// never interleaves with a worker's (TDriverThread). A body therefore never waits for a
// driver worker. The lock is let go only while the body processes window messages
// (TLongLoop::ProcessMessages) or shows a modal box (MessageBoxes.h): workers go on then,
// and a long loop's every step sets its inputs again. Every driver-call button uses it:
//     connectRequest(btnFeedDocument, this, &TfmPrintText::btnFeedDocumentClick);
// RunHandler: the same without the buttons, for handlers that start no driver call.
//
// Errors are exceptions derived from std::exception whose what() is UTF-8 text.

#include "shell/forms/BaseForm.h"

#include <QAbstractButton>
#include <exception>
#include <functional>

// The application title: the caption of the error boxes (the main window sets it).
QString ApplicationTitle();
void SetApplicationTitle(const QString &Title);

// The message of an exception in flight, empty for the silent abort.
QString ExceptionMessage(std::exception_ptr Error);
// Shows the exception's message in the error box (nothing for the silent abort).
void HandleException(QWidget *Parent, std::exception_ptr Error);

void RunRequest(TBaseForm *Form, const std::function<void()> &Body);
// How often the GUI thread has processed window messages while a request held the driver's
// lock (a message loop or modal box not let through TDriverLockPause): each is reported as a
// warning, and page tests expect none.
int RequestLockBreaches();
void RunHandler(QWidget *Parent, const std::function<void()> &Body);

template <class Form>
QMetaObject::Connection connectRequest(QAbstractButton *Button, Form *Target, void (Form::*Handler)())
{
    return QObject::connect(Button, &QAbstractButton::clicked, Target,
                            [Target, Handler] { RunRequest(Target, [Target, Handler] { (Target->*Handler)(); }); });
}

// Any signal to a handler of the form, through RunHandler.
template <class Sender, class Signal, class Form>
QMetaObject::Connection connectHandler(Sender *Source, Signal Sig, Form *Target, void (Form::*Handler)())
{
    return QObject::connect(Source, Sig, Target,
                            [Target, Handler] { RunHandler(Target, [Target, Handler] { (Target->*Handler)(); }); });
}
