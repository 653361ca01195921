#pragma once
// Tarvik's program entry: the application, the main window with every page, the three dialogs
// that live for the whole run, the first show, the message loop and the shutdown. Show shows
// the window (the start-up benchmark watches its first paint there).

#include <functional>

class QWidget;
class TfmMain;

int RunTarvik(int &argc, char **argv, const std::function<void(QWidget &)> &Show);

// The rest of the start for a window created with TfmMain::CreateWindowFirst: its remaining
// creation steps (FinishCreation), then the three dialogs that live for the whole run. They run
// once, as soon as the window's first paint is done, and in any case before the first input
// event that acts (a button, key, wheel or touch, a shortcut, a drag) or close request reaches
// any object, so nobody reaches a page before it is created, initialised and restored.
void FinishStartAfterFirstPaint(TfmMain &Window);
