#pragma once
// An input with its caption on a page's grid: the label is the input's buddy and names it for
// screen readers; the caption is a source text, translated here.

class QGridLayout;
class QSpinBox;
class QWidget;

void AddLabelled(QWidget *Page, QGridLayout *Grid, int Row, int Column, const char *Caption, QWidget *Input);

// A named spin box from Min to Max showing Value.
QSpinBox *NewSpinBox(QWidget *Page, const char *Name, int Min, int Max, int Value);
