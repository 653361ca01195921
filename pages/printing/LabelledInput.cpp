/*
 * Puts a caption and its input in neighbouring cells, so one call takes up Column and Column + 1
 * of the row.
 */
#include "pages/printing/LabelledInput.h"

#include "shell/core/LangUtils.h"

#include <QGridLayout>
#include <QLabel>

void AddLabelled(QWidget *Page, QGridLayout *Grid, int Row, int Column, const char *Caption, QWidget *Input)
{
    auto *label = new QLabel(N_(Caption), Page);
    label->setBuddy(Input);
    Input->setAccessibleName(label->text());
    Grid->addWidget(label, Row, Column);
    Grid->addWidget(Input, Row, Column + 1);
}
