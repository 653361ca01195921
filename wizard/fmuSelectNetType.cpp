/*
 * A wizard page that asks how the register is linked to the OFD and branches to the parameter page
 * for that link. The row number itself goes into the controller as NetType, so the order of the
 * choices must match the cases in Next.
 */
#include "wizard/fmuSelectNetType.h"

#include "wizard/ChoiceList.h"
#include "wizard/fmuEthernetParams.h"
#include "wizard/fmuRNDISParams.h"
#include "wizard/fmuWiFiParams.h"

#include <QListWidget>

namespace morwen {

TfmSelectNetType::TfmSelectNetType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectNetType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ОФД"));
    listBox = NewChoiceList(this, QStringLiteral("Тип подключения к ОФД"), 360);
    SetChoices(listBox, {QStringLiteral("Ethernet"), QStringLiteral("WiFi"), QStringLiteral("RNDIS")});
    listBox->move(0, 40);
}

void TfmSelectNetType::FormShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
}

void TfmSelectNetType::Next()
{
    TController &c = Controller();
    const int row = listBox->currentRow();
    c.NetType = row;
    // Cleared before the switch, so that coming back and choosing row 0 after an earlier row 2
    // does not leave the flag set.
    c.IsRNDIS = false;
    switch (row) {
    case 0: c.NextPageClass = PageClass<TfmEthernetParams>(); break;
    case 1: c.NextPageClass = PageClass<TfmWiFiParams>(); break;
    case 2:
        c.NextPageClass = PageClass<TfmRNDISParams>();
        c.IsRNDIS = true;
        break;
    default: break; // nothing chosen: the frame stays
    }
}

void TfmSelectNetType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    CentreChoiceList(listBox);
}

} // namespace morwen
