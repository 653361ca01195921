/*
 * Sends one item code to the driver, choosing by the selected kind which properties carry it. The
 * Kinds table drives the page: its rows fill the combo box, the row's text explains what to type,
 * and its code becomes MarkingType. For Data Matrix the page decodes hex itself and sends
 * SerialNumber with GTIN; for other kinds the typed code goes out whole as BarcodeHex or BarCode.
 * These properties must be set before FNSendItemCodeData.
 */
#include "pages/fiscal/fmuFNKTN.h"

#include "common/BinUtils.h"
#include "pages/fiscal/CodedItems.h"
#include "pages/fiscal/core/MarkingTexts.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FixedFont.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int DataMatrix = 17485;

// Item and DataInfo are catalogue keys that GetRes translates when they are shown. Code is both
// kept as the combo row's data and sent to the driver.
struct MarkingKind
{
    const char *Item;
    int Code;
    const char *DataInfo;
};

// Row order matters: cbMarkingTypeChange uses the combo index as an index into this table, so the
// combo must hold the same rows in the same order.
const MarkingKind Kinds[] = {
    {N_NOOP("Нераспознанный код (0)"), 0, N_NOOP("Массив информации шк товара. Длина до 30 байт")},
    {N_NOOP("Код EAN-8, UPC-E (17672)"), 17672, N_NOOP("Код товара в кодировке EAN-8 в формате ASCII. 8 цифр")},
    {N_NOOP("Код EAN-13, UPC-A (17677)"), 17677, N_NOOP("Код товара в кодировке EAN-13 в формате ASCII. 13 цифр")},
    {N_NOOP("Код ITF-14 (18702)"), 18702, N_NOOP("Код товара в кодировке ITF-14 в формате ASCII. 14 цифр")},
    {N_NOOP("Код GS1 Data Matrix (17485)"), DataMatrix, N_NOOP("Серийный номер (и GTIN)")},
    {N_NOOP("Код мехового изделия (21062)"), 21062,
     N_NOOP("Код мехового изделия. 20 символов (СС-ЦЦЦЦЦЦ-СССССССССС)")},
    {N_NOOP("Код EGAIS 2.0 PDF14 (50452)"), 50452,
     N_NOOP("Код EGAIS 2.0 в кодировке ASCII. 23 символа (с 9 по 31 из 68)")},
    {N_NOOP("Код EGAIS 3.0 Data Matrix (50462)"), 50462,
     N_NOOP("Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150")},
};

} // namespace

TfmFNKTN::TfmFNKTN(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNKTN"));
    setWindowTitle(N_("КТ"));

    auto *grid = new QGridLayout;
    cbMarkingType = new QComboBox(this);
    cbMarkingType->setObjectName(QStringLiteral("cbMarkingType"));
    cbMarkingType->setToolTip(QStringLiteral("MarkingType"));
    for (const MarkingKind &kind : Kinds)
        cbMarkingType->addItem(GetRes(kind.Item), kind.Code);
    auto *lblType = new QLabel(N_("Тип маркировки:"), this);
    lblType->setBuddy(cbMarkingType);
    grid->addWidget(lblType, 0, 0);
    grid->addWidget(cbMarkingType, 0, 1);

    auto *lblBarcode = new QLabel(N_("Код товара"), this);
    grid->addWidget(lblBarcode, 1, 0, Qt::AlignTop);
    auto *data = new QVBoxLayout;
    // A starting text only; the cbMarkingTypeChange call at the end of the constructor replaces
    // it.
    lblDataInfo = new QLabel(QStringLiteral("Serial:"), this);
    lblDataInfo->setObjectName(QStringLiteral("lblDataInfo"));
    lblDataInfo->setWordWrap(true);
    memBarcode = new QPlainTextEdit(this);
    memBarcode->setObjectName(QStringLiteral("memBarcode"));
    memBarcode->setFont(FixedPitchFont());
    memBarcode->setMaximumHeight(90);
    lblBarcode->setBuddy(memBarcode);
    data->addWidget(lblDataInfo);
    data->addWidget(memBarcode);
    grid->addLayout(data, 1, 1);

    // Radio buttons with the same parent exclude each other, so one of the two stays checked and
    // the send code needs to test only rbHEX.
    rbASCII = new QRadioButton(N_("Интерпретировать как ASCII"), this);
    rbASCII->setObjectName(QStringLiteral("rbASCII"));
    rbASCII->setChecked(true);
    rbHEX = new QRadioButton(N_("Интерпретировать как HEX"), this);
    rbHEX->setObjectName(QStringLiteral("rbHEX"));
    grid->addWidget(rbASCII, 2, 1);
    grid->addWidget(rbHEX, 3, 1);

    edtGTIN = new QLineEdit(this);
    edtGTIN->setObjectName(QStringLiteral("edtGTIN"));
    edtGTIN->setToolTip(QStringLiteral("GTIN"));
    auto *lblGTIN = new QLabel(QStringLiteral("GTIN:"), this);
    lblGTIN->setBuddy(edtGTIN);
    grid->addWidget(lblGTIN, 4, 0);
    grid->addWidget(edtGTIN, 4, 1);
    grid->setColumnStretch(1, 1);

    auto *btn = new QPushButton(N_("Передать КТ"), this);
    btn->setObjectName(QStringLiteral("btnFNSendItemCodeData"));
    btn->setToolTip(QStringLiteral("FNSendItemCodeData"));
    connectRequest(btn, this, &TfmFNKTN::btnFNSendItemCodeDataClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(cbMarkingType, &QComboBox::currentIndexChanged, this, &TfmFNKTN::cbMarkingTypeChange);
    cbMarkingType->setCurrentIndex(0);
    // Row 0 is already current from the first addItem, so setCurrentIndex(0) sends no signal and
    // the first update has to be called by hand.
    cbMarkingTypeChange();
}

void TfmFNKTN::UpdatePage() { cbMarkingTypeChange(); }

void TfmFNKTN::cbMarkingTypeChange()
{
    const int index = cbMarkingType->currentIndex();
    // Without a selection the index is -1, which would read before the start of Kinds.
    if (index < 0)
        return;
    EnableEdtControl(edtGTIN, Kinds[index].Code == DataMatrix);
    lblDataInfo->setText(GetRes(Kinds[index].DataInfo));
}

void TfmFNKTN::btnFNSendItemCodeDataClick()
{
    TDriver &drv = Driver();
    // Breaks that were typed or pasted are dropped, so a code spread over several lines is sent as
    // one.
    const QString text = RemoveLineBreaks(memBarcode->toPlainText());
    drv.MarkingType = cbMarkingType->currentData().toInt();
    const int kind = drv.MarkingType;
    if (kind == DataMatrix) {
        // The page decodes the hex itself: one character a byte, 0x80 and above unchanged.
        drv.SerialNumber = rbHEX->isChecked() ? QString::fromLatin1(HexToStr(text)) : text;
        drv.GTIN = edtGTIN->text();
    } else if (rbHEX->isChecked()) {
        // Unlike the Data Matrix branch, the hex text is passed on undecoded.
        drv.BarcodeHex = text;
    } else {
        drv.BarCode = text;
    }
    // The status panel shows the result.
    drv.FNSendItemCodeData();
}
