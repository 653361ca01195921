/*
 * A wizard page that offers two kinds of client in a list, stores the answer in the controller's
 * Yur flag and leads on to the TfmFFD page.
 */
#include "wizard/fmuSelectClientType.h"

#include "wizard/ChoiceList.h"
#include "wizard/fmuFFD.h"

#include <QListWidget>

namespace morwen {

TfmSelectClientType::TfmSelectClientType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectClientType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
    listBox = NewChoiceList(this, QStringLiteral("Тип пользователя"), 360);
    SetChoices(listBox, {QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель")});
    listBox->move(0, 40);
}

void TfmSelectClientType::FormShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
}

void TfmSelectClientType::Next()
{
    TController &c = Controller();
    // Row 0 is the legal entity that the constructor adds first, so reordering the choices there
    // would invert this flag.
    c.Yur = listBox->currentRow() == 0;
    c.NextPageClass = PageClass<TfmFFD>();
}

void TfmSelectClientType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    CentreChoiceList(listBox);
}

} // namespace morwen
