#pragma once
// The named spin boxes of the pages.

class QSpinBox;
class QWidget;

// From Min to Max showing Value.
QSpinBox *NewSpinBox(QWidget *Parent, const char *Name, int Min, int Max, int Value);

// Over the whole int range (the driver's integer inputs have no bounds of their own); with a hint
// naming the driver property it sets.
QSpinBox *NewSpin(QWidget *Parent, const char *Name, int Value);
QSpinBox *NewSpin(QWidget *Parent, const char *Name, const char *Hint, int Value);
