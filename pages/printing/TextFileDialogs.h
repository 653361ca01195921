#pragma once
// The open and save dialogs of the pages whose memo holds a text file (".txt" first, then all
// files): the chosen file name, empty when cancelled.

#include <QString>

class QWidget;

QString AskOpenTextFile(QWidget *Parent);
QString AskSaveTextFile(QWidget *Parent);
