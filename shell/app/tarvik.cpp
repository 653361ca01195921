// Tarvik, the driver test program.

#include "shell/main/TarvikEntry.h"

#include <QWidget>

int main(int argc, char **argv)
{
    return RunTarvik(argc, argv, [](QWidget &Window) { Window.show(); });
}
