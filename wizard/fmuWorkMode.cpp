/*
 * Lets the operator choose tax systems, work modes, agent signs, time zone and re-registration
 * reasons, and turns the check boxes into the bit masks kept in RegParams. A box's position in its
 * list is its bit; SetBoxes and BoxBits convert between mask and boxes. FormShow shows the
 * record's masks and turns to the register for those still marked NotChosen. Next checks the
 * entries, asks about OSU support if a chosen mode needs it, writes the time zone to the register
 * and only then fills the record, so an exception on the way leaves the record as it was.
 */
#include "wizard/fmuWorkMode.h"

#include "common/BinUtils.h"
#include "common/widgets/MessageBoxes.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuFiscalizationBefore.h"
#include "wizard/fmuReasonCodes.h"
#include "wizard/PageControls.h"
#include "wizard/WizardGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace morwen {

namespace {

// Values of RegParams.FFD: 2 is FFD 1.05 and 4 is FFD 1.2. The tests "FFD > 3" below therefore
// mean FFD 1.2 or later.
constexpr int kFFD105 = 2;
constexpr int kFFD12 = 4;
// This code and the next are results of FNGetOSUSupportStatus and lead to the same question in
// CheckOSU. kFNWithoutOSU is compared with the driver's status property, not with the result.
constexpr int kOSUUnsupportedCommand = 55;
constexpr int kOSUNoData = 51;
constexpr int kFNWithoutOSU = 255;
// Bits of the modes that only FFD 1.2 knows: catering and wholesale, marked goods, pawnshop,
// insurance and vending.
constexpr int kWorkModeFFD12Bits = 0xC0;
// 0xF0 is bits 4 to 7, the boxes chkWorkModeEx4 to chkWorkModeEx7; 0xC0 above is bits 6 and 7,
// chkWorkMode6 and chkWorkMode7. The masks must follow if a box changes position.
constexpr int kWorkModeExFFD12Bits = 0xF0;

// Entry is the text in the list, Hint the tooltip with the regions of the zone. Both are UTF-8 and
// go through fromUtf8.
struct TTimeZone
{
    const char *Entry;
    const char *Hint;
};

// The register's zone number is the entry's index + 1.
const TTimeZone kTimeZones[] = {
    {"1-я часовая зона (МСК-1, UTC+2)",
     "1-я часовая зона (МСК-1, московское время минус 1 час, UTC+2):\r\nКалининградская область"},
    {"2-я часовая зона (МСК, UTC+3)",
     "2-я часовая зона (МСК, московское время, UTC+3):\r\nРеспублика Адыгея (Адыгея), Республика Дагестан, Донецкая "
     "Народная Республика, Республика Ингушетия,\r\nКабардино-Балкарская Республика, Республика Калмыкия, "
     "Карачаево-Черкесская Республика\r\nРеспублика Карелия, Республика Коми, Республика Крым, Луганская Народная "
     "Республика,\r\nРеспублика Марий Эл, Республика Мордовия, Республика Северная Осетия - Алания,\r\nРеспублика "
     "Татарстан (Татарстан), Чеченская Республика, Чувашская Республика - Чувашия,\r\nКраснодарский край, "
     "Ставропольский край, Архангельская область, Белгородская область,\r\nБрянская область, Владимирская область, "
     "Волгоградская область, Вологодская область,\r\nВоронежская область, Запорожская область, Ивановская область, "
     "Калужская область,\r\nКировская область, Костромская область, Курская область, Ленинградская "
     "область,\r\nЛипецкая область, Московская область, Мурманская область, Нижегородская область,\r\nНовгородская "
     "область, Орловская область, Пензенская область, Псковская область,\r\nРостовская область, Рязанская область, "
     "Смоленская область, Тамбовская область,\r\nТверская область, Тульская область, Херсонская область, "
     "Ярославская область,\r\nгорода федерального значения Москва, Санкт-Петербург, Севастополь и Ненецкий "
     "автономный округ"},
    {"3-я часовая зона (МСК+1, UTC+4)",
     "3-я часовая зона (МСК+1, московское время плюс 1 час, UTC+4):\r\nУдмуртская Республика, Астраханская "
     "область, Самарская область, Саратовская область и Ульяновская область"},
    {"4-я часовая зона (МСК+2, UTC+5)",
     "4-я часовая зона (МСК+2, московское время плюс 2 часа, UTC+5):\r\nРеспублика Башкортостан, Пермский край, "
     "Курганская область,\r\nОренбургская область, Свердловская область, Тюменская область,\r\nЧелябинская "
     "область, Ханты-Мансийский автономный округ - Югра и Ямало-Ненецкий автономный округ"},
    {"5-я часовая зона (МСК+3, UTC+6)",
     "5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): Омская область"},
    {"6-я часовая зона (МСК+4, UTC+7)",
     "6-я часовая зона (МСК+4, московское время плюс 4 часа, UTC+7):\r\nРеспублика Алтай, Республика Тыва, "
     "Республика Хакасия, Алтайский край,\r\nКрасноярский край, Кемеровская область, Новосибирская область и "
     "Томская область"},
    {"7-я часовая зона (МСК+5, UTC+8)",
     "7-я часовая зона (МСК+5, московское время плюс 5 часов, UTC+8): Республика Бурятия и Иркутская область"},
    {"8-я часовая зона (МСК+6, UTC+9)",
     "8-я часовая зона (МСК+6, московское время плюс 6 часов, UTC+9):\r\nРеспублика Саха (Якутия) (Алданский, "
     "Амгинский, Анабарский,\r\nБулунский, Верхневилюйский, Вилюйский, Горный, Жиганский национальный "
     "эвенкийский,\r\nКобяйский, Ленский, Мегино-Кангаласский, Мирнинский, Намский, Нерюнгринский,\r\nНюрбинский, "
     "Олекминский, Оленекский эвенкийский национальный, Сунтарский,\r\nТаттинский, Томпонский, Усть-Алданский, "
     "Усть-Майский, Хангаласский,\r\nЧурапчинский и Эвено-Бытантайский улусы (районы), город республиканского "
     "значения Якутск), Забайкальский край и Амурская область"},
    {"9-я часовая зона (МСК+7, UTC+10)",
     "9-я часовая зона (МСК+7, московское время плюс 7 часов, UTC+10):\r\nРеспублика Саха (Якутия) (Верхоянский, "
     "Оймяконский и Усть-Янский улусы (районы),\r\nПриморский край, Хабаровский край и Еврейская автономная "
     "область"},
    {"10-я часовая зона (МСК+8, UTC+11)",
     "10-я часовая зона (МСК+8, московское время плюс 8 часов, UTC+11):\r\nРеспублика Саха (Якутия) (Абыйский, "
     "Аллаиховский, Верхнеколымский,\r\nМомский, Нижнеколымский и Среднеколымский улусы (районы),\r\nМагаданская "
     "область, Сахалинская область"},
    {"11-я часовая зона (МСК+9, UTC+12)",
     "11-я часовая зона (МСК+9, московское время плюс 9 часов, UTC+12): Камчатский край и Чукотский автономный "
     "округ"},
    {"", "Выберите часовой пояс, если необходимо"},
};
// The zones the register knows, 1 to 11; the blank entry after them stands for none.
constexpr int kTimeZoneCount = int(std::size(kTimeZones)) - 1;

// Each box of the list stands for the bit of its position; positions without a box are none.
void SetBoxes(const QList<QCheckBox *> &ABoxes, int AValue, int AFirstBit = 0, int ALastBit = 31)
{
    // Bits without a box are dropped: for FTax, whose position 3 is null, the value 0x0A (bits 1
    // and 3) checks chkTax1 alone. Boxes outside the given range keep their state, which
    // SetExtendedBoxes relies on.
    for (int bit = AFirstBit; bit <= ALastBit && bit < ABoxes.size(); ++bit)
        if (QCheckBox *box = ABoxes.at(bit))
            box->setChecked(TestBit(AValue, bit));
}

// The reverse of SetBoxes, for the first eight positions, as the result is one byte. Checked
// chkTax0, chkTax2 and chkTax4 give 1 + 4 + 16 = 21. A box counts when checked even if it is
// disabled, so Next has to mask out modes that do not apply.
quint8 BoxBits(const QList<QCheckBox *> &ABoxes)
{
    quint8 value = 0;
    for (int bit = 0; bit < ABoxes.size() && bit < 8; ++bit)
        if (ABoxes.at(bit) && ABoxes.at(bit)->isChecked())
            SetBit(value, bit);
    return value;
}

} // namespace

TfmWorkMode::TfmWorkMode(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmWorkMode"));
    setWindowTitle(QStringLiteral("Тип налогообложения и режим работы ККТ"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(4);

    // The page is the parent of each box, so Qt deletes them together with it and the lists hold
    // plain pointers.
    auto box = [this](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto title = [this](const char *name, const char *caption) {
        auto *l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    // Null entries are passed over, so the unused tax position leaves no gap on the page.
    auto column = [](QLabel *ATitle, const QList<QCheckBox *> &ABoxes) {
        auto *col = new QVBoxLayout;
        col->setSpacing(2);
        if (ATitle)
            col->addWidget(ATitle);
        for (QCheckBox *b : ABoxes)
            if (b)
                col->addWidget(b);
        return col;
    };

    lblTax = title("lblTax", "Системы налогообложения");
    chkTax0 = box("chkTax0", "ОСН");
    chkTax1 = box("chkTax1", "УСН доход");
    chkTax2 = box("chkTax2", "УСН доход минус расход");
    chkTax4 = box("chkTax4", "ЕСХН");
    chkTax5 = box("chkTax5", "ПСН");
    // The null keeps chkTax4 on bit 4 and chkTax5 on bit 5; without it both would move down one
    // bit and declare other tax systems.
    FTax = {chkTax0, chkTax1, chkTax2, nullptr, chkTax4, chkTax5};

    lblWorkMode = title("lblWorkMode", "Режим работы");
    chkWorkMode0 = box("chkWorkMode0", "Шифрование");
    chkWorkMode1 = box("chkWorkMode1", "Автономный режим");
    chkWorkMode2 = box("chkWorkMode2", "Автоматический режим");
    chkWorkMode3 = box("chkWorkMode3", "Применение в сфере услуг");
    chkWorkMode4 = box("chkWorkMode4", "Режим БСО");
    chkWorkMode5 = box("chkWorkMode5", "Применение в Интернет");
    chkWorkMode6 = box("chkWorkMode6", "ККТ в общественном питании (ФФД 1.2 + ОСУ)");
    chkWorkMode7 = box("chkWorkMode7", "Опт. торговля с организациями и ИП (ФФД 1.2 + ОСУ)");
    // The order here is the bit order of the mask, not just a matter of layout: moving a box
    // changes the mode it declares.
    FWorkMode = {chkWorkMode0, chkWorkMode1, chkWorkMode2, chkWorkMode3,
                 chkWorkMode4, chkWorkMode5, chkWorkMode6, chkWorkMode7};

    chkWorkModeEx0 = box("chkWorkModeEx0", "Продажа подакцизных товаров");
    chkWorkModeEx1 = box("chkWorkModeEx1", "Проведение азартных игр");
    chkWorkModeEx2 = box("chkWorkModeEx2", "Проведение лотереи");
    chkWorkModeEx3 = box("chkWorkModeEx3", "Установка принтера в автомате");
    chkWorkModeEx4 = box("chkWorkModeEx4", "Торговля маркиров. товарами (ФФД 1.2)");
    chkWorkModeEx5 = box("chkWorkModeEx5", "Ломбардная деятельность (ФФД 1.2)");
    chkWorkModeEx6 = box("chkWorkModeEx6", "Страховая деятельность (ФФД 1.2)");
    chkWorkModeEx7 = box("chkWorkModeEx7", "ККТ с торговым автоматом (ФФД 1.2 + ОСУ)");
    // SetExtendedBoxes splits this list at position 4: the first four boxes apply to every FFD,
    // the last four to FFD 1.2.
    FWorkModeEx = {chkWorkModeEx0, chkWorkModeEx1, chkWorkModeEx2, chkWorkModeEx3,
                   chkWorkModeEx4, chkWorkModeEx5, chkWorkModeEx6, chkWorkModeEx7};

    lblAgent = title("lblAgent", "Признак агента (ФФД 1.05)");
    chkAgent0 = box("chkAgent0", "Банк. плат. агент");
    chkAgent1 = box("chkAgent1", "Банк. плат. субагент");
    chkAgent2 = box("chkAgent2", "Плат. агент");
    chkAgent3 = box("chkAgent3", "Плат. субагент");
    chkAgent4 = box("chkAgent4", "Поверенный");
    chkAgent5 = box("chkAgent5", "Комиссионер");
    chkAgent6 = box("chkAgent6", "Агент");
    FAgent = {chkAgent0, chkAgent1, chkAgent2, chkAgent3, chkAgent4, chkAgent5, chkAgent6};

    auto *lblAutomatNumber = new QLabel(QStringLiteral("Номер автомата:"), this);
    lblAutomatNumber->setObjectName(QStringLiteral("lblAutomatNumber"));
    edtAutomatNumber = new QLineEdit(this);
    edtAutomatNumber->setObjectName(QStringLiteral("edtAutomatNumber"));
    edtAutomatNumber->setMaxLength(kAutomatNumberField.Size);
    SetButtonFaceWhenDisabled(edtAutomatNumber);
    lblAutomatNumber->setBuddy(edtAutomatNumber);

    // The three groups side by side; the automat number under the tax systems.
    auto *groups = new QHBoxLayout;
    groups->setSpacing(16);
    QVBoxLayout *taxColumn = column(lblTax, FTax);
    taxColumn->addSpacing(8);
    taxColumn->addWidget(lblAutomatNumber);
    taxColumn->addWidget(edtAutomatNumber);
    taxColumn->addStretch(1);
    groups->addLayout(taxColumn);
    QVBoxLayout *modeColumn = column(lblWorkMode, FWorkMode);
    modeColumn->addStretch(1);
    groups->addLayout(modeColumn);
    // The extended modes have no title of their own: they line up under the work modes' title.
    QVBoxLayout *exColumn = column(nullptr, FWorkModeEx);
    // The gap equals the height of the missing title plus one spacing, which puts the first box
    // level with the first work mode.
    exColumn->insertSpacing(0, lblWorkMode->sizeHint().height() + exColumn->spacing());
    exColumn->addStretch(1);
    groups->addLayout(exColumn);
    groups->addStretch(1);
    layout->addLayout(groups);

    auto *agents = new QGridLayout;
    agents->setVerticalSpacing(2);
    agents->addWidget(lblAgent, 0, 0, 1, 4);
    // Four boxes to a row below the title in row 0: chkAgent5 has i = 5 and lands in row 1 + 5 / 4
    // = 2, column 1.
    for (int i = 0; i < FAgent.size(); ++i)
        agents->addWidget(FAgent.at(i), 1 + i / 4, i % 4);
    agents->setColumnStretch(4, 1);
    layout->addSpacing(4);
    layout->addLayout(agents);

    auto *form = new QGridLayout;
    form->setVerticalSpacing(4);
    lblReasonCode = new QLabel(QStringLiteral("Код причины перерегистрации:"), this);
    lblReasonCode->setObjectName(QStringLiteral("lblReasonCode"));
    cbReasonCode = new QComboBox(this);
    cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
    // The entries must stay in this order without gaps: Next computes the code as the index + 2,
    // so index 0 is code 2 and index 2 is code 4.
    cbReasonCode->addItems({QStringLiteral("2. Замена ОФД"), QStringLiteral("3. Изменение реквизитов"),
                            QStringLiteral("4. Изменение настроек ККТ")});
    cbReasonCode->setCurrentIndex(0);
    lblReasonCode->setBuddy(cbReasonCode);

    auto *lblTimeZone = new QLabel(QStringLiteral("Часовая зона:"), this);
    lblTimeZone->setObjectName(QStringLiteral("lblTimeZone"));
    cbTimeZone = new QComboBox(this);
    cbTimeZone->setObjectName(QStringLiteral("cbTimeZone"));
    // Entries go in by table order, because the index is used later both to find the hint and to
    // compute the zone number.
    for (const TTimeZone &zone : kTimeZones)
        cbTimeZone->addItem(QString::fromUtf8(zone.Entry));
    // Nothing is selected at first, and Next then writes no zone.
    cbTimeZone->setCurrentIndex(-1);
    lblTimeZone->setBuddy(cbTimeZone);

    lblReasonCodexEx = new QLabel(QStringLiteral("Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2):"), this);
    lblReasonCodexEx->setObjectName(QStringLiteral("lblReasonCodexEx"));
    // "0" stands for no reasons. Next accepts it except on a re-registration under FFD 1.2.
    edtReasonCodes = new QLineEdit(QStringLiteral("0"), this);
    edtReasonCodes->setObjectName(QStringLiteral("edtReasonCodes"));
    // Twenty digits can exceed even 64 bits; ReasonCodesValue refuses such a number along with
    // everything above 32 bits.
    edtReasonCodes->setMaxLength(20);
    SetDigitsOnly(edtReasonCodes);
    lblReasonCodexEx->setBuddy(edtReasonCodes);
    btnSelectReasonCodes = new QPushButton(QStringLiteral("Выбрать коды..."), this);
    btnSelectReasonCodes->setObjectName(QStringLiteral("btnSelectReasonCodes"));

    form->addWidget(lblReasonCode, 0, 0);
    form->addWidget(cbReasonCode, 0, 1);
    form->addWidget(lblTimeZone, 0, 2, Qt::AlignRight);
    form->addWidget(cbTimeZone, 0, 3);
    form->addWidget(lblReasonCodexEx, 1, 0, 1, 2);
    auto *reasons = new QHBoxLayout;
    reasons->addWidget(edtReasonCodes, 1);
    reasons->addWidget(btnSelectReasonCodes);
    form->addLayout(reasons, 1, 2, 1, 2);
    form->setColumnStretch(3, 1);
    layout->addSpacing(4);
    layout->addLayout(form);
    layout->addStretch(1);

    lblHint = new QLabel(QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(lblHint);

    // Every change of the box counts: a click, the keyboard, or an assistive tool's toggle.
    connect(chkWorkMode2, &QCheckBox::toggled, this, &TfmWorkMode::UpdateAutomatControls);
    connect(cbTimeZone, &QComboBox::activated, this, &TfmWorkMode::cbTimeZoneChange);
    // The handler can raise through ReasonCodesValue, and an exception must not leave a Qt slot,
    // so it runs inside RunGuarded.
    connect(btnSelectReasonCodes, &QPushButton::clicked, this,
            [this] { RunGuarded(this, [this] { btnSelectReasonCodesClick(); }); });
}

QString TfmWorkMode::TimeZoneHint(int AIndex)
{
    // Index -1, when nothing is selected, gives an empty hint. The limit is the whole table and
    // not kTimeZoneCount, so the blank last entry still shows its own hint.
    if (AIndex < 0 || AIndex >= int(std::size(kTimeZones)))
        return QString();
    return QString::fromUtf8(kTimeZones[AIndex].Hint);
}

void TfmWorkMode::UpdateAutomatControls()
{
    // Clears the zone too. FormShow calls this method, so each visit to the page starts without a
    // zone, and the one in the register stays unless the operator picks another.
    cbTimeZone->setCurrentIndex(-1);
    edtAutomatNumber->setEnabled(chkWorkMode2->isChecked());
}

void TfmWorkMode::cbTimeZoneChange()
{
    cbTimeZone->setToolTip(TimeZoneHint(cbTimeZone->currentIndex()));
}

// Reads the edit as a decimal mask and raises on anything unusable, so callers get a valid value
// or none at all.
quint32 TfmWorkMode::ReasonCodesValue() const
{
    bool ok = false;
    // An empty edit fails the conversion as well and is refused, not taken as 0. 4294967295
    // passes, 4294967296 does not.
    const qulonglong value = edtReasonCodes->text().trimmed().toULongLong(&ok, 10);
    // The register keeps a 32-bit mask: a larger number would lose reasons without a word.
    if (!ok || value > 0xFFFFFFFFull)
        throw EWizardError(QStringLiteral("Значение поля \"Расширенн. коды причин изменения сведений о ККТ (ФФД "
                                          "1.2)\" должно быть от 0 до 4294967295"));
    return quint32(value);
}

void TfmWorkMode::btnSelectReasonCodesClick()
{
    // Read before the dialog is touched: a number out of range raises here and the dialog does not
    // open.
    const quint32 value = ReasonCodesValue();
    // The result of new is not kept: this code counts on the constructor to set fmReasonCodes,
    // which is read right after. Later clicks reuse the same dialog, so SetCode has to load the
    // current value each time.
    if (!fmReasonCodes)
        new TfmReasonCodes(window());
    TfmReasonCodes *dialog = fmReasonCodes;
    dialog->SetCode(value);
    // Only an accepted dialog changes the edit; after a cancel the typed number stays.
    if (dialog->exec() == QDialog::Accepted)
        edtReasonCodes->setText(QString::number(dialog->GetCode()));
}

void TfmWorkMode::SetExtendedBoxes(int AValue)
{
    // Bits 4 to 7 are applied only from FFD 1.2 on; otherwise their boxes are left as they are,
    // not cleared. With 0x13 (bits 0, 1 and 4) and FFD 2, boxes 0 and 1 get checked and box 4 is
    // not touched.
    SetBoxes(FWorkModeEx, AValue, 0, 3);
    if (Controller().RegParams.FFD > 3)
        SetBoxes(FWorkModeEx, AValue, 4, 7);
}

// The order matters: first what is enabled and visible, then the record's masks, and last the
// register's values for what the record leaves open.
void TfmWorkMode::FormShow()
{
    UpdateAutomatControls();
    const TRegParams &R = Controller().RegParams;

    // Disabling does not uncheck: a box checked under FFD 1.2 stays checked after a change to an
    // older FFD, and Next strips its bit.
    const bool ffd12 = R.FFD > 3;
    for (QCheckBox *b : {chkWorkModeEx4, chkWorkModeEx5, chkWorkModeEx6, chkWorkModeEx7, chkWorkMode6, chkWorkMode7})
        b->setEnabled(ffd12);
    // The element type is spelled out because the pointers are of different classes and a plain
    // braced list could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{cbReasonCode, lblReasonCode, edtReasonCodes, lblReasonCodexEx,
                                                       btnSelectReasonCodes})
        w->setEnabled(!R.FirstTime);
    // The single reason code is hidden on a first registration and also when NewFN is set; the
    // extended codes stay visible in both cases.
    lblReasonCode->setVisible(!R.FirstTime && !R.NewFN);
    cbReasonCode->setVisible(!R.FirstTime && !R.NewFN);
    lblAgent->setEnabled(R.FFD == kFFD105);
    for (QCheckBox *b : FAgent)
        b->setEnabled(R.FFD == kFFD105);

    // NotChosen is a marker and not a mask, so it is replaced by 0 before the bits are tested.
    SetBoxes(FTax, R.TaxSystem == NotChosen ? 0 : R.TaxSystem);
    SetBoxes(FWorkMode, R.WorkMode == NotChosen ? 0 : R.WorkMode);
    // Without a choice all eight boxes are cleared, whatever the FFD; a chosen mask goes through
    // the FFD rule of SetExtendedBoxes.
    if (R.WorkModeEx == NotChosen)
        SetBoxes(FWorkModeEx, 0);
    else
        SetExtendedBoxes(R.WorkModeEx);

    {
        TDisconnectAtEnd disconnect;
        // Stands outside the FirstTime condition: agent signs not yet chosen come from the
        // register on a first registration too.
        SetBoxes(FAgent, R.Agent == NotChosen ? ReadTableIntDef(18, 1, 16) : R.Agent);

        // Only a re-registration takes over the automat number, modes and tax systems from the
        // register; a first one shows the record alone.
        if (!R.FirstTime) {
            // Asked once for both conditions below: on model 19 neither table 24 nor field 21 of
            // table 18 is read.
            const bool model19 = IsModel19();
            // Entries of this run win over the register's values, so they survive Back and Next.
            if (R.OFDEnabled && !model19)
                edtAutomatNumber->setText(!R.AutomatNumber.isEmpty() ? R.AutomatNumber : ReadTableStr(24, 1, 1));
            if (!model19 && R.WorkModeEx == NotChosen)
                SetExtendedBoxes(ReadTableIntDef(18, 1, 21));
            TKestrel &drv = Driver();
            // 0 means success, and only then are the driver's WorkMode and TaxType used. With
            // another result the boxes stay as the record set them.
            if (drv.FNGetFiscalizationResult() == 0) {
                if (R.WorkMode == NotChosen)
                    SetBoxes(FWorkMode, drv.WorkMode);
                if (R.TaxSystem == NotChosen)
                    SetBoxes(FTax, drv.TaxType);
            }
        }
    }
    // The boxes may have changed since the first call, so the automat number is enabled again by
    // the final state of chkWorkMode2.
    UpdateAutomatControls();
}

// Asks the operator to confirm modes that need OSU when the register or its FN does not support
// it. Without such a mode the register is not queried at all.
void TfmWorkMode::CheckOSU(bool AOSUModes)
{
    if (!AOSUModes)
        return;
    QString text;
    {
        // The block ends the guard before the question is shown, so it is not held while the
        // operator thinks.
        TDisconnectAtEnd disconnect;
        TKestrel &drv = Driver();
        // The status property is looked at only when the result is neither of the two codes, so a
        // register that cannot answer is not judged by it.
        const int code = drv.FNGetOSUSupportStatus();
        if (code == kOSUUnsupportedCommand || code == kOSUNoData)
            text = QStringLiteral("Текущая прошивка ККТ \r\nне поддерживает следующие параметры: \r\n ККТ в обществ. "
                                  "питании,\r\n Опт. торговля с организациями и ИП,\r\n ККТ с торговым "
                                  "автоматом.\r\nПродолжить в любом случае?");
        else if (drv.FNOSUSupportStatus == kFNWithoutOSU)
            text = QStringLiteral("ФН не поддерживает ОСУ.\r\nСледующие параметры не поддерживаются:\r\n ККТ в обществ. "
                                  "питании,\r\n Опт. торговля с организациями и ИП,\r\n ККТ с торговым "
                                  "автоматом.\r\nПродолжить в любом случае?");
    }
    if (text.isEmpty())
        return;
    // Cancel is the default button, so going on takes a deliberate Ok. Any other answer leads to
    // Abort, at a point where Next has neither written the zone nor stored anything.
    if (ShowMessage(window(), QStringLiteral("Внимание"), text, QMessageBox::Warning,
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        Abort();
}

void TfmWorkMode::Next()
{
    TController &c = Controller();
    TRegParams &R = c.RegParams;
    // At least one tax system is required: a mask of 0 means that no box is checked.
    if (BoxBits(FTax) == 0)
        throw EWizardError(QStringLiteral("Внимание!\r\nВыберите систему налогообложения"));
    // Parsed in every case, so a number out of range is refused even where the reasons themselves
    // are not required.
    const quint32 reasons = ReasonCodesValue();
    // Only a re-registration under FFD 1.2 needs a reason; elsewhere 0 is accepted.
    if (R.FFD == kFFD12 && !R.FirstTime && reasons == 0)
        throw EWizardError(QStringLiteral("Внимание!\r\nНе выбрана ни один из расширенных кодов\r\nпричин изменения "
                                          "сведений о ККТ.\r\nЕсли причины нет в списке, укажите \"32. Иные "
                                          "причины\""));

    // Boxes left checked from an earlier FFD 1.2 choice are disabled now, and an older FFD
    // must not declare these modes.
    quint8 workMode = BoxBits(FWorkMode);
    quint8 workModeEx = BoxBits(FWorkModeEx);
    if (R.FFD <= 3) {
        // The complement is computed as an int, hence the cast back to a byte: quint8(~0xC0) is
        // 0x3F, and a mask of 0x45 becomes 0x05.
        workMode &= quint8(~kWorkModeFFD12Bits);
        workModeEx &= quint8(~kWorkModeExFFD12Bits);
    }
    // Tests the masks after the older FFD's bits were removed, so a disabled box left checked does
    // not bring up the question.
    CheckOSU(TestBit(workModeEx, wmxVending) || TestBit(workMode, wmCatering) || TestBit(workMode, wmWholesale));

    // The blank last entry ("Выберите часовой пояс, если необходимо") is no choice: the register
    // keeps its zone, as when nothing is selected.
    const int zone = cbTimeZone->currentIndex();
    // Index 1 (UTC+3) is written as zone 2. Both -1 and the blank entry, whose index equals
    // kTimeZoneCount, fail the condition.
    if (zone >= 0 && zone < kTimeZoneCount) {
        // The zone is the one choice that goes straight to the register here. It is written before
        // the record is filled, so if the write raises, the record keeps its old values.
        TDisconnectAtEnd disconnect;
        WriteTableInt(17, 1, 66, zone + 1);
    }

    // From now on the masks are real choices, even when 0, and FormShow shows them instead of
    // asking the register again.
    R.WorkMode = workMode;
    R.WorkModeEx = workModeEx;
    R.TaxSystem = BoxBits(FTax);
    R.Agent = BoxBits(FAgent);
    // The blanks around the number are no part of it, as the report reads it trimmed.
    R.AutomatNumber = edtAutomatNumber->text().trimmed();
    // Indexes 0 to 2 become codes 2 to 4. The list starts at index 0, so code 2 is stored when it
    // is left alone, also while it is hidden.
    R.ReasonCode = cbReasonCode->currentIndex() + 2;
    R.ReasonCodesEx = reasons;
    c.NextPageClass = PageClass<TfmFiscalizationBefore>();
}

} // namespace morwen
