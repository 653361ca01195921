#pragma once
// An input with its caption on a page's grid: the label is the input's buddy and names it for
// screen readers; the caption is a source text, translated here.

class QGridLayout;
class QWidget;

void AddLabelled(QWidget *Page, QGridLayout *Grid, int Row, int Column, const char *Caption, QWidget *Input);
