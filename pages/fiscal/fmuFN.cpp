/*
 * Builds the page that sends fiscal storage commands and shows the answers as labelled lines in
 * Memo. A handler typically clears the memo, runs one driver method and then reads the results
 * from properties of the same driver, so the report is built before another command can replace
 * them. Call passes the result code to Check, while Query only tells whether it was 0. Commands
 * that need a user's value first set a driver property from edtRequestType or edtDocumentNumber.
 * The key update alone is sent as raw bytes through SendCommand.
 */
#include "pages/fiscal/fmuFN.h"

#include "common/widgets/FileDialogs.h"
#include "common/widgets/MessageBoxes.h"
#include "pages/fiscal/ButtonGrid.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/core/ServiceSettings.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace fnreport;

// SaveDialog starts as AskMemoFileName, and btnSaveClick calls whatever it holds at that time.
TfmFN::TfmFN(QWidget *AOwner) : TPage(AOwner), SaveDialog(AskMemoFileName)
{
    setObjectName(QStringLiteral("fmFN"));
    setWindowTitle(N_("Состояние ФН"));

    // The buttons in three columns (filled top to bottom) above the report, the inputs in one
    // row between them: the report takes the free width and height of the sheet.
    constexpr int Rows = 8;
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    // Row order decides the place on the page: with eight rows the 23 buttons fill columns of 8, 8
    // and 7, so btnFNCountersSync heads the second. Inserting an entry shifts every button after
    // it. The third text is the name of the driver method the handler runs, except in the last
    // entry, whose raw command has none and which states the firmware it needs.
    const TButtonDef<TfmFN> buttons[] = {
        {"btnFNGetStatus", N_NOOP("Запрос статуса ФН"), "FNGetStatus", &TfmFN::btnFNGetStatusClick},
        {"btnFNGetSerial", N_NOOP("Запрос номера ФН"), "FNGetSerial", &TfmFN::btnFNGetSerialClick},
        {"btnFNGetExpirationTime", N_NOOP("Запрос срока действ. ФН"), "FNGetExpirationTime", &TfmFN::btnFNGetExpirationTimeClick},
        {"btnFNGetVersion", N_NOOP("Запрос версии ФН"), "FNGetVersion", &TfmFN::btnFNGetVersionClick},
        {"btnFNGetImplementation", N_NOOP("Запрос исполнения ФН"), "FNGetImplementation", &TfmFN::btnFNGetImplementationClick},
        {"btnFNGetDocumentSize", N_NOOP("Запрос размера док-та в ФН"), "FNGetDocumentSize", &TfmFN::btnFNGetDocumentSizeClick},
        {"btnFNGetOSUSupportStatus", N_NOOP("Запрос статуса поддержки ОСУ"), "FNGetOSUSupportStatus", &TfmFN::btnFNGetOSUSupportStatusClick},
        {"btnFNGetFreeMemoryResource", N_NOOP("Запр. ресурса своб. памяти ФН"), "FNGetFreeMemoryResource", &TfmFN::btnFNGetFreeMemoryResourceClick},
        {"btnFNCountersSync", N_NOOP("Синхр регистры со счетч. ФН"), "FNCountersSync", &TfmFN::btnFNCountersSyncClick},
        {"btnFNBeginOpenSession", N_NOOP("Начать откр. смены в ФН"), "FNBeginOpenSession", &TfmFN::btnFNBeginOpenSessionClick},
        {"btnOpenSession", N_NOOP("Открыть смену в ФН"), "OpenSession", &TfmFN::btnOpenSessionClick},
        {"btnFNBeginCloseSession", N_NOOP("Начать закр. смены в ФН"), "FNBeginCloseSession", &TfmFN::btnFNBeginCloseSessionClick},
        {"btnCloseSession", N_NOOP("Закрыть смену в ФН"), "PrintReportWithCleaning", &TfmFN::btnCloseSessionClick},
        {"btnFNBeginCalculationStateReport", N_NOOP("Начать отчет о сост. расчетов"), "FNBeginCalculationStateReport", &TfmFN::btnFNBeginCalculationStateReportClick},
        {"btnFNBuildCalculationStateReport", N_NOOP("Сформ. отчет о сост. расчетов"), "FNBuildCalculationStateReport", &TfmFN::btnFNBuildCalculationStateReportClick},
        {"btnFNResetState", N_NOOP("Сбросить состояние ФН"), "FNResetState", &TfmFN::btnFNResetStateClick},
        {"btnFNCancelDocument", N_NOOP("Отменить документ в ФН"), "FNCancelDocument", &TfmFN::btnFNCancelDocumentClick},
        {"btnFNGetCurrentSessionParams", N_NOOP("Параметры текущей смены"), "FNGetCurrentSessionParams", &TfmFN::btnFNGetCurrentSessionParamsClick},
        {"btnFNBeginCloseFiscalMode", N_NOOP("Начать закр. фиск. режима"), "FNBeginCloseFiscalMode", &TfmFN::btnFNBeginCloseFiscalModeClick},
        {"btnFNCloseFiscalMode", N_NOOP("Закрыть фиск. режим"), "FNCloseFiscalMode", &TfmFN::btnFNCloseFiscalModeClick},
        {"btnFNFindDocument", N_NOOP("Найти фиск. документ"), "FNFindDocument", &TfmFN::btnFNFindDocumentClick},
        {"btnFNReadFiscalBarcode", N_NOOP("Прочитать QR чека"), "FNReadFiscalBarcode", &TfmFN::btnFNReadFiscalBarcodeClick},
        {"btnUpdateOkpKeys", N_NOOP("Обновление ключей ОКП"), N_NOOP("Требуется прошивка 13.02.23 и новее"), &TfmFN::btnUpdateOkpKeysClick},
    };
    // The button is found by its object name, so renaming it in the table without changing this
    // test would leave it with the click connection made by the grid. That connection has to go
    // before the new one is made, or a single click would set off both.
    for (QPushButton *btn : AddButtonGrid(this, grid, Rows, buttons))
        if (btn->objectName() == QLatin1String("btnFNCloseFiscalMode")) {
            // Asks before the request starts.
            disconnect(btn, &QPushButton::clicked, this, nullptr);
            connect(btn, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnFNCloseFiscalModeClick(); }); });
        }

    auto *inputs = new QHBoxLayout;
    // The pattern also matches empty text, so an edit can be cleared while typing; the handlers
    // leave the conversion to IntOf.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    auto addEdit = [&](QLineEdit *&edit, const char *name, const char *label) {
        edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setValidator(digits);
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
        auto *lbl = new QLabel(QString::fromUtf8(label), this);
        lbl->setBuddy(edit);
        inputs->addWidget(lbl);
        inputs->addWidget(edit, 1);
    };
    addEdit(edtRequestType, "edtRequestType", N_NOOP("Код запроса:"));
    addEdit(edtDocumentNumber, "edtDocumentNumber", N_NOOP("№ документа:"));

    auto *btnSave = new QPushButton(N_("Сохранить..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    connect(btnSave, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnSaveClick(); }); });
    inputs->addWidget(btnSave);

    Memo = CreateReportMemo(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(grid);
    layout->addLayout(inputs);
    // Memo has the only non-zero stretch in this layout, so extra height goes to the report and
    // not to the buttons.
    layout->addWidget(Memo, 1);
}

// The memo is emptied before the command runs, so that after a failure no earlier report stands
// there as if it were the new answer. Results are not read here: the caller takes them from the
// driver once this returns.
void TfmFN::Call(int (TKestrel::*Operation)())
{
    Memo->clear();
    Check((Driver().*Operation)());
}

// Differs from Call in that the code does not reach Check: on a nonzero answer the caller simply
// returns, and the memo stays empty.
bool TfmFN::Query(int (TKestrel::*Operation)())
{
    Memo->clear();
    return (Driver().*Operation)() == 0;
}

void TfmFN::btnFNGetStatusClick()
{
    Call(&TKestrel::FNGetStatus);
    TReportLines r;
    AddStatusReport(r, Driver());
    ShowReport(Memo, r);
}

void TfmFN::btnFNGetSerialClick()
{
    Call(&TKestrel::FNGetSerial);
    TReportLines r;
    r.AddField("Номер ФН", Driver().SerialNumber);
    ShowReport(Memo, r);
}

void TfmFN::btnFNGetExpirationTimeClick()
{
    Call(&TKestrel::FNGetExpirationTime);
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Срок действия ФН", DateTimeText(drv.Date));
    r.AddField("Кол-во оставшихся отчетов о перерегистрации", QString::number(drv.FreeRegistration.value()));
    r.AddField("Выполнено отчетов о перерегистрации", QString::number(drv.RegistrationNumber.value()));
    ShowReport(Memo, r);
}

void TfmFN::btnFNGetVersionClick()
{
    Call(&TKestrel::FNGetVersion);
    TDriver &drv = Driver();
    const int type = drv.FNSoftType;
    TReportLines r;
    r.AddField("Версия ПО ФН", drv.FNSoftVersion);
    r.AddField("Тип ПО ФН", HexCodeText(type, FNSoftTypeToStr(type)));
    ShowReport(Memo, r);
}

void TfmFN::btnFNGetImplementationClick()
{
    if (!Query(&TKestrel::FNGetImplementation))
        return;
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Исполнение ФН:", drv.FNImplementation);
    ShowReport(Memo, r);
}

void TfmFN::btnFNGetDocumentSizeClick()
{
    if (!Query(&TKestrel::FNGetDocumentSize))
        return;
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Размер текущего документа для ОФД, байт", QString::number(drv.DocumentSize.value()));
    r.AddField("Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт",
            QString::number(drv.NotificationSize.value()));
    ShowReport(Memo, r);
}

void TfmFN::btnFNGetOSUSupportStatusClick()
{
    if (!Query(&TKestrel::FNGetOSUSupportStatus))
        return;
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Статус поддержки ОСУ:", OSUSupportStatusToStr(drv.FNOSUSupportStatus));
    ShowReport(Memo, r);
}

void TfmFN::btnFNGetFreeMemoryResourceClick()
{
    if (!Query(&TKestrel::FNGetFreeMemoryResource))
        return;
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Ресурс данных 5 летнего хранения", UnsignedText(drv.FN5YearResource) + QLatin1Char(' ') + Translate("документов"));
    r.AddField("Ресурс данных 30 дневного хранения", UnsignedText(drv.FN30DayResource) + QLatin1Char(' ') + Translate("Кб"));
    const int fill = drv.FNMarkingFillPercentage;
    // A negative percentage drops the line altogether, while 0 is still shown as "0 %".
    if (fill >= 0)
        r.AddField("Процент заполнения оласти хранения увед. о реализации маркир. товара",
                QString::number(fill) + QStringLiteral(" %"));
    ShowReport(Memo, r);
}

void TfmFN::btnFNCountersSyncClick() { Driver().FNCountersSync(); }

void TfmFN::btnFNBeginOpenSessionClick() { Call(&TKestrel::FNBeginOpenSession); }

void TfmFN::btnOpenSessionClick()
{
    Call(&TKestrel::OpenSession);
    TDriver &drv = Driver();
    // A second request fetches the short status, and the key-update properties are read after it.
    // The session command has already run by then, so an error at this step does not mean that the
    // session stayed closed.
    Check(drv.GetShortECRStatus());
    TReportLines r;
    r.AddRaw(Translate("Состояние обновления ключей:"));
    r.AddRaw(GetUpdateKeysResult(drv.UpdateKeysResultCode, drv.UpdateKeysStatus));
    ShowReport(Memo, r);
}

void TfmFN::btnFNBeginCloseSessionClick() { Call(&TKestrel::FNBeginCloseSession); }

void TfmFN::btnCloseSessionClick() { Call(&TKestrel::PrintReportWithCleaning); }

void TfmFN::btnFNBeginCalculationStateReportClick() { Call(&TKestrel::FNBeginCalculationStateReport); }

void TfmFN::btnFNBuildCalculationStateReportClick()
{
    Call(&TKestrel::FNBuildCalculationStateReport);
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Номер ФД", UnsignedText(drv.DocumentNumber));
    r.AddField("Фискальный признак", UnsignedText(drv.FiscalSign));
    r.AddField("Кол-во неподтвержденных документов", UnsignedText(drv.DocumentCount));
    // The driver gives date and time as two properties; their sum is the single moment that
    // DateTimeText formats.
    r.AddField("Дата первого неподтвержденного документа", DateTimeText(drv.Date.value() + drv.Time.value()));
    ShowReport(Memo, r);
}

void TfmFN::btnFNResetStateClick()
{
    Memo->clear();
    // The argument travels in a driver property, so it must be set before FNResetState runs.
    Driver().RequestType = IntOf(edtRequestType);
    Check(Driver().FNResetState());
}

void TfmFN::btnFNCancelDocumentClick() { Call(&TKestrel::FNCancelDocument); }

void TfmFN::btnFNGetCurrentSessionParamsClick()
{
    Call(&TKestrel::FNGetCurrentSessionParams);
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Номер смены", QString::number(drv.SessionNumber.value()));
    r.AddField("Состояние смены", QString::number(drv.FNSessionState.value()));
    r.AddField("Номер чека", QString::number(drv.ReceiptNumber.value()));
    ShowReport(Memo, r);
}

void TfmFN::btnFNBeginCloseFiscalModeClick() { Call(&TKestrel::FNBeginCloseFiscalMode); }

// Runs in a plain handler, so the question appears before any request begins. Only OK leads on to
// RunRequest; any other answer returns with the driver untouched and the last report still in the
// memo.
void TfmFN::btnFNCloseFiscalModeClick()
{
    const auto answer = ShowMessage(this, GetRes("Закрытие фискального режима?"),
                                    GetRes("Вы уверены, что хотите произвести закрытие фискального режима?\r\n"
                                           "Данное действие необратимо."),
                                    QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    // The request is started here because the button's replaced connection supplies only
    // RunHandler.
    RunRequest(this, [this] {
        Call(&TKestrel::FNCloseFiscalMode);
        TDriver &drv = Driver();
        TReportLines r;
        r.AddField("Номер ФД", UnsignedText(drv.DocumentNumber));
        r.AddField("Фискальный признак", UnsignedText(drv.FiscalSign));
        ShowReport(Memo, r);
    });
}

void TfmFN::btnFNFindDocumentClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    // DocumentNumber is the input of the search. AddDocumentReport then reads the found document
    // from the same driver, which is why it comes after Check.
    drv.DocumentNumber = IntOf(edtDocumentNumber);
    Check(drv.FNFindDocument());
    TReportLines r;
    AddDocumentReport(r, drv);
    ShowReport(Memo, r);
}

void TfmFN::btnFNReadFiscalBarcodeClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    drv.DocumentNumber = IntOf(edtDocumentNumber);
    Check(drv.FNReadFiscalBarcode());
    // The barcode text is shown as it is, without a field label, so saving the memo saves just
    // that text.
    Memo->setPlainText(drv.BarCode);
}

void TfmFN::btnUpdateOkpKeysClick()
{
    Memo->clear();
    QByteArray answer;
    // Sends two command bytes followed by the four from the settings, six in all. OkpKeyUpdateArgs
    // falls back to its default when the setting does not decode to four bytes.
    Check(Driver().SendCommand(QByteArray::fromHex("FEE1") + OkpKeyUpdateArgs(), answer));
    // An answer that passes Check may still carry no data. Returning here leaves the memo empty
    // and protects at(0), which needs at least one byte.
    if (answer.isEmpty())
        return;
    TReportLines r;
    r.AddRaw(Translate("Результат обновления ключей ОКП: "));
    // char can be signed: without the cast a result byte of 0xFF could reach the lookup as -1
    // instead of 255.
    r.AddRaw(OkpUpdateResultText(quint8(answer.at(0))));
    ShowReport(Memo, r);
}

void TfmFN::SaveMemo(const QString &FileName) { SaveMemoFile(Memo, FileName); }

void TfmFN::btnSaveClick()
{
    // An unset SaveDialog counts as an empty name, and with an empty name nothing is written.
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    if (!name.isEmpty())
        SaveMemo(name);
}
