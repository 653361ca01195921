/*
 * Reads the operation registers one by one through RunRegisterList and shows them in the memo. The
 * callback does one device read per call and returns its code with the finished line. Registers
 * that form the two halves of a larger number also get a total, on the line of the high half.
 * FStopFlag is shared by the stop button and the run.
 */
#include "pages/service/fmuWorkTotalizer.h"

#include "pages/service/RegisterListRun.h"
#include "pages/service/core/RegisterLists.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/ReportMemo.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QVBoxLayout>

using namespace registerlist;

TfmWorkTotalizer::TfmWorkTotalizer(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmWorkTotalizer"));
    setWindowTitle(N_("Операционные регистры"));

    Memo = CreateReportMemo(this);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnReadAll = new QPushButton(N_("Прочитать все"), this);
    btnReadAll->setObjectName(QStringLiteral("btnReadAll"));
    btnReadAll->setToolTip(QStringLiteral("GetOperationReg"));
    btnStop = new QPushButton(N_("Прервать"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    ConnectListButton(this, btnReadAll, btnStop, [this] { btnReadAllClick(); });
    ConnectStopButton(this, btnStop, FStopFlag);

    // The list has the page's whole width, so each value stands in view after its name's
    // column, a pair's total too (the widest line, 84 characters); the buttons go above it.
    Memo->document()->setDocumentMargin(2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReadAll);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
    // The memo is created before the buttons and would come first in the tab order; this moves it
    // behind them.
    setTabOrder(btnStop, Memo);
}

void TfmWorkTotalizer::btnReadAllClick()
{
    // Low halves read so far, by the number of their high register.
    QHash<int, int> lows;
    // Captured by reference from this stack frame, so the callback is valid only until this method
    // returns.
    RunRegisterList(Memo, FStopFlag, GetRes(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"), OperationFirst, OperationLast, NoOperationRegister,
                    [&lows](TDriver &drv, int n) {
                        drv.RegisterNumber = n;
                        TRegisterRead r{drv.GetOperationReg(), QString()};
                        // A failed read returns an empty line and stores no low half.
                        if (r.Code != 0)
                            return r;
                        const int value = drv.ContentsOfOperationRegister;
                        const QString name = drv.NameOperationReg;
                        r.Line = RegisterLine(n, OperationNameWidth, name, QString::number(value));
                        // The pairs depend on CapFN. A low half must be read before its high half:
                        // a low value of 500 is kept under the high register's number, and that
                        // register's line then gets PairTotal(500, value). With no stored low
                        // half, lows.value gives 0.
                        for (const TRegisterPair &pair : OperationPairs(drv.CapFN())) {
                            if (n == pair.Low)
                                lows.insert(pair.High, value);
                            else if (n == pair.High)
                                r.Line = PairLine(n, name, value, PairTotal(lows.value(n), value));
                        }
                        return r;
                    });
}
