// The yardstick of bench_startup: a bare widget's first show in a program that links Qt
// Widgets only. Prints "shown <resident KiB>" once the window is exposed and painted.

#include "StartupProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(801, 548);
    ReportFirstShow(window);
    return app.exec();
}
