/*
 * Lists the cash registers in a memo and starts their synchronisation with the FN counters. Both
 * lists go through RunRegisterList, which is given a register range and a callback that reads one
 * register and returns its code with the finished line. FStopFlag is shared by the stop button and
 * both lists.
 */
#include "pages/service/fmuCashTotalizer.h"

#include "pages/service/RegisterListRun.h"
#include "pages/service/ServicePageParts.h"
#include "pages/service/core/RegisterLists.h"
#include "shell/core/untDriver.h"
#include "shell/forms/ReportMemo.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace registerlist;

TfmCashTotalizer::TfmCashTotalizer(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmCashTotalizer"));
    setWindowTitle(N_("Денежные регистры"));

    Memo = CreateReportMemo(this);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto button = [this](const char *name, const char *caption, const char *hint) {
        auto *btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        // The stop button passes no hint, as it stands for no driver method.
        if (hint)
            btn->setToolTip(QString::fromLatin1(hint));
        return btn;
    };
    btnReadCashRegs = button("btnReadCashRegs", N_NOOP("Прочитать денежные регистры"), "GetCashReg");
    btnReadCashRegsEx = button("btnReadCashRegsEx", N_NOOP("Прочитать расширенные регистры (К)"), "GetCashRegEx");
    btnFNCountersSync = NewRequestButton(this, "btnFNCountersSync", "Синхронизировать регистры с счетчиками ФН",
                                         "FNCountersSync", &TfmCashTotalizer::btnFNCountersSyncClick);
    btnStop = button("btnStop", N_NOOP("Прервать"), nullptr);
    ConnectListButton(this, btnReadCashRegs, btnStop, [this] { btnReadCashRegsClick(); });
    ConnectListButton(this, btnReadCashRegsEx, btnStop, [this] { btnReadCashRegsExClick(); });
    ConnectStopButton(this, btnStop, FStopFlag);

    // The list has the page's whole width, so each value stands in view after its name's
    // column; the buttons go above it, two a row.
    auto *buttons = new QGridLayout;
    buttons->addWidget(btnReadCashRegs, 0, 0);
    buttons->addWidget(btnReadCashRegsEx, 0, 1);
    buttons->addWidget(btnFNCountersSync, 1, 0);
    buttons->addWidget(btnStop, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
    // The memo is created first and would come first in the tab order; this puts it after the
    // buttons.
    setTabOrder(btnStop, Memo);
}

void TfmCashTotalizer::btnReadCashRegsClick()
{
    // GetCashReg takes its register from RegisterNumber and leaves the name and contents in driver
    // properties, so the callback sets the number first and builds the line only after a zero
    // code. On failure the code goes back with an empty line.
    RunRegisterList(Memo, FStopFlag, GetRes(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"), CashFirst, CashLast, 0, [](TDriver &drv, int n) {
        drv.RegisterNumber = n;
        TRegisterRead r{drv.GetCashReg(), QString()};
        if (r.Code == 0)
            r.Line = RegisterLine(n, CashNameWidth, drv.NameCashReg, drv.AmountToStr(drv.ContentsOfCashRegister));
        return r;
    });
}

void TfmCashTotalizer::btnReadCashRegsExClick()
{
    RunRegisterList(Memo, FStopFlag, GetRes(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"), ExtendedFirst, ExtendedLast, 0, [](TDriver &drv, int n) {
        drv.RegisterNumber = n;
        TRegisterRead r{drv.GetCashRegEx(), QString()};
        if (r.Code == 0) {
            // Extended registers mix counts and amounts: IsCountRegister decides by number, so a
            // count is not formatted as money.
            const Currency value = drv.ContentsOfCashRegister;
            r.Line = RegisterLine(n, CashNameWidth, drv.NameCashRegEx, IsCountRegister(n) ? CountText(value) : drv.AmountToStr(value));
        }
        return r;
    });
}

// A single command, so its result goes straight to Check; the list callbacks hand their codes to
// RunRegisterList instead.
void TfmCashTotalizer::btnFNCountersSyncClick() { Check(Driver().FNCountersSync()); }
