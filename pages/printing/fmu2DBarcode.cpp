/*
 * Prints two-dimensional codes by two routes that share one set of parameter fields. The file
 * route reads bytes into FData, sends them to the register block by block and prints them with a
 * separate command; the string route loads and prints in a single call. Both copy the fields into
 * the driver's properties just before printing and may end with a paper cut. For a file, loading
 * comes before printing, since it also fills in the length and start block that printing reads.
 */
#include "pages/printing/fmu2DBarcode.h"

#include "common/VersionInfo.h"
#include "common/widgets/FileDialogs.h"
#include "pages/printing/BarcodeFields.h"
#include "pages/printing/BarcodeFileStatus.h"
#include "pages/printing/BarcodeFinish.h"
#include "pages/printing/core/BarcodeData.h"
#include "pages/printing/LabelledInput.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const char *const QrCaptions[5] = {N_NOOP("Версия, 0=авто:"), N_NOOP("Маска, 0=авто:"), N_NOOP("Размер точки, 3-8:"),
                                   N_NOOP("Не используется"), N_NOOP("Ур. коррекц. ошибок, 0-3:")};
// Rows must stay in the order in which the constructor adds the types, because a list position
// picks the row; columns match the five parameter fields. An unused parameter keeps its field and
// only gets a caption saying so.
const char *const Captions[4][5] = {
    {N_NOOP("Количество столбцов:"), N_NOOP("Количество рядов:"), N_NOOP("Ширина:"), N_NOOP("Высота:"),
     N_NOOP("Ур. коррекц. ошибок:")},
    {N_NOOP("Схема кодирования:"), N_NOOP("Поворот:"), N_NOOP("Размер точки:"), N_NOOP("Размер символа:"),
     N_NOOP("Не используется")},
    {N_NOOP("Схема кодирования:"), N_NOOP("Не используется"), N_NOOP("Размер точки:"), N_NOOP("Размер символа:"),
     N_NOOP("Ур. коррекц. ошибок:")},
    {QrCaptions[0], QrCaptions[1], QrCaptions[2], QrCaptions[3], QrCaptions[4]},
};

} // namespace

Tfm2DBarcode::Tfm2DBarcode(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fm2DBarcode"));
    setWindowTitle(N_("2D штрихкод"));

    // Captions are translated before the fields are built, because the labels start with row 0,
    // the type that is first in the list.
    for (int t = 0; t < 4; ++t)
        for (const char *caption : Captions[t])
            FParameters[t] << GetRes(caption);
    FParameters[4] = FParameters[3]; // the alcohol-accounting code is labelled as QR Code

    auto spin = [this](const char *name, int max, int value) { return NewSpinBox(this, name, 0, max, value); };
    auto *grid = new QGridLayout;
    cbBarcodeType = new QComboBox(this);
    cbBarcodeType->setObjectName(QStringLiteral("cbBarcodeType"));
    // The second argument is the number the driver gets. It equals the list position for the first
    // four types but is 131 for the fifth, so SetBarcodeParams reads the item's data, not its
    // index.
    cbBarcodeType->addItem(QStringLiteral("PDF 417"), 0);
    cbBarcodeType->addItem(QStringLiteral("DATAMATRIX"), 1);
    cbBarcodeType->addItem(QStringLiteral("AZTEC"), 2);
    cbBarcodeType->addItem(QStringLiteral("QR Code"), 3);
    cbBarcodeType->addItem(GetRes("ЕГАИС"), 131);
    AddLabelled(this, grid, 0, 0, N_NOOP("Тип штрихкода:"), cbBarcodeType);
    // Starting values by field, whatever the type: 6 lands in the third and 2 in the fifth.
    // Choosing another type later swaps the captions but keeps the values.
    const int defaults[5] = {0, 0, 6, 0, 2};
    for (int i = 0; i < 5; ++i) {
        // The temporary byte array lives until the end of this statement, so the name pointer
        // stays valid during the call. Names count from 1 while i counts from 0.
        seBarcodeParameter[i] = spin(QStringLiteral("seBarcodeParameter%1").arg(i + 1).toLatin1().constData(), 255,
                                     defaults[i]);
        lblBarcodeParameter[i] = new QLabel(FParameters[0][i], this);
        lblBarcodeParameter[i]->setObjectName(QStringLiteral("lblBarcodeParameter%1").arg(i + 1));
        lblBarcodeParameter[i]->setBuddy(seBarcodeParameter[i]);
        seBarcodeParameter[i]->setAccessibleName(FParameters[0][i]);
        grid->addWidget(lblBarcodeParameter[i], i + 1, 0);
        grid->addWidget(seBarcodeParameter[i], i + 1, 1);
    }
    cbBarcodeAlignment = new QComboBox(this);
    cbBarcodeAlignment->setObjectName(QStringLiteral("cbBarcodeAlignment"));
    // The order is part of the data: SetBarcodeParams sends the list position, so centre is 0,
    // left is 1 and right is 2.
    for (const char *item : {N_NOOP("по центру"), N_NOOP("влево"), N_NOOP("вправо")})
        cbBarcodeAlignment->addItem(GetRes(item));
    AddLabelled(this, grid, 6, 0, N_NOOP("Выравнивание:"), cbBarcodeAlignment);
    chkDelayedPrint = new QCheckBox(N_("Отложенная печать"), this);
    chkDelayedPrint->setObjectName(QStringLiteral("chkDelayedPrint"));
    chbCutPaper = new QCheckBox(N_("Выполнять отрезку"), this);
    chbCutPaper->setObjectName(QStringLiteral("chbCutPaper"));
    grid->addWidget(chkDelayedPrint, 7, 1);
    grid->addWidget(chbCutPaper, 8, 1);
    grid->setColumnStretch(1, 1);

    auto button = [this](QPushButton *&btn, const char *name, const QString &caption, const char *hint) {
        btn = new QPushButton(caption, this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
    };
    auto *fileBox = new QGroupBox(N_("Данные из файла"), this);
    auto *file = new QGridLayout(fileBox);
    edtStatus = NewBarcodeFileStatus(fileBox);
    file->addWidget(edtStatus, 0, 0, 1, 2);
    button(btnOpenFile, "btnOpenFile", N_("Открыть файл"), "");
    button(btnLoadData, "btnLoadData", N_("Загрузить данные"), "LoadBlockData");
    button(btnPrintFile, "btnPrintFile", N_("Распечатать ШК"), "Print2DBarcode");
    file->addWidget(btnOpenFile, 1, 0);
    file->addWidget(btnLoadData, 1, 1);
    seBarcodeDataLength = spin("seBarcodeDataLength", 65535, 0);
    AddLabelled(this, file, 2, 0, N_NOOP("Длина данных:"), seBarcodeDataLength);
    seStartBlockNumber = spin("seStartBlockNumber", 255, 0);
    AddLabelled(this, file, 3, 0, N_NOOP("Начальный блок:"), seStartBlockNumber);
    file->addWidget(btnPrintFile, 4, 1);

    auto *textBox = new QGroupBox(N_("Данные из строки"), this);
    auto *text = new QGridLayout(textBox);
    edtBarcode = new QLineEdit(textBox);
    edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    AddLabelled(this, text, 0, 0, N_NOOP("Штрихкод:"), edtBarcode);
    button(btnPrintString, "btnPrintString", N_("Распечатать ШК"), "LoadAndPrint2DBarcode");
    text->addWidget(btnPrintString, 1, 1);
    text->setColumnStretch(1, 1);

    // Opening a file does not involve the driver, so it is wired as a plain handler; the three
    // buttons that talk to the register go through connectRequest.
    connectHandler(btnOpenFile, &QPushButton::clicked, this, &Tfm2DBarcode::btnOpenFileClick);
    connectRequest(btnLoadData, this, &Tfm2DBarcode::btnLoadDataClick);
    connectRequest(btnPrintFile, this, &Tfm2DBarcode::btnPrintFileClick);
    connectRequest(btnPrintString, this, &Tfm2DBarcode::btnPrintStringClick);
    // Connected only now because adding the first item already changes the current index, and
    // SetParams would then reach for labels that do not exist yet.
    connect(cbBarcodeType, &QComboBox::currentIndexChanged, this, &Tfm2DBarcode::SetParams);

    // Parameters on the left, the two data sources on the right.
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(fileBox);
    right->addWidget(textBox);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

void Tfm2DBarcode::showEvent(QShowEvent *Event)
{
    TPage::showEvent(Event);
    // Brings the captions in line with the selected type on every show, without waiting for the
    // list to change.
    SetParams(cbBarcodeType->currentIndex());
}

void Tfm2DBarcode::SetParams(int Index)
{
    // A combo box without a selection reports -1, which must not reach the caption array.
    if (Index < 0 || Index > 4)
        return;
    for (int i = 0; i < 5; ++i) {
        lblBarcodeParameter[i]->setText(FParameters[Index][i]);
        seBarcodeParameter[i]->setAccessibleName(FParameters[Index][i]);
    }
}

// Loading only reads FData, so a file opened once can be sent several times.
void Tfm2DBarcode::OpenFile(const QString &FileName) { OpenBarcodeFile(FileName, FData, edtStatus); }

void Tfm2DBarcode::btnOpenFileClick()
{
    // An empty name leaves the data opened earlier in place.
    const QString Name = AskOpenFileName(this, {}, GetModuleFolder());
    if (!Name.isEmpty())
        OpenFile(Name);
}

void Tfm2DBarcode::btnLoadDataClick()
{
    TDriver &drv = Driver();
    // Blocks are numbered from 0 in file order: with 64-byte blocks, 150 bytes take numbers 0 to
    // 2. The fields below are set after the loop, so a failure raised by Check leaves them as they
    // were.
    const QList<QByteArray> Blocks = SplitBarcodeBlocks(FData);
    for (int n = 0; n < Blocks.size(); ++n) {
        drv.BlockType = 0;
        drv.BlockNumber = n;
        drv.BlockDataHex = StrToHex(Blocks[n], true);
        Check(drv.LoadBlockData());
    }
    seStartBlockNumber->setValue(0);
    // The length counts the file's bytes, not hex digits or whole blocks: 150 for the example
    // above.
    seBarcodeDataLength->setValue(int(FData.size()));
}

// Shared by both print routes. The data length is left to btnPrintFileClick, as only the file
// route uses it.
void Tfm2DBarcode::SetBarcodeParams()
{
    TDriver &drv = Driver();
    drv.BarcodeType = cbBarcodeType->currentData().toInt();
    drv.BarcodeStartBlockNumber = seStartBlockNumber->value();
    // Relies on the five parameter properties having consecutive numbers: i = 2 addresses the
    // third, counted from BarcodeParameter1.
    for (int i = 0; i < 5; ++i)
        drv.set<int>(kestrel::Prop(int(kestrel::Prop::BarcodeParameter1) + i), seBarcodeParameter[i]->value());
    drv.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    drv.DelayedPrint = chkDelayedPrint->isChecked();
}

void Tfm2DBarcode::CutPaper()
{
    RunFinishSteps(*this, {TFinishStep::CutPaper}, {}, false, chbCutPaper->isChecked());
}

void Tfm2DBarcode::btnPrintFileClick()
{
    TDriver &drv = Driver();
    drv.BarcodeDataLength = seBarcodeDataLength->value();
    SetBarcodeParams();
    // Stands before the cut, so a print error raised here leaves the paper uncut.
    Check(drv.Print2DBarcode());
    CutPaper();
}

void Tfm2DBarcode::btnPrintStringClick()
{
    TDriver &drv = Driver();
    // The text goes in as typed; FData and the length field play no part in this route.
    drv.BarCode = edtBarcode->text();
    SetBarcodeParams();
    drv.LoadAndPrint2DBarcode();
    CutPaper();
}
