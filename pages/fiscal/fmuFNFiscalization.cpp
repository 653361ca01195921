/*
 * Turns tabbed inputs into driver properties and table writes for a registration report, and fills
 * the same inputs back from the registration data the driver returns. Toggled signals fold the
 * check boxes into bit masks shown in read-only edits; Build sends tax and work mode from those
 * edits, and ShowResults sets edits and boxes from the masks it reads. The driver object is the
 * shared state: a call's inputs must be set before it, and its outputs copied out before another
 * call replaces them. Field checks and the OSU question come before RunRequest; the writes to the
 * register run inside it.
 */
#include "pages/fiscal/fmuFNFiscalization.h"

#include "common/BinUtils.h"
#include "common/widgets/MessageBoxes.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/fmuReasonCodes.h"
#include "pages/fiscal/FormSheet.h"
#include "pages/fiscal/ResultTabButton.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"
#include "shell/forms/WideComboBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace fnreport;

namespace {

struct TimeZone
{
    const char *caption;
    const char *hint;
};

// The row order is part of the data sent: Build writes the row index plus one, so the first row
// goes out as 1 and the third as 3. Inserting or moving a row changes the value for those after
// it.
const TimeZone kTimeZones[] = {
#include "pages/fiscal/core/TimeZones.inc"
};

// Maps six box slots to tax bits, with -1 for the bit that has no box. A skipped slot uses up no
// caption, so slot 4 takes the fourth caption (index 3) and still stands for bit 4, worth 16.
const int kTaxBits[6] = {0, 1, 2, -1, 4, 5};

// Restores the driver's Timeout whichever way the report ends.
class TimeoutGuard
{
public:
    // Raises a short Timeout to 10000 and leaves a longer one alone: 3000 becomes 10000, 30000
    // stays. The old value is kept in both cases.
    explicit TimeoutGuard(TDriver &Drv) : m_drv(Drv), m_saved(Drv.Timeout)
    {
        if (m_saved < 10000)
            m_drv.Timeout = 10000;
    }
    ~TimeoutGuard() { m_drv.Timeout = m_saved; }
    TimeoutGuard(const TimeoutGuard &) = delete;
    TimeoutGuard &operator=(const TimeoutGuard &) = delete;

private:
    TDriver &m_drv;
    int m_saved;
};

// Builds the mask from the boxes by position: boxes 0 and 4 checked give 1 + 16 = 17. A null entry
// counts as unchecked, which lets chbTax keep its empty slot 3.
int MaskOf(QCheckBox *const *Boxes, int Count)
{
    int mask = 0;
    for (int bit = 0; bit < Count; ++bit)
        if (Boxes[bit] && Boxes[bit]->isChecked())
            mask |= 1 << bit;
    return mask;
}

} // namespace

// The signals are connected near the end, when the widgets their handlers touch exist; UpdateForm
// then sets the starting state by hand.
TfmFNFiscalization::TfmFNFiscalization(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNFiscalization"));
    setWindowTitle(N_("Фискализация ФН"));

    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    // The inputs in groups on tabs that wrap into rows, the report on the last tab taking the
    // free width, the buttons in a column beside them: the page fits the window's start size.
    Groups = new TPageControl(this);
    Groups->setObjectName(QStringLiteral("pgcGroups"));
    // form and row are the insertion point shared by the lambdas below. form is null until the
    // first group call, so group must come before edit, addRow, boxGroup or addStacked.
    QGridLayout *form = nullptr;
    int row = 0;
    auto group = [&](const QString &caption) {
        QWidget *sheet = Groups->AddSheet(caption);
        // The cast relies on AddSheet giving the sheet a QBoxLayout; with another layout type the
        // calls below would be undefined behaviour.
        auto *box = static_cast<QBoxLayout *>(sheet->layout());
        box->setContentsMargins(6, 6, 6, 6);
        form = new QGridLayout;
        form->setVerticalSpacing(4);
        form->setColumnStretch(1, 1);
        box->addLayout(form);
        box->addStretch(1);
        row = 0;
    };
    auto addRow = [&](QWidget *w, const char *name, const char *label) {
        w->setObjectName(QString::fromLatin1(name));
        auto *lbl = new QLabel(QString::fromUtf8(label), this);
        lbl->setBuddy(w);
        form->addWidget(lbl, row, 0);
        form->addWidget(w, row, 1);
        ++row;
    };
    auto edit = [&](const char *name, const char *label, const QString &text, bool numeric) {
        auto *e = new QLineEdit(text, this);
        if (numeric)
            e->setValidator(digits);
        addRow(e, name, label);
        return e;
    };
    // Fills boxes by bit number but takes captions and grid cells by the count of boxes shown. For
    // taxes in two columns, i = 3 is skipped and i = 4 becomes bit 4 with captions[3], in row 3 /
    // 2 = 1, column 3 % 2 = 1.
    auto boxGroup = [&](QCheckBox **boxes, int count, const char *prefix, const char *const *captions,
                        const int *bits, int columns) {
        auto *w = new QWidget(this);
        auto *g = new QGridLayout(w);
        g->setContentsMargins(0, 0, 0, 0);
        g->setVerticalSpacing(2);
        int shown = 0;
        for (int i = 0; i < count; ++i) {
            const int bit = bits ? bits[i] : i;
            if (bit < 0)
                continue;
            auto *box = new QCheckBox(QString::fromUtf8(captions[shown]), w);
            box->setObjectName(QString::fromLatin1(prefix) + QString::number(bit));
            boxes[bit] = box;
            g->addWidget(box, shown / columns, shown % columns);
            ++shown;
        }
        form->addWidget(w, row++, 0, 1, 2);
    };
    // A label above its input, for the long labels of a narrow group.
    auto addStacked = [&](QWidget *w, const char *name, const char *label) {
        // Uses two rows, so right after the call the label stands at row - 2; the reason code
        // block below depends on that.
        w->setObjectName(QString::fromLatin1(name));
        auto *lbl = new QLabel(QString::fromUtf8(label), this);
        lbl->setBuddy(w);
        form->addWidget(lbl, row++, 0, 1, 2);
        form->addWidget(w, row++, 0, 1, 2);
    };

    group(N_("Реквизиты"));
    edtINN = edit("edtINN", N_NOOP("ИНН:"), QStringLiteral("123456789012"), true);
    cbINNType = new QComboBox(this);
    cbINNType->addItems({N_("ИП (12 цифр)"), N_("ЮР. лицо (10 цифр)")});
    addRow(cbINNType, "cbINNType", N_NOOP("Тип ИНН:"));
    edtKKTRegistrationNumber = edit("edtKKTRegistrationNumber", N_NOOP("РНМ ККТ:"), QString(), false);
    cbTimeZone = new TNarrowWideComboBox(14, this);
    for (const TimeZone &tz : kTimeZones)
        cbTimeZone->addItem(QString::fromUtf8(tz.caption));
    // Adding the first item selects it, so the choice is cleared here: a zone goes to the register
    // only when one has been picked.
    cbTimeZone->setCurrentIndex(-1);
    cbTimeZone->setToolTip(N_("Часовая зона места (адреса) расчетов"));
    addRow(cbTimeZone, "cbTimeZone", N_NOOP("Час. зона расчета:"));
    cbReportTypeInt = new TNarrowWideComboBox(14, this);
    cbReportTypeInt->addItems({N_("Отчет о регистрации ККТ"),
                               N_("Отчет об изменении параметров регистрации ККТ в связи с заменой ФН"),
                               N_("Отчет об изменении параметров регистрации ККТ без замены ФН")});
    addRow(cbReportTypeInt, "cbReportTypeInt", N_NOOP("Тип отчета:"));
    edtAutomatNumber = edit("edtAutomatNumber", N_NOOP("Номер автомата:"), QString(), false);
    edtRegistrationNumber = edit("edtRegistrationNumber", N_NOOP("Номер фискализации:"), QStringLiteral("1"), true);
    edtTagNumber = edit("edtTagNumber", N_NOOP("Номер тега:"), QStringLiteral("0"), true);

    group(N_("Налоги и причины"));
    static const char *const taxCaptions[] = {N_NOOP("ОСН"), N_NOOP("УСН доход"), N_NOOP("УСН доход минус расход"),
                                              N_NOOP("ЕСХН"), N_NOOP("ПСН")};
    boxGroup(chbTax, 6, "chbTax", taxCaptions, kTaxBits, 2);
    edtTaxType = edit("edtTaxType", N_NOOP("Код налогообложения:"), QStringLiteral("0"), true);
    edtTaxType->setReadOnly(true);
    cbReasonCode = new TNarrowComboBox(14, this);
    cbReasonCode->addItems({N_("1. Замена ФН"), N_("2. Замена ОФД"), N_("3. Изменение реквизитов"),
                            N_("4. Изменение настроек ККТ")});
    // Build sends the index plus one, which matches the number in the caption: the preselected
    // index 1 is reason 2.
    cbReasonCode->setCurrentIndex(1);
    addStacked(cbReasonCode, "cbReasonCode", N_NOOP("Код причины перерегистрации:"));
    {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        edtReasonCodeEx = new QLineEdit(QStringLiteral("0"), w);
        edtReasonCodeEx->setValidator(digits);
        // The label is not the edit's sibling, so its name is not found from the buddy.
        edtReasonCodeEx->setAccessibleName(N_("Коды причин изм. сведений о ККТ (ФФД 1.2)"));
        auto *btn = new QPushButton(QStringLiteral("..."), w);
        btn->setObjectName(QStringLiteral("btnReasonCodes"));
        btn->setAccessibleName(N_("Коды причин изменения сведений о ККТ"));
        btn->setMaximumWidth(btn->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 4);
        connect(btn, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnReasonCodesClick(); }); });
        h->addWidget(edtReasonCodeEx, 1);
        h->addWidget(btn);
        // addStacked sees the container, so the label's buddy is first the container, which takes
        // no focus itself. The next line finds the label by its cell and points it at the edit
        // instead.
        addStacked(w, "pnlReasonCodeEx", N_NOOP("Коды причин изм. сведений о ККТ (ФФД 1.2):"));
        static_cast<QLabel *>(form->itemAtPosition(row - 2, 0)->widget())->setBuddy(edtReasonCodeEx);
        edtReasonCodeEx->setObjectName(QStringLiteral("edtReasonCodeEx"));
    }

    group(N_("Режим работы"));
    static const char *const workCaptions[] = {
        N_NOOP("Шифрование"), N_NOOP("Автономный режим"), N_NOOP("Автоматический режим"),
        N_NOOP("Применение в сфере услуг"), N_NOOP("Режим БСО"), N_NOOP("Применение в Интернет "),
        N_NOOP("ККТ в обществ. питании*"), N_NOOP("Опт. торговля с организациями и ИП*")};
    // The null bits argument fills all eight slots. It has to, because these pointers have no
    // initial value in the class and MaskOf tests each of them.
    boxGroup(chbWorkMode, 8, "chbWorkMode", workCaptions, nullptr, 1);
    // This name has a small m, unlike chbWorkMode1 to chbWorkMode7. Object names are matched with
    // regard to case, so a lookup must use this spelling.
    chbWorkMode[0]->setObjectName(QStringLiteral("chbWorkmode0"));
    edtWorkMode = edit("edtWorkMode", N_NOOP("Режим работы:"), QStringLiteral("0"), true);
    edtWorkMode->setReadOnly(true);

    group(N_("Расш. режим работы"));
    static const char *const exCaptions[] = {
        N_NOOP("Продажа подакцизн. товара"), N_NOOP("Проведение азартных игр"), N_NOOP("Проведение лотереи"),
        N_NOOP("Призн. устан. принтера в автомате"), N_NOOP("Торговля маркиров. товарами (1.2)"),
        N_NOOP("Ломбардная деятельность (1.2)"), N_NOOP("Страховая деятельность (1.2)"),
        N_NOOP("ККТ с торговым автоматом (1.2) *")};
    boxGroup(chkWorkModeEx, 8, "chkWorkModeEx", exCaptions, nullptr, 1);
    edtWorkModeEx = edit("edtWorkModeEx", N_NOOP("Расш. режим работы:"), QStringLiteral("0"), true);
    edtWorkModeEx->setReadOnly(true);
    // Translated here: the label puts "* " in front of it.
    const QString osuHint = Translate("Требуется ФФД 1.2 и ФН с поддержкой ОСУ");
    // The three boxes marked with * are the ones CheckAndQueryforOSU looks at; the two places must
    // stay in step.
    for (QCheckBox *box : {chbWorkMode[6], chbWorkMode[7], chkWorkModeEx[7]})
        box->setToolTip(osuHint);

    QWidget *reportSheet = Groups->AddSheet(N_("Отчет"));
    Memo = CreateReportMemo(reportSheet);
    reportSheet->layout()->addWidget(Memo);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    auto addButton = [&](const char *name, const char *caption, const char *hint, void (TfmFNFiscalization::*handler)(),
                         bool request) {
        auto *btn = NewResultTabButton(this, Groups, name, QString::fromUtf8(caption), QString::fromUtf8(hint), handler,
                                       request);
        buttons->addWidget(btn);
    };
    addButton("btnBeginRegistration", N_NOOP("Начать отчет о регистрации ККТ"), "FNBeginRegistrationReport",
              &TfmFNFiscalization::btnBeginRegistrationClick, false);
    addButton("btnBuildRegistration", N_NOOP("Сформировать отчет о регистрации ККТ"), "FNBuildRegistrationReport",
              &TfmFNFiscalization::btnBuildRegistrationClick, false);
    addButton("btnBuildReregistration", N_NOOP("Сформ. отчет о перерегистрации ККТ"), "FNBuildReregistrationReport",
              &TfmFNFiscalization::btnBuildReregistrationClick, false);
    addButton("btnGetFiscalizationResult", N_NOOP("Запрос итогов фискализации"), "FNGetFiscalizationResult",
              &TfmFNFiscalization::btnGetFiscalizationResultClick, true);
    addButton("btnGetFiscalizationResultByNumber", N_NOOP("Запрос итогов фискализ. по номеру"),
              "FNGetFiscalizationResultByNumber", &TfmFNFiscalization::btnGetFiscalizationResultByNumberClick, true);
    addButton("btnGetRegistrationDocument", N_NOOP("Запрос документа о регистрации"), "FNGetDocumentAsString",
              &TfmFNFiscalization::btnGetRegistrationDocumentClick, true);
    addButton("btnGetRegistrationTag", N_NOOP("Запрос тега документа о регистрации"), "FNRequestRegistrationTLV",
              &TfmFNFiscalization::btnGetRegistrationTagClick, true);
    auto *hint = new QLabel(QStringLiteral("* ") + osuHint, this);
    hint->setWordWrap(true);
    buttons->addWidget(hint);
    buttons->addStretch();

    LayOutGroupsAndButtons(this, Groups, buttons);

    // Setting a box from a read value counts as a click: the masks follow every change.
    for (QCheckBox *box : chbTax)
        if (box)
            connect(box, &QCheckBox::toggled, this, &TfmFNFiscalization::UpdateTaxMask);
    for (QCheckBox *box : chbWorkMode)
        connect(box, &QCheckBox::toggled, this, &TfmFNFiscalization::UpdateWorkModeMasks);
    for (QCheckBox *box : chkWorkModeEx)
        connect(box, &QCheckBox::toggled, this, &TfmFNFiscalization::UpdateWorkModeMasks);
    connect(cbINNType, &QComboBox::currentIndexChanged, this, &TfmFNFiscalization::UpdateForm);
    // Fires for -1 as well, when UpdateForm clears the choice; the range test then keeps the index
    // from reaching outside kTimeZones.
    connect(cbTimeZone, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || index >= int(std::size(kTimeZones))) {
            cbTimeZone->setToolTip(Translate("Выберите часовой пояс, если необходимо"));
            return;
        }
        // Catalogue texts keep plain line feeds; the hint shows its lines CR LF separated.
        cbTimeZone->setToolTip(Translate(kTimeZones[index].hint).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    });
    UpdateForm();
}

void TfmFNFiscalization::UpdatePage() { UpdateForm(); }

// Brings the dependent fields in line with the boxes and the INN type. It also clears the zone on
// each run, be it from UpdatePage, an INN type change or a work mode toggle; with index -1 Build
// writes no zone.
void TfmFNFiscalization::UpdateForm()
{
    cbTimeZone->setCurrentIndex(-1);
    cbTimeZone->setToolTip(Translate("Выберите часовой пояс, если необходимо"));
    const bool automat = chbWorkMode[2]->isChecked();
    edtAutomatNumber->setEnabled(automat);
    QPalette pal = edtAutomatNumber->palette();
    pal.setColor(QPalette::Base, palette().color(automat ? QPalette::Base : QPalette::Button));
    edtAutomatNumber->setPalette(pal);
    // setMaxLength cuts text that is too long: going from 12 to 10 drops the last two digits, and
    // going back does not restore them.
    edtINN->setMaxLength(cbINNType->currentIndex() == 1 ? 10 : 12);
}

void TfmFNFiscalization::UpdateTaxMask() { edtTaxType->setText(QString::number(MaskOf(chbTax, 6))); }

void TfmFNFiscalization::UpdateWorkModeMasks()
{
    edtWorkMode->setText(QString::number(MaskOf(chbWorkMode, 8)));
    edtWorkModeEx->setText(QString::number(MaskOf(chkWorkModeEx, 8)));
    UpdateForm();
}

// Returns true at once when none of the three boxes is checked, so the driver is asked only when
// the answer matters. A caller must stop on false.
bool TfmFNFiscalization::CheckAndQueryforOSU()
{
    if (!chkWorkModeEx[7]->isChecked() && !chbWorkMode[6]->isChecked() && !chbWorkMode[7]->isChecked())
        return true;
    TDriver &drv = Driver();
    const int code = drv.FNGetOSUSupportStatus();
    QString warning;
    if (code == 55 || code == 51)
        warning = Translate("Текущая прошивка ККТ \nне поддерживает следующие параметры: \n ККТ в обществ. питании,\n"
                                 " Опт. торговля с организациями и ИП,\n ККТ с торговым автоматом.\nПродолжить в любом случае?");
    else if (drv.FNOSUSupportStatus == 255)
        warning = Translate("ФН не поддерживает ОСУ.\nСледующие параметры не поддерживаются:\n ККТ в обществ. питании,\n"
                                 " Опт. торговля с организациями и ИП,\n ККТ с торговым автоматом.\nПродолжить в любом случае?");
    else
        return true;
    // Catalogue texts keep plain line feeds; the box shows the lines CR LF separated.
    warning.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ShowMessage(this, GetRes("Внимание"), warning, QMessageBox::Warning,
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

void TfmFNFiscalization::btnBeginRegistrationClick()
{
    if (!CheckAndQueryforOSU())
        return;
    RunRequest(this, [this] {
        // The index goes out unchanged, unlike the reason code: the first list entry is report
        // type 0, the third is 2.
        Driver().ReportTypeInt = cbReportTypeInt->currentIndex();
        Check(Driver().FNBeginRegistrationReport());
    });
}

// Compares the character count with the selected type: 12 characters pass for index 0, 10 for
// index 1. A mismatch throws UserError, so there is no result to test.
void TfmFNFiscalization::CheckINNLength()
{
    const int length = edtINN->text().size();
    if (cbINNType->currentIndex() == 1) {
        if (length != 10)
            throw UserError(Translate("Длина ИНН должна быть 10 символов"));
    } else if (length != 12) {
        throw UserError(Translate("Длина ИНН должна быть 12 символов"));
    }
}

quint32 TfmFNFiscalization::ReasonCodeEx() const
{
    // Pasted or restored text can hold any number: only a 32-bit mask is written.
    return quint32(Int64Of(edtReasonCodeEx, 0, 0xFFFFFFFFu));
}

void TfmFNFiscalization::btnBuildRegistrationClick() { Build(false); }

void TfmFNFiscalization::btnBuildReregistrationClick() { Build(true); }

// Shared by both report buttons. Parameters go out first, some as driver properties and some as
// table writes, and the report command comes last so that it finds them in place.
void TfmFNFiscalization::Build(bool Reregistration)
{
    // Field checks come before the first driver call, so a refused value writes nothing.
    CheckINNLength();
    const quint32 reasonEx = ReasonCodeEx();
    if (!CheckAndQueryforOSU())
        return;
    // -1 means no zone was picked and nothing is written; index 0 is written as 1. A
    // re-registration skips this write whatever is selected.
    const int timeZone = cbTimeZone->currentIndex();
    RunRequest(this, [this, Reregistration, timeZone, reasonEx] {
        TDriver &drv = Driver();
        // Inside the request, so a failing write shows in the status panel.
        if (!Reregistration && timeZone >= 0)
            drv.WriteTableInt(17, 1, 66, quint32(timeZone + 1));
        Memo->clear();
        TReportLines r;
        r.AddMemoLine(Translate(Reregistration ? "Сформировать отчет о перерегистрации" : "Сформировать отчет о регистрации ККТ"));
        r.AddSeparator();
        ShowReport(Memo, r);

        // Set for a re-registration only; a first registration leaves the property as it was. List
        // index 0 becomes reason 1.
        if (Reregistration)
            drv.RegistrationReasonCode = cbReasonCode->currentIndex() + 1;
        drv.INN = edtINN->text();
        drv.KKTRegistrationNumber = edtKKTRegistrationNumber->text().trimmed();
        drv.TaxType = IntOf(edtTaxType);
        drv.WorkMode = IntOf(edtWorkMode);
        // The automat number is written to a table, and which one depends on the register: the
        // value of model parameter 75 is used as the table number, with row 1 and field 1.
        if (chbWorkMode[2]->isChecked()) {
            drv.ModelParamNumber = 75;
            Check(drv.ReadModelParamValue());
            drv.TableNumber = drv.ModelParamValue.value().toInt();
            drv.RowNumber = 1;
            drv.FieldNumber = 1;
            drv.ValueOfFieldString = edtAutomatNumber->text();
            Check(drv.WriteTable());
        }
        const int fsTable = drv.FSTableNumber();
        // On a model that is not type 2 the extended mode goes to field 21. The reason mask goes
        // to field 22 only when field 17 of table 17 is above 2: 3 writes it, 2 does not.
        if (!drv.IsModelType2()) {
            drv.WriteTableInt(quint32(fsTable), 1, 21, quint32(MaskOf(chkWorkModeEx, 8)));
            if (drv.ReadTableInt(17, 1, 17) > 2)
                drv.WriteTableInt(quint32(fsTable), 1, 22, reasonEx);
        }
        {
            TimeoutGuard timeout(drv);
            Check(Reregistration ? drv.FNBuildReregistrationReport() : drv.FNBuildRegistrationReport());
        }
        TReportLines result;
        result.AddField("Номер ФД", UnsignedText(drv.DocumentNumber));
        result.AddField("Фискальный признак", UnsignedText(drv.FiscalSign));
        ShowReport(Memo, result);
    });
}

// Fills the report and the inputs from one set of values. The outputs are copied first, then gaps
// are filled from a table, and the inputs change last.
void TfmFNFiscalization::ShowResults(bool ByNumber)
{
    TDriver &drv = Driver();
    Memo->clear();
    int fsTable = 0;
    if (ByNumber) {
        drv.RegistrationNumber = IntOf(edtRegistrationNumber);
        Check(drv.FNGetFiscalizationResultByNumber());
    } else {
        // Fetched before the results are requested, so no other driver call comes between the
        // request and the copies below.
        fsTable = drv.FSTableNumber();
        Check(drv.FNGetFiscalizationResult());
    }
    // Read everything the report needs before any table query changes the outputs.
    const QString inn = drv.INN;
    QString innOfd = drv.INNOFD;
    const QString rnm = drv.KKTRegistrationNumber;
    const int taxType = drv.TaxType;
    const int workMode = drv.WorkMode;
    int workModeEx = drv.WorkModeEx;
    const TDateTime date = drv.Date;
    const TDateTime time = drv.Time;
    const int reason = drv.RegistrationReasonCode;
    const quint32 reasonEx = quint32(drv.RegistrationReasonCodeEx.value());
    const int docNumber = drv.DocumentNumber;
    const int fiscalSign = drv.FiscalSign;
    // Only the current results are completed from the table; a numbered registration shows just
    // what the call returned. An empty INNOFD is taken from field 12, a zero WorkModeEx from field
    // 21, the field Build writes.
    if (!ByNumber && !drv.IsModelType2()) {
        if (innOfd.isEmpty())
            innOfd = drv.ReadTableStr(fsTable, 1, 12);
        if (workModeEx == 0)
            workModeEx = drv.ReadTableDef(fsTable, 1, 21, 0);
    }

    TReportLines r;
    r.AddMemoLine(Translate(ByNumber ? "Запрос итогов фискализации ФН по номеру" : "Запрос итогов фискализации ФН"));
    r.AddSeparator();
    r.AddField("ИНН", inn);
    r.AddField("ИНН ОФД", innOfd);
    edtINN->setText(ByNumber ? inn.trimmed() : inn);
    r.AddField("Рег. номер ККТ", rnm);
    edtKKTRegistrationNumber->setText(rnm.trimmed());

    // Set directly because a box that already has the right state sends no toggled signal. For 34
    // the loop leaves boxes 1 and 5 checked, and UpdateTaxMask arrives at 34 again.
    edtTaxType->setText(QString::number(taxType));
    AddTaxBlock(r, taxType);
    // Bit 3 is left out: chbTax[3] is null and must not be dereferenced.
    for (int bit : {0, 1, 2, 4, 5})
        chbTax[bit]->setChecked(TestBit(taxType, bit));

    edtWorkMode->setText(QString::number(workMode));
    AddWorkModeBlock(r, workMode, 8);
    for (int bit = 0; bit < 8; ++bit)
        chbWorkMode[bit]->setChecked(TestBit(workMode, bit));

    AddWorkModeExBlock(r, workModeEx, 8);
    // edtWorkModeEx is not set directly: each toggle recomputes it from the boxes, so it matches
    // them when the loop ends.
    for (int bit = 0; bit < 8; ++bit)
        chkWorkModeEx[bit]->setChecked(TestBit(workModeEx, bit));

    r.AddField("Дата", DateText(date));
    r.AddField("Время", TimeText(time));
    r.AddField("Код причины перерегистрации", QString::number(reason) + QStringLiteral(", ") + RegistrationReasonToStr(reason));
    AddReasonBlock(r, reasonEx);
    r.AddField("Номер ФД", UnsignedText(docNumber));
    r.AddField("Фискальный признак", UnsignedText(fiscalSign));
    ShowReport(Memo, r);
}

void TfmFNFiscalization::btnGetFiscalizationResultClick() { ShowResults(false); }

void TfmFNFiscalization::btnGetFiscalizationResultByNumberClick() { ShowResults(true); }

// Asks by registration number, which goes with document type 1 here. The properties keep these
// values afterwards, so other users of FNGetDocumentAsString have to set their own.
void TfmFNFiscalization::btnGetRegistrationDocumentClick()
{
    TDriver &drv = Driver();
    Memo->clear();
    drv.RequestDocumentType = 1;
    drv.ShowTagNumber = true;
    drv.RegistrationNumber = IntOf(edtRegistrationNumber);
    // A failed request leaves the memo empty rather than showing another call's text.
    if (drv.FNGetDocumentAsString() == 0)
        Memo->setPlainText(drv.StringForPrinting.value().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Tests the result for 0 instead of calling Check, so a failed request leaves the memo empty. The
// tag's raw bytes are shown as hex.
void TfmFNFiscalization::btnGetRegistrationTagClick()
{
    TDriver &drv = Driver();
    Memo->clear();
    drv.TagNumber = IntOf(edtTagNumber);
    drv.RegistrationNumber = IntOf(edtRegistrationNumber);
    if (drv.FNRequestRegistrationTLV() == 0)
        Memo->setPlainText(StrToHex(drv.TLVData.value()));
}

// The dialog starts from the mask in the edit, and the edit changes only on acceptance, so Cancel
// keeps the old text.
void TfmFNFiscalization::btnReasonCodesClick()
{
    TfmReasonCodes *dlg = fmReasonCodes();
    dlg->SetCode(ReasonCodeEx());
    if (ExecModal(*dlg) == QDialog::Accepted)
        edtReasonCodeEx->setText(QString::number(dlg->GetCode()));
}
