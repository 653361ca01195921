/*
 * Offers single printer operations: feeding, a timed test run, cutting, journal operations and
 * continuing a print. Each button is tied to one driver command through connectRequest. Handlers
 * with inputs copy them from the widgets into driver properties and call the command under one
 * driver lock, while those without inputs just make the call. No result is examined here.
 */
#include "pages/printing/fmuPrintOperations.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintOperations::TfmPrintOperations(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintOperations"));
    setWindowTitle(N_("Операции"));

    // Creates a button and connects its handler in one step; the caller places it in a layout
    // afterwards. The tooltip names the driver method that the button calls.
    auto make = [this](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                       void (TfmPrintOperations::*handler)()) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
        connectRequest(btn, this, handler);
    };
    auto labelled = [this](QGridLayout *grid, int row, const char *caption, QWidget *input) {
        auto *label = new QLabel(N_(caption), this);
        // The buddy ties the caption to its input, which also gives the input its name for
        // accessibility tools.
        label->setBuddy(input);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
    };

    auto *feedBox = new QGroupBox(N_("Продвижение"), this);
    auto *feed = new QGridLayout(feedBox);
    seStringQuantity = NewSpin(feedBox, "seStringQuantity", 15);
    seStringQuantity->setMinimumWidth(60);
    // Ignoring the width hint lets the box shrink in a narrow window, but not below the 60 pixels
    // set above.
    seStringQuantity->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    labelled(feed, 0, "Количество строк:", seStringQuantity);
    chbUseReceiptRibbon2 = new QCheckBox(N_("Чековая лента"), feedBox);
    chbUseReceiptRibbon2->setObjectName(QStringLiteral("chbUseReceiptRibbon2"));
    chbUseReceiptRibbon2->setChecked(true);
    chbUseJournalRibbon2 = new QCheckBox(N_("Контрольная лента"), feedBox);
    chbUseJournalRibbon2->setObjectName(QStringLiteral("chbUseJournalRibbon2"));
    chbUseJournalRibbon2->setChecked(true);
    chkUseSlipDocument = new QCheckBox(N_("Подкладной документ"), feedBox);
    chkUseSlipDocument->setObjectName(QStringLiteral("chkUseSlipDocument"));
    auto *stations = new QHBoxLayout;
    stations->addWidget(chbUseReceiptRibbon2);
    stations->addWidget(chbUseJournalRibbon2);
    stations->addWidget(chkUseSlipDocument);
    stations->addStretch(1);
    feed->addLayout(stations, 1, 0, 1, 3);
    make(btnFeedDocument, "btnFeedDocument", "Продвинуть документ", "FeedDocument",
         &TfmPrintOperations::btnFeedDocumentClick);
    feed->addWidget(btnFeedDocument, 0, 2);

    auto *testBox = new QGroupBox(N_("Тестовый прогон"), this);
    auto *test = new QGridLayout(testBox);
    sePeriod = NewSpinBox(testBox, "sePeriod", 0, 99, 1);
    labelled(test, 0, "Период прогона в минутах:", sePeriod);
    make(btnTest, "btnTest", "Начать", "Test", &TfmPrintOperations::btnTestClick);
    make(btnInterruptTest, "btnInterruptTest", "Прервать", "InterruptTest", &TfmPrintOperations::btnInterruptTestClick);
    auto *testButtons = new QHBoxLayout;
    testButtons->addWidget(btnTest);
    testButtons->addWidget(btnInterruptTest);
    test->addLayout(testButtons, 0, 2);

    auto *other = new QGroupBox(N_("Отрезка и контрольная лента"), this);
    auto *grid = new QGridLayout(other);
    cbCutType = new QComboBox(other);
    cbCutType->setObjectName(QStringLiteral("cbCutType"));
    // The order has a meaning: btnCutCheckClick treats index 1 as the partial cut, so a new item
    // must not be put before it.
    cbCutType->addItems({N_("полная"), N_("неполная")});
    labelled(grid, 0, "Тип отрезки:", cbCutType);
    make(btnCutCheck, "btnCutCheck", "Отрезать чек", "CutCheck", &TfmPrintOperations::btnCutCheckClick);
    grid->addWidget(btnCutCheck, 0, 2);
    cbJrnOperationType = new QComboBox(other);
    cbJrnOperationType->setObjectName(QStringLiteral("cbJrnOperationType"));
    // The index itself is sent as the operation type, so the items can't be reordered freely.
    cbJrnOperationType->addItems({N_("Печать"), N_("Очистка")});
    labelled(grid, 1, "Тип операции:", cbJrnOperationType);
    make(btnJournalOperation, "btnJournalOperation", "Операция с контрольной лентой", "JournalOperation",
         &TfmPrintOperations::btnJournalOperationClick);
    grid->addWidget(btnJournalOperation, 1, 2);
    make(btnContinuePrint, "btnContinuePrint", "Продолжить печать", "ContinuePrint",
         &TfmPrintOperations::btnContinuePrintClick);
    grid->addWidget(btnContinuePrint, 2, 2);

    // The same stretch in all three grids gives spare width to the input column and leaves
    // captions and buttons at their natural size.
    for (QGridLayout *g : {feed, test, grid}) {
        g->setColumnStretch(1, 1);
        g->setVerticalSpacing(4);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(feedBox);
    layout->addWidget(testBox);
    layout->addWidget(other);
    layout->addStretch(1);
}

void TfmPrintOperations::btnFeedDocumentClick()
{
    TDriver &drv = Driver();
    // Held until the handler returns. The properties belong to a driver shared with other pages,
    // and another user setting them between these lines and FeedDocument would change what is fed
    // and where.
    const auto lock = drv.Lock();
    drv.UseReceiptRibbon = chbUseReceiptRibbon2->isChecked();
    drv.UseJournalRibbon = chbUseJournalRibbon2->isChecked();
    drv.UseSlipDocument = chkUseSlipDocument->isChecked();
    drv.StringQuantity = seStringQuantity->value();
    drv.FeedDocument();
}

void TfmPrintOperations::btnTestClick()
{
    TDriver &drv = Driver();
    // Keeps the period and the Test call together, so that no other code can replace the period in
    // between.
    const auto lock = drv.Lock();
    drv.RunningPeriod = sePeriod->value();
    drv.Test();
}

// Has no inputs to keep together with the call, so it takes no lock of its own.
void TfmPrintOperations::btnInterruptTestClick() { Driver().InterruptTest(); }

void TfmPrintOperations::btnCutCheckClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    // The driver takes a flag and not an index: item 0, the full cut, gives false and item 1 gives
    // true.
    drv.CutType = cbCutType->currentIndex() == 1; // "неполная"
    drv.CutCheck();
}

// Sends no properties, so nothing on the page affects it.
void TfmPrintOperations::btnContinuePrintClick() { Driver().ContinuePrint(); }

void TfmPrintOperations::btnJournalOperationClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    // Index 0 asks for printing and 1 for clearing. The lock matters here because a changed type
    // would turn one into the other.
    drv.OperationType = cbJrnOperationType->currentIndex();
    drv.JournalOperation();
}
