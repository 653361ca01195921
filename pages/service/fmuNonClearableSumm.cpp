/*
 * Requests the FN's non-clearable sums and writes them to a memo as text lines. The short request
 * shows four sums, one for each receipt type. The extended one goes through AddExtendedSums, which
 * appends the block of a single type and leaves clearing the memo to its callers. The combo box
 * picks one type out of five, while the last button runs through types 1 to 4. Results come back
 * in the driver's shared SummN properties, so each block is written before the next request.
 */
#include "pages/service/fmuNonClearableSumm.h"

#include "pages/service/ServicePageParts.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/ReportMemo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Entry i is property Summ(i+1), which lets the sums be read in a loop; the order must stay, as
// the labels are matched to it by position.
const kestrel::Prop kSumms[16] = {kestrel::Prop::Summ1,  kestrel::Prop::Summ2,  kestrel::Prop::Summ3,  kestrel::Prop::Summ4,
                                  kestrel::Prop::Summ5,  kestrel::Prop::Summ6,  kestrel::Prop::Summ7,  kestrel::Prop::Summ8,
                                  kestrel::Prop::Summ9,  kestrel::Prop::Summ10, kestrel::Prop::Summ11, kestrel::Prop::Summ12,
                                  kestrel::Prop::Summ13, kestrel::Prop::Summ14, kestrel::Prop::Summ15, kestrel::Prop::Summ16};
const QString kDashes(25, QLatin1Char('-'));

QString SumLine(const QString &Label, Currency Value) { return QStringLiteral("%1: %2").arg(Label, Fixed2(Value.toDouble())); }

// Gives the word that completes the block's heading: type 1 takes words[0] and type 5 words[4]. A
// type outside 1 to 5 gives an empty string instead of reading past the array.
QString CheckTypeWord(int CheckType)
{
    static const char *const words[5] = {N_NOOP("прихода"), N_NOOP("возврата прихода"), N_NOOP("расхода"),
                                         N_NOOP("возврата расхода"), N_NOOP("коррекции")};
    return CheckType >= 1 && CheckType <= 5 ? Translate(words[CheckType - 1]) : QString();
}

// Repainting of a widget suspended for the guard's life, on every path.
class TUpdatesOff
{
public:
    // Remembers the earlier state so that the destructor restores it; a widget whose updates were
    // already off stays that way.
    explicit TUpdatesOff(QWidget *Widget) : FWidget(Widget), FWas(Widget->updatesEnabled()) { Widget->setUpdatesEnabled(false); }
    ~TUpdatesOff() { FWidget->setUpdatesEnabled(FWas); }
    // Not copyable, since a second guard would restore the state a second time, possibly too
    // early.
    TUpdatesOff(const TUpdatesOff &) = delete;
    TUpdatesOff &operator=(const TUpdatesOff &) = delete;

private:
    QWidget *FWidget;
    bool FWas;
};

} // namespace

TfmNonClearableSumm::TfmNonClearableSumm(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmNonClearableSumm"));
    setWindowTitle(N_("Необнуляемые суммы"));

    cbCheckType = new QComboBox(this);
    cbCheckType->setObjectName(QStringLiteral("cbCheckType"));
    // The order matters: position + 1 is sent as CheckType, so the first entry is 1 and the
    // correction is 5.
    cbCheckType->addItems({N_("Приход"), N_("Возврат прихода"), N_("Расход"), N_("Возврат расхода"), N_("Коррекция")});
    cbCheckType->setToolTip(QStringLiteral("CheckType"));
    auto *lblType = new QLabel(N_("Тип:"), this);
    lblType->setBuddy(cbCheckType);
    Memo = CreateReportMemo(this);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnGetNonClearableSumm = NewRequestButton(this, "btnGetNonClearableSumm", "Запрос необнуляемых сумм",
                                              "FNGetNonClearableSumm", &TfmNonClearableSumm::btnGetNonClearableSummClick);
    btnGetNonClearableSummEx = NewRequestButton(this, "btnGetNonClearableSummEx", "Запрос необнуляемых сумм (расш.)",
                                                "FNGetNonClearableSummEx", &TfmNonClearableSumm::btnGetNonClearableSummExClick);
    btnGetAllNonClearableSummEx = NewRequestButton(this, "btnGetAllNonClearableSummEx", "Запрос всех необн. сумм (расш.)",
                                                   "FNGetNonClearableSummEx",
                                                   &TfmNonClearableSumm::btnGetAllNonClearableSummExClick);

    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(lblType);
    typeRow->addWidget(cbCheckType, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addLayout(typeRow);
    for (QPushButton *btn : {btnGetNonClearableSumm, btnGetNonClearableSummEx, btnGetAllNonClearableSummEx})
        buttons->addWidget(btn);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

void TfmNonClearableSumm::btnGetNonClearableSummClick()
{
    // Cleared before the request, so sums from an earlier one are gone even if this one fails.
    Memo->clear();
    TDriver &drv = Driver();
    Check(drv.FNGetNonClearableSumm());
    Memo->appendPlainText(SumLine(GetRes("Приход"), drv.Summ1));
    Memo->appendPlainText(SumLine(GetRes("Возврат прихода"), drv.Summ2));
    Memo->appendPlainText(SumLine(GetRes("Расход"), drv.Summ3));
    Memo->appendPlainText(SumLine(GetRes("Возврат расхода"), drv.Summ4));
}

void TfmNonClearableSumm::AddExtendedSums(int CheckType)
{
    TDriver &drv = Driver();
    drv.CheckType = CheckType;
    Check(drv.FNGetNonClearableSummEx());
    // The heading names the type the driver holds after the call, while the layout below follows
    // the type asked for.
    const int held = drv.CheckType;
    Memo->appendPlainText(QStringLiteral("%1 %2:").arg(GetRes("Необн. суммы"), CheckTypeWord(held)));
    // For corrections the first four sums have their own meanings, so they get named lines, with
    // no total.
    if (CheckType == 5) {
        // Shorter labels are padded with spaces to 26 characters, the length of the longest, so
        // the values start at the same position.
        static const char *const labels[4] = {N_NOOP("Коррекция прихода         "), N_NOOP("Коррекция возврата прихода"),
                                              N_NOOP("Коррекция расхода         "), N_NOOP("Коррекция возврата расхода")};
        for (int i = 0; i < 4; ++i)
            Memo->appendPlainText(SumLine(GetRes(labels[i]), drv.get<Currency>(kSumms[i])));
        return;
    }
    Currency total;
    for (int i = 0; i < 16; ++i) {
        const Currency value = drv.get<Currency>(kSumms[i]);
        // Added up as Currency; the conversion to double takes place only in SumLine, for the
        // text.
        total = total + value;
        // Summ1 to Summ9 are padded to six characters to match Summ10 to Summ16 and the label of
        // the total.
        Memo->appendPlainText(SumLine(QStringLiteral("Summ%1").arg(i + 1).leftJustified(6), value));
    }
    Memo->appendPlainText(kDashes);
    Memo->appendPlainText(SumLine(QStringLiteral("Total "), total));
}

void TfmNonClearableSumm::btnGetNonClearableSummExClick()
{
    Memo->clear();
    AddExtendedSums(cbCheckType->currentIndex() + 1);
}

void TfmNonClearableSumm::btnGetAllNonClearableSummExClick()
{
    Memo->clear();
    {
        // A full run appends 80 lines, 20 for each type: a heading, 16 sums, dashes, the total and
        // the closing dashes. Without the guard the memo could repaint in between. The inner block
        // ends the guard before the cursor is moved.
        const TUpdatesOff updatesOff(Memo);
        for (int type = 1; type <= 4; ++type) {
            AddExtendedSums(type);
            Memo->appendPlainText(kDashes);
        }
    }
    Memo->moveCursor(QTextCursor::Start);
}
