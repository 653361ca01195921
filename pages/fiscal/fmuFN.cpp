#include "pages/fiscal/fmuFN.h"

#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/core/FNUtils.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ParamsStore.h"
#include "shell/core/UserError.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"
#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/MessageBoxes.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace fnreport;

namespace {

QString AskMemoFileName(QWidget *Parent)
{
    return AskSaveFileName(Parent, {Translate("Текстовые файлы (*.txt)"), Translate("Все файлы (*.*)")},
                           QStringLiteral("txt"));
}

} // namespace

QByteArray OkpKeyUpdateArgs()
{
    const QByteArray def = QByteArrayLiteral("4B455354");
    const auto key = OpenParamsKey(false);
    const QByteArray hex = key ? key->value(QStringLiteral("FN/OkpKeyUpdateArgs"), def).toByteArray() : def;
    const QByteArray bytes = QByteArray::fromHex(hex);
    return bytes.size() == 4 ? bytes : QByteArray::fromHex(def);
}

TfmFN::TfmFN(QWidget *AOwner) : TPage(AOwner), SaveDialog(AskMemoFileName)
{
    setObjectName(QStringLiteral("fmFN"));
    setWindowTitle(QStringLiteral("Состояние ФН"));

    auto *grid = new QGridLayout;
    struct ButtonDef
    {
        const char *name;
        const char *caption;
        const char *hint;
        void (TfmFN::*handler)();
    };
    const ButtonDef buttons[] = {
        {"btnFNGetStatus", "Запрос статуса ФН", "FNGetStatus", &TfmFN::btnFNGetStatusClick},
        {"btnFNGetSerial", "Запрос номера ФН", "FNGetSerial", &TfmFN::btnFNGetSerialClick},
        {"btnFNGetExpirationTime", "Запрос срока действ. ФН", "FNGetExpirationTime", &TfmFN::btnFNGetExpirationTimeClick},
        {"btnFNGetVersion", "Запрос версии ФН", "FNGetVersion", &TfmFN::btnFNGetVersionClick},
        {"btnFNGetImplementation", "Запрос исполнения ФН", "FNGetImplementation", &TfmFN::btnFNGetImplementationClick},
        {"btnFNGetDocumentSize", "Запрос размера док-та в ФН", "FNGetDocumentSize", &TfmFN::btnFNGetDocumentSizeClick},
        {"btnFNGetOSUSupportStatus", "Запрос статуса поддержки ОСУ", "FNGetOSUSupportStatus", &TfmFN::btnFNGetOSUSupportStatusClick},
        {"btnFNGetFreeMemoryResource", "Запр. ресурса своб. памяти ФН", "FNGetFreeMemoryResource", &TfmFN::btnFNGetFreeMemoryResourceClick},
        {"btnFNCountersSync", "Синхр регистры со счетч. ФН", "FNCountersSync", &TfmFN::btnFNCountersSyncClick},
        {"btnFNBeginOpenSession", "Начать откр. смены в ФН", "FNBeginOpenSession", &TfmFN::btnFNBeginOpenSessionClick},
        {"btnOpenSession", "Открыть смену в ФН", "OpenSession", &TfmFN::btnOpenSessionClick},
        {"btnFNBeginCloseSession", "Начать закр. смены в ФН", "FNBeginCloseSession", &TfmFN::btnFNBeginCloseSessionClick},
        {"btnCloseSession", "Закрыть смену в ФН", "PrintReportWithCleaning", &TfmFN::btnCloseSessionClick},
        {"btnFNBeginCalculationStateReport", "Начать отчет о сост. расчетов", "FNBeginCalculationStateReport", &TfmFN::btnFNBeginCalculationStateReportClick},
        {"btnFNBuildCalculationStateReport", "Сформ. отчет о сост. расчетов", "FNBuildCalculationStateReport", &TfmFN::btnFNBuildCalculationStateReportClick},
        {"btnFNResetState", "Сбросить состояние ФН", "FNResetState", &TfmFN::btnFNResetStateClick},
        {"btnFNCancelDocument", "Отменить документ в ФН", "FNCancelDocument", &TfmFN::btnFNCancelDocumentClick},
        {"btnFNGetCurrentSessionParams", "Параметры текущей смены", "FNGetCurrentSessionParams", &TfmFN::btnFNGetCurrentSessionParamsClick},
        {"btnFNBeginCloseFiscalMode", "Начать закр. фиск. режима", "FNBeginCloseFiscalMode", &TfmFN::btnFNBeginCloseFiscalModeClick},
        {"btnFNCloseFiscalMode", "Закрыть фиск. режим", "FNCloseFiscalMode", &TfmFN::btnFNCloseFiscalModeClick},
        {"btnFNFindDocument", "Найти фиск. документ", "FNFindDocument", &TfmFN::btnFNFindDocumentClick},
        {"btnFNReadFiscalBarcode", "Прочитать QR чека", "FNReadFiscalBarcode", &TfmFN::btnFNReadFiscalBarcodeClick},
        {"btnUpdateOkpKeys", "Обновление ключей ОКП", "Требуется прошивка 13.02.23 и новее", &TfmFN::btnUpdateOkpKeysClick},
    };
    int i = 0;
    for (const ButtonDef &b : buttons) {
        auto *btn = new QPushButton(QString::fromUtf8(b.caption), this);
        btn->setObjectName(QString::fromLatin1(b.name));
        btn->setToolTip(QString::fromUtf8(b.hint));
        if (b.handler == &TfmFN::btnFNCloseFiscalModeClick) // asks before the request starts
            connect(btn, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnFNCloseFiscalModeClick(); }); });
        else
            connectRequest(btn, this, b.handler);
        grid->addWidget(btn, i / 2, i % 2);
        ++i;
    }

    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    auto addEdit = [&](QLineEdit *&edit, const char *name, const char *label) {
        edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setValidator(digits);
        auto *lbl = new QLabel(QString::fromUtf8(label), this);
        lbl->setBuddy(edit);
        grid->addWidget(lbl, i / 2 + 1, 0);
        grid->addWidget(edit, i / 2 + 1, 1);
        ++i;
        ++i;
    };
    if (i % 2)
        ++i;
    addEdit(edtRequestType, "edtRequestType", "Код запроса:");
    addEdit(edtDocumentNumber, "edtDocumentNumber", "№ документа:");

    auto *btnSave = new QPushButton(QStringLiteral("Сохранить..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    connect(btnSave, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnSaveClick(); }); });
    grid->addWidget(btnSave, i / 2 + 1, 0, 1, 2);
    grid->setRowStretch(i / 2 + 2, 1);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Memo, 1);
}

void TfmFN::Show(const ReportLines &Lines)
{
    for (const QString &line : Lines.lines())
        Memo->appendPlainText(line);
}

void TfmFN::Call(int (TKestrel::*Operation)())
{
    Memo->clear();
    Check((Driver().*Operation)());
}

bool TfmFN::Query(int (TKestrel::*Operation)())
{
    Memo->clear();
    return (Driver().*Operation)() == 0;
}

void TfmFN::btnFNGetStatusClick()
{
    Call(&TKestrel::FNGetStatus);
    ReportLines r;
    AddStatusReport(r, Driver());
    Show(r);
}

void TfmFN::btnFNGetSerialClick()
{
    Call(&TKestrel::FNGetSerial);
    ReportLines r;
    r.field("Номер ФН", Driver().SerialNumber);
    Show(r);
}

void TfmFN::btnFNGetExpirationTimeClick()
{
    Call(&TKestrel::FNGetExpirationTime);
    TDriver &drv = Driver();
    ReportLines r;
    r.field("Срок действия ФН", DateTimeText(drv.Date));
    r.field("Кол-во оставшихся отчетов о перерегистрации", QString::number(drv.FreeRegistration.value()));
    r.field("Выполнено отчетов о перерегистрации", QString::number(drv.RegistrationNumber.value()));
    Show(r);
}

void TfmFN::btnFNGetVersionClick()
{
    Call(&TKestrel::FNGetVersion);
    TDriver &drv = Driver();
    const int type = drv.FNSoftType;
    ReportLines r;
    r.field("Версия ПО ФН", drv.FNSoftVersion);
    r.field("Тип ПО ФН", HexCodeText(type, FNSoftTypeToStr(type)));
    Show(r);
}

void TfmFN::btnFNGetImplementationClick()
{
    if (!Query(&TKestrel::FNGetImplementation))
        return;
    TDriver &drv = Driver();
    ReportLines r;
    r.field("Исполнение ФН:", drv.FNImplementation);
    Show(r);
}

void TfmFN::btnFNGetDocumentSizeClick()
{
    if (!Query(&TKestrel::FNGetDocumentSize))
        return;
    TDriver &drv = Driver();
    ReportLines r;
    r.field("Размер текущего документа для ОФД, байт", QString::number(drv.DocumentSize.value()));
    r.field("Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт",
            QString::number(drv.NotificationSize.value()));
    Show(r);
}

void TfmFN::btnFNGetOSUSupportStatusClick()
{
    if (!Query(&TKestrel::FNGetOSUSupportStatus))
        return;
    TDriver &drv = Driver();
    ReportLines r;
    r.field("Статус поддержки ОСУ:", OSUSupportStatusToStr(drv.FNOSUSupportStatus));
    Show(r);
}

void TfmFN::btnFNGetFreeMemoryResourceClick()
{
    if (!Query(&TKestrel::FNGetFreeMemoryResource))
        return;
    TDriver &drv = Driver();
    ReportLines r;
    r.field("Ресурс данных 5 летнего хранения", UnsignedText(drv.FN5YearResource) + QLatin1Char(' ') + Translate("документов"));
    r.field("Ресурс данных 30 дневного хранения", UnsignedText(drv.FN30DayResource) + QLatin1Char(' ') + Translate("Кб"));
    const int fill = drv.FNMarkingFillPercentage;
    if (fill >= 0)
        r.field("Процент заполнения оласти хранения увед. о реализации маркир. товара",
                QString::number(fill) + QStringLiteral(" %"));
    Show(r);
}

void TfmFN::btnFNCountersSyncClick() { Driver().FNCountersSync(); }

void TfmFN::btnFNBeginOpenSessionClick() { Call(&TKestrel::FNBeginOpenSession); }

void TfmFN::btnOpenSessionClick()
{
    Call(&TKestrel::OpenSession);
    TDriver &drv = Driver();
    Check(drv.GetShortECRStatus());
    ReportLines r;
    r.raw(Translate("Состояние обновления ключей:"));
    r.raw(GetUpdateKeysResult(drv.UpdateKeysResultCode, drv.UpdateKeysStatus));
    Show(r);
}

void TfmFN::btnFNBeginCloseSessionClick() { Call(&TKestrel::FNBeginCloseSession); }

void TfmFN::btnCloseSessionClick() { Call(&TKestrel::PrintReportWithCleaning); }

void TfmFN::btnFNBeginCalculationStateReportClick() { Call(&TKestrel::FNBeginCalculationStateReport); }

void TfmFN::btnFNBuildCalculationStateReportClick()
{
    Call(&TKestrel::FNBuildCalculationStateReport);
    TDriver &drv = Driver();
    ReportLines r;
    r.field("Номер ФД", UnsignedText(drv.DocumentNumber));
    r.field("Фискальный признак", UnsignedText(drv.FiscalSign));
    r.field("Кол-во неподтвержденных документов", UnsignedText(drv.DocumentCount));
    r.field("Дата первого неподтвержденного документа", DateTimeText(drv.Date.value() + drv.Time.value()));
    Show(r);
}

void TfmFN::btnFNResetStateClick()
{
    Memo->clear();
    Driver().RequestType = StrToInt(edtRequestType->text());
    Check(Driver().FNResetState());
}

void TfmFN::btnFNCancelDocumentClick() { Call(&TKestrel::FNCancelDocument); }

void TfmFN::btnFNGetCurrentSessionParamsClick()
{
    Call(&TKestrel::FNGetCurrentSessionParams);
    TDriver &drv = Driver();
    ReportLines r;
    r.field("Номер смены", QString::number(drv.SessionNumber.value()));
    r.field("Состояние смены", QString::number(drv.FNSessionState.value()));
    r.field("Номер чека", QString::number(drv.ReceiptNumber.value()));
    Show(r);
}

void TfmFN::btnFNBeginCloseFiscalModeClick() { Call(&TKestrel::FNBeginCloseFiscalMode); }

void TfmFN::btnFNCloseFiscalModeClick()
{
    const auto answer = ShowMessage(this, QStringLiteral("Закрытие фискального режима?"),
                                    QStringLiteral("Вы уверены, что хотите произвести закрытие фискального режима?\r\n"
                                                   "Данное действие необратимо."),
                                    QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    RunRequest(this, [this] {
        Call(&TKestrel::FNCloseFiscalMode);
        TDriver &drv = Driver();
        ReportLines r;
        r.field("Номер ФД", UnsignedText(drv.DocumentNumber));
        r.field("Фискальный признак", UnsignedText(drv.FiscalSign));
        Show(r);
    });
}

void TfmFN::btnFNFindDocumentClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    drv.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(drv.FNFindDocument());
    ReportLines r;
    AddDocumentReport(r, drv);
    Show(r);
}

void TfmFN::btnFNReadFiscalBarcodeClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    drv.DocumentNumber = StrToInt(edtDocumentNumber->text());
    Check(drv.FNReadFiscalBarcode());
    Memo->setPlainText(drv.BarCode);
}

void TfmFN::btnUpdateOkpKeysClick()
{
    Memo->clear();
    QByteArray answer;
    Check(Driver().SendCommand(QByteArray::fromHex("FEE1") + OkpKeyUpdateArgs(), answer));
    if (answer.isEmpty())
        return;
    ReportLines r;
    r.raw(Translate("Результат обновления ключей ОКП: "));
    r.raw(OkpUpdateResultText(quint8(answer.at(0))));
    Show(r);
}

void TfmFN::SaveMemo(const QString &FileName)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw UserError(Translate("Не удалось открыть файл ") + FileName);
    const QByteArray text = Memo->toPlainText().toUtf8() + '\n';
    if (file.write(text) != text.size() || !file.commit())
        throw UserError(Translate("Не удалось записать файл ") + FileName);
}

void TfmFN::btnSaveClick()
{
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    if (!name.isEmpty())
        SaveMemo(name);
}
