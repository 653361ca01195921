#pragma once
// A page's request buttons from a table of (object name, caption, hint, handler), laid out in a
// grid filled column by column: the constructor reads like the page's button table.

#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QList>
#include <QPushButton>

template <class Form>
struct TButtonDef
{
    const char *name;
    const char *caption; // source text; the main window translates the page
    const char *hint;
    void (Form::*handler)();
};

// Rows buttons a column; every button runs its handler as a page request.
template <class Form, std::size_t N>
QList<QPushButton *> AddButtonGrid(Form *Page, QGridLayout *Grid, int Rows, const TButtonDef<Form> (&Defs)[N])
{
    QList<QPushButton *> created;
    for (const TButtonDef<Form> &b : Defs) {
        auto *btn = new QPushButton(QString::fromUtf8(b.caption), Page);
        btn->setObjectName(QString::fromLatin1(b.name));
        btn->setToolTip(QString::fromUtf8(b.hint));
        connectRequest(btn, Page, b.handler);
        Grid->addWidget(btn, int(created.size()) % Rows, int(created.size()) / Rows);
        created.append(btn);
    }
    return created;
}
