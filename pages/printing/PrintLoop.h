#pragma once
// The text pages' print loop: each line printed with PrintStringWithFont on the GUI thread,
// window messages processed between lines so that "Прервать" (StopButton, on while the loop
// runs) and the main window's close can stop it; a refused line ends it silently.

#include <QStringList>

class QPushButton;

void PrintLinesWithFont(const QStringList &Lines, bool &Stop, QPushButton *StopButton);
