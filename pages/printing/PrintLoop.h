#pragma once
// The text pages' print loop: each line printed with PrintStringWithFont on the GUI thread,
// window messages processed between lines so that "Прервать" (StopButton, a stop button of
// the page: on while the loop runs) and the main window's close can stop it; a refused line
// ends it silently. SetInputs sets every input but the line, before each line.

#include <QStringList>
#include <functional>

class QPushButton;
class TDriver;

void PrintLinesWithFont(const QStringList &Lines, bool &Stop, QPushButton *StopButton,
                        const std::function<void(TDriver &)> &SetInputs);
