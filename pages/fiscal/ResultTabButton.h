#pragma once
// A button of a page whose outputs have the last tab to themselves: that tab comes to the front
// before the handler runs, through the request helper or, for handlers that start no driver call
// of their own, through RunHandler.

#include "shell/forms/PageControl.h"
#include "shell/forms/untRequest.h"

#include <QPushButton>

template <class Form>
QPushButton *NewResultTabButton(Form *Page, TPageControl *Groups, const char *Name, const QString &Caption,
                                const QString &Hint, void (Form::*Handler)(), bool Request)
{
    auto *btn = new QPushButton(Caption, Page);
    btn->setObjectName(QString::fromLatin1(Name));
    if (!Hint.isEmpty())
        btn->setToolTip(Hint);
    QObject::connect(btn, &QPushButton::clicked, Page,
                     [Groups] { Groups->SetActivePageIndex(Groups->PageCount() - 1); });
    if (Request)
        connectRequest(btn, Page, Handler);
    else
        connectHandler(btn, &QPushButton::clicked, Page, Handler);
    return btn;
}
