/*
 * Gives the inherited LAN check its own object name and window title.
 */
#include "wizard/fmuCheckRNDIS.h"

namespace morwen {

TfmCheckRNDIS::TfmCheckRNDIS(QWidget *parent) : TfmCheckLAN(parent)
{
    setObjectName(QStringLiteral("fmCheckRNDIS"));
    setWindowTitle(QStringLiteral("Проверка связи по RNDIS"));
}

} // namespace morwen
