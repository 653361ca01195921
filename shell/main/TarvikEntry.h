#pragma once
// Tarvik's program entry: the application, the main window with every page, the three dialogs
// that live for the whole run, the first show, the message loop and the shutdown. Show shows
// the window (the start-up benchmark watches its first paint there).

#include <functional>

class QWidget;

int RunTarvik(int &argc, char **argv, const std::function<void(QWidget &)> &Show);
