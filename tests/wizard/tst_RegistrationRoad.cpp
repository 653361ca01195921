// Whole roads through the wizard's own frame and pages against the emulated register: a first
// registration from the work-type page to the final page, then the FN closing; each read back
// afterwards through a driver object of its own, as Tarvik's FN pages read the register.

#include "support/WizardFixture.h"

#include "wizard/fmuBeforeCloseFN.h"
#include "wizard/fmuCheckStatus.h"
#include "wizard/fmuCloseFN.h"
#include "wizard/fmuFFD.h"
#include "wizard/fmuFinalMessage.h"
#include "wizard/fmuFiscalizationBefore.h"
#include "wizard/fmuFiscalizationInfo.h"
#include "wizard/fmuINN.h"
#include "wizard/fmuKKTParamsBrisk.h"
#include "wizard/fmuOpenRegParamsBrisk.h"
#include "wizard/fmuRegParamsBrisk.h"
#include "kestrel/ResultCodes.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/core/StatusChecks.h"
#include "wizard/fmuMain.h"
#include "wizard/fmuOFDParams.h"
#include "wizard/fmuSelectClientType.h"
#include "wizard/fmuSelectWorkType.h"
#include "wizard/fmuSerial.h"
#include "wizard/fmuUserParams.h"
#include "wizard/fmuWorkMode.h"
#include "wizard/fmuConnectDevice.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;

namespace {

// Stands first so Next from it leads straight to the page a test names.
class PgStart : public TParamPage
{
    Q_OBJECT
public:
    void Next() override { Controller().NextPageClass = PageClass<TfmSelectWorkType>(); }
};

// The register as Tarvik sees it: its own driver object, not Morwen's.
struct TarvikView
{
    int fiscalizationCode = -1;
    QString inn, rnm;
    int taxType = 0;
    int workModeEx = -1;
    int lifeState = 0;
    QString user;
    QString address;
};

TarvikView readAsTarvik()
{
    TarvikView v;
    TKestrel drv;
    drv.Password = 30;
    v.fiscalizationCode = drv.FNGetFiscalizationResult();
    v.inn = drv.INN.value().trimmed();
    v.rnm = drv.KKTRegistrationNumber.value().trimmed();
    v.taxType = drv.TaxType;
    v.workModeEx = drv.WorkModeEx;
    if (drv.FNGetStatus() == 0)
        v.lifeState = drv.FNLifeState;
    // The registration table's own number on this model, as Tarvik looks it up.
    drv.ModelParamNumber = 72;
    const int table = drv.ReadModelParamValue() == 0 ? drv.ModelParamValue.value().toInt() : 0;
    drv.TableNumber = table > 0 ? table : 18;
    drv.RowNumber = 1;
    drv.FieldNumber = 7;
    if (drv.ReadTable() == 0)
        v.user = drv.ValueOfFieldString.value().trimmed();
    drv.FieldNumber = 9;
    if (drv.ReadTable() == 0)
        v.address = drv.ValueOfFieldString.value().trimmed();
    drv.Disconnect();
    return v;
}

} // namespace

class TestRegistrationRoad : public QObject
{
    Q_OBJECT

private:
    WizardFixture m_emu;
    std::unique_ptr<TfmMain> m_frame;

    template <class T> T *page() const { return static_cast<T *>(m_frame->Pages()->PageByClass(PageClass<T>())); }
    TParamPage *current() const { return Controller().CurrentPage; }
    QString lastBox() const { return m_emu.boxes->shown.isEmpty() ? QString() : m_emu.boxes->shown.last().text; }

    // Next, and the page it must lead to (a refusal's box text in the failure message).
    template <class T> bool next()
    {
        const qsizetype boxes = m_emu.boxes->shown.size();
        m_frame->btnNextClick();
        if (current() == page<T>())
            return true;
        qWarning("stuck on %s: %s", current() ? current()->metaObject()->className() : "none",
                 qPrintable(m_emu.boxes->shown.size() > boxes ? lastBox() : QString()));
        return false;
    }

    // In the Brisk variant the program folder holds the marker file.
    void startAtWorkType(int AWorkType, bool ABrisk = false)
    {
        TWizardSetup setup = DefaultWizardSetup();
        setup.ProgramFolder = m_emu.path() + QStringLiteral("/program/");
        QDir().mkpath(setup.ProgramFolder);
        QFile marker(setup.ProgramFolder + QStringLiteral("Brisk.ini"));
        if (ABrisk)
            QVERIFY(marker.open(QIODevice::WriteOnly));
        else
            marker.remove(); // an earlier test's
        setup.Pages.prepend(TPageEntry::Of<PgStart>());
        m_frame = std::make_unique<TfmMain>(setup);
        m_frame->show();
        QVERIFY(next<TfmSelectWorkType>());
        page<TfmSelectWorkType>()->SelectWorkType(AWorkType);
        QCOMPARE(page<TfmSelectWorkType>()->SelectedWorkType(), AWorkType);
    }

    // From the serial page (or the client-type page) through the entry pages of a registration
    // to the work-mode page; the OFD server and port only where the register has an OFD table.
    bool enterRegistration()
    {
        if (current() != page<TfmSelectClientType>() && !next<TfmSelectClientType>())
            return false;
        // An individual entrepreneur: the 12-digit taxpayer number.
        page<TfmSelectClientType>()->listBox->setCurrentRow(1);
        if (!next<TfmFFD>() || !next<TfmOFDParams>())
            return false;
        TfmOFDParams *ofd = page<TfmOFDParams>();
        if (Controller().RegParams.OFDEnabled) {
            ofd->edtOFDServer->setText(QStringLiteral("ofd.example"));
            ofd->edtOFDPort->setText(QStringLiteral("7777"));
        }
        ofd->edtOFDName->setText(QStringLiteral("ОФД Первый"));
        ofd->edtOFDUrl->setText(QStringLiteral("ofd.example"));
        ofd->edtINNOFD->setText(QStringLiteral("7707083893"));
        ofd->edtSenderEmail->setText(QStringLiteral("a@b.ru"));
        if (!next<TfmUserParams>())
            return false;
        TfmUserParams *user = page<TfmUserParams>();
        user->edtUser->setText(QStringLiteral("ООО Ромашка"));
        user->edtOperator->setText(QStringLiteral("Иванов"));
        user->edtAddress->setText(QStringLiteral("Москва, ул. Ленина, 1"));
        user->edtPaymentPlace->setText(QStringLiteral("Магазин"));
        user->edtSenderEmail->setText(QStringLiteral("a@b.ru"));
        if (!next<TfmINN>())
            return false;
        page<TfmINN>()->edtINN->setText(WizardFixture::inn());
        page<TfmINN>()->edtRNM->setText(WizardFixture::rnm());
        return next<TfmWorkMode>();
    }

    // The Brisk pages from the work-type page to the confirmation: the register's file out, the
    // customer's file in, the cashier and the FFD version of the list position AFFD.
    bool briskToConfirmation(const QStringList &AParams, int AFFD)
    {
        const QString folder = m_emu.path();
        SaveTextLines(AParams, folder + QStringLiteral("/params.txt"));
        if (!next<TfmKKTParamsBrisk>())
            return false;
        page<TfmKKTParamsBrisk>()->edtFactoryCode->setText(QStringLiteral("77"));
        page<TfmKKTParamsBrisk>()->dlgSave = [folder](const QString &AName) { return folder + QLatin1Char('/') + AName; };
        if (!next<TfmOpenRegParamsBrisk>())
            return false;
        page<TfmOpenRegParamsBrisk>()->dlgOpen = [folder] { return folder + QStringLiteral("/params.txt"); };
        if (!next<TfmRegParamsBrisk>())
            return false;
        TfmRegParamsBrisk *reg = page<TfmRegParamsBrisk>();
        reg->edtCashierName->setText(QStringLiteral("Иванов"));
        reg->edtCashierPosition->setText(QStringLiteral("Кассир"));
        reg->cbbFFD->setCurrentIndex(AFFD);
        return next<TfmFiscalizationBefore>();
    }

    // Report lines of what only a full registration table keeps: the place of settlement, the
    // sender's address and the agent kinds.
    static QStringList claimsOfFullTable()
    {
        return {QStringLiteral("Место расчета"), QStringLiteral("E-mail отправит."), QStringLiteral("Признак агента")};
    }

    // Runs one operation of the register the way Tarvik would, on a driver object of its own.
    static int asTarvik(const std::function<int(TKestrel &)> &AOperation)
    {
        TKestrel drv;
        drv.Password = 30;
        const int code = AOperation(drv);
        drv.Disconnect();
        return code;
    }

private Q_SLOTS:
    void init()
    {
        m_emu.start();
        SetBusyRetry({0, 10000});
        Controller().BriskMode = false;
    }
    void cleanup()
    {
        m_frame.reset();
        m_emu.finish();
    }

    void registration()
    {
        QVERIFY(readAsTarvik().fiscalizationCode != 0);
        startAtWorkType(TfmSelectWorkType::wtRegistration);
        QVERIFY(next<TFmCheckStatusBeforeRegistration>());
        QVERIFY(next<TfmEnterSerial>());
        QVERIFY(enterRegistration());
        page<TfmWorkMode>()->chkTax1->setChecked(true);
        QVERIFY(next<TfmFiscalizationBefore>());
        QVERIFY(page<TfmFiscalizationBefore>()->Memo->toPlainText().contains(QStringLiteral("ООО Ромашка")));
        QVERIFY(readAsTarvik().fiscalizationCode != 0);

        QVERIFY(next<TfmFiscalizationInfo>());
        QCOMPARE(Control::calls(Op::FNBuildRegistrationReport).size(), 1);
        // The registration ran: Back would lead to a second one.
        QVERIFY(!m_frame->findChild<QPushButton *>(QStringLiteral("btnPrev"))->isEnabled());
        TfmFiscalizationInfo *info = page<TfmFiscalizationInfo>();
        QVERIFY(info->Memo->toPlainText().contains(WizardFixture::rnm()));
        QVERIFY(next<TfmFinalMessage>());
        QVERIFY(next<TfmConnectDevice>());
        QCOMPARE(Control::calls(Op::FNBuildRegistrationReport).size(), 1);

        const TarvikView v = readAsTarvik();
        QCOMPARE(v.fiscalizationCode, 0);
        QCOMPARE(v.inn, WizardFixture::inn());
        QCOMPARE(v.rnm, WizardFixture::rnm());
        QCOMPARE(v.taxType, 0x02);
        QCOMPARE(v.user, QStringLiteral("ООО Ромашка"));
    }

    // Re-registration without a new FN of a register whose taxpayer has a 12-digit INN, with the
    // default client type (legal entity, whose typing stops at 10 digits): the INN page shows
    // the register's INN whole and the registration keeps it.
    void reregistrationKeepsTwelveDigitINN()
    {
        WizardFixture::registerDevice(0x01, 0x00, 0x00, 0x00, QString());
        QCOMPARE(readAsTarvik().inn.size(), 12);
        startAtWorkType(TfmSelectWorkType::wtReRegistration);
        QVERIFY(next<TFmCheckStatusBeforeReRegistration>());
        QVERIFY(next<TfmSelectClientType>());
        QCOMPARE(page<TfmSelectClientType>()->listBox->currentRow(), 0);
        QVERIFY(next<TfmFFD>());
        QVERIFY(Controller().Yur);
        QVERIFY(next<TfmOFDParams>());
        TfmOFDParams *ofd = page<TfmOFDParams>();
        ofd->edtOFDName->setText(QStringLiteral("ОФД Первый"));
        ofd->edtOFDUrl->setText(QStringLiteral("ofd.example"));
        ofd->edtINNOFD->setText(QStringLiteral("7707083893"));
        QVERIFY(next<TfmUserParams>());
        QVERIFY(next<TfmINN>());
        TfmINN *inn = page<TfmINN>();
        QVERIFY(!inn->edtINN->isEnabled());
        QCOMPARE(inn->edtINN->text(), WizardFixture::inn());
        QVERIFY(next<TfmWorkMode>());
        QCOMPARE(Controller().RegParams.INN, WizardFixture::inn());
        QVERIFY(next<TfmFiscalizationBefore>());
        QVERIFY(next<TfmFiscalizationInfo>());
        QCOMPARE(Control::calls(Op::FNBuildReregistrationReport).size(), 1);
        const TarvikView v = readAsTarvik();
        QCOMPARE(v.fiscalizationCode, 0);
        QCOMPARE(v.inn, WizardFixture::inn());
        QCOMPARE(v.rnm, WizardFixture::rnm());
    }

    // The work-type page offers the closing; the cashier page confirms it once. After it the
    // outcome stays: Back is off, so Back then Next cannot send the closing again.
    // The Brisk file names the place the register keeps: none on the legacy model.
    void closing_data()
    {
        QTest::addColumn<bool>("brisk");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("place");
        QTest::newRow("closes") << false << "standard" << "";
        QTest::newRow("closes, Brisk") << true << "standard" << "Магазин";
        QTest::newRow("closes, Brisk, legacy model") << true << "legacy" << "";
    }
    void closing()
    {
        QFETCH(bool, brisk);
        QFETCH(QString, profile);
        QFETCH(QString, place);
        m_emu.start(profile);
        WizardFixture::registerDevice(0x01, 0x00, 0x00, 0x00, QString());
        const int lifeBefore = readAsTarvik().lifeState;
        startAtWorkType(TfmSelectWorkType::wtCloseFN, brisk);
        QVERIFY(next<TFmCheckStatusBeforeCloseFN>());
        QVERIFY(next<TfmBeforeCloseFN>());
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmBeforeCloseFN>());
        QCOMPARE(lastBox(), QStringLiteral("Введите имя и должность кассира"));
        // Blanks alone are no cashier for a closing that cannot be undone.
        page<TfmBeforeCloseFN>()->edtCashier->setText(QStringLiteral("   "));
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmBeforeCloseFN>());
        QCOMPARE(lastBox(), QStringLiteral("Введите имя и должность кассира"));
        QCOMPARE(Control::calls(Op::FNCloseFiscalMode).size(), 0);
        page<TfmBeforeCloseFN>()->edtCashier->setText(QStringLiteral("Петров, кассир"));
        QVERIFY(next<TfmCloseFN>());
        TfmCloseFN *closing = page<TfmCloseFN>();
        QCOMPARE(closing->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
        QCOMPARE(closing->btnSaveBrisk->isVisibleTo(closing), brisk);
        QCOMPARE(Control::calls(Op::FNCloseFiscalMode).size(), 1);

        auto *back = m_frame->findChild<QPushButton *>(QStringLiteral("btnPrev"));
        QVERIFY(!back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(current(), closing);
        QCOMPARE(closing->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
        QCOMPARE(closing->btnSaveBrisk->isVisibleTo(closing), brisk);
        QCOMPARE(Control::calls(Op::FNCloseFiscalMode).size(), 1);
        if (brisk) {
            QString saved;
            closing->dlgSaveBrisk = [&](const QString &AName) { return saved = m_emu.path() + QLatin1Char('/') + AName; };
            closing->btnSaveBrisk->click();
            const QStringList report = LoadTextLines(saved);
            QVERIFY(report.contains(QStringLiteral("наименование пользователя: ООО Ромашка")));
            QVERIFY(report.contains(QStringLiteral("место расчетов: ") + place));
        }
        QVERIFY(next<TfmSelectWorkType>());
        const TarvikView v = readAsTarvik();
        QVERIFY(v.lifeState != lifeBefore);
        QCOMPARE(Control::tableValue(2, 30, 2).toString(), QStringLiteral("Петров, кассир"));
    }

    // The Brisk variant: the register's file out, the customer's parameters in, the cashier and
    // the reason, then the same registration pages; the report goes back as a Brisk file.
    void briskReregistration()
    {
        // Gambling and lottery were on: the customer's file has no such modes, so they go off.
        WizardFixture::registerDevice(0x01, 0x00, 0x06, 0x00, QString());
        const QString folder = m_emu.path();
        SaveTextLines(WizardFixture::briskParams(), folder + QStringLiteral("/params.txt"));

        startAtWorkType(TfmSelectWorkType::wtReRegistration, true);
        QVERIFY(Controller().BriskMode);
        QVERIFY(next<TfmKKTParamsBrisk>());
        TfmKKTParamsBrisk *kkt = page<TfmKKTParamsBrisk>();
        kkt->edtFactoryCode->setText(QStringLiteral("77"));
        QString proposed;
        kkt->dlgSave = [&](const QString &AName) {
            proposed = AName;
            return folder + QLatin1Char('/') + AName;
        };
        // The file is named after the computer's date.
        SetPCClock([] { return QDateTime(QDate(2031, 2, 3), QTime(23, 59, 59)); });
        const bool saved = next<TfmOpenRegParamsBrisk>();
        SetPCClock({});
        QVERIFY(saved);
        const QString serial = WizardFixture::serialOf(kestrel::emu::MainDevice);
        QCOMPARE(proposed, QStringLiteral("20310203_04_77_") + serial + QStringLiteral(".txt"));
        QVERIFY(LoadTextLines(folder + QLatin1Char('/') + proposed).contains(QStringLiteral("зав. номер ККТ: ") + serial));

        page<TfmOpenRegParamsBrisk>()->dlgOpen = [&] { return folder + QStringLiteral("/params.txt"); };
        QVERIFY(next<TfmRegParamsBrisk>());
        TfmRegParamsBrisk *reg = page<TfmRegParamsBrisk>();
        QVERIFY(reg->cbbReasonCode->isVisibleTo(reg));
        reg->edtCashierName->setText(QStringLiteral("Иванов"));
        reg->edtCashierPosition->setText(QStringLiteral("Кассир"));
        reg->cbbFFD->setCurrentIndex(2);
        reg->cbbReasonCode->setCurrentIndex(1);
        // What the operator puts in place of the presets is what is registered, and reported.
        reg->edtFNSSite->setText(QStringLiteral(" nalog.example "));
        reg->edtSenderEmail->setText(QStringLiteral(" info@shop.example "));
        m_emu.boxes->answer(QMessageBox::Ok);
        QVERIFY(next<TfmFiscalizationBefore>());
        // The preview and the printed report claim only the modes that are chosen: none of the
        // extended ones.
        auto claimsExtendedMode = [](const QString &AText) {
            for (int bit = 0; bit < 8; ++bit)
                if (AText.contains(WorkModeExText(bit)))
                    return true;
            return false;
        };
        const QString preview = page<TfmFiscalizationBefore>()->Memo->toPlainText();
        QVERIFY(preview.contains(QStringLiteral("Режим работы")));
        QVERIFY2(!claimsExtendedMode(preview), qPrintable(preview));
        QVERIFY(next<TfmFiscalizationInfo>());
        TfmFiscalizationInfo *info = page<TfmFiscalizationInfo>();
        QVERIFY(info->Memo->toPlainText().contains(QStringLiteral("Режим работы")));
        QVERIFY2(!claimsExtendedMode(info->Memo->toPlainText()), qPrintable(info->Memo->toPlainText()));
        QCOMPARE(Control::tableValue(18, 1, 21).toInt(), 0);
        Control::clearPaper();
        info->btnPrintReceipt->click();
        const QString printed = Control::printedLines().join(QLatin1Char('\n'));
        QVERIFY(printed.contains(QStringLiteral("Режим работы")));
        QVERIFY2(!claimsExtendedMode(printed), qPrintable(printed));
        QVERIFY(info->btnSaveBrisk->isVisibleTo(info));
        info->dlgSaveBrisk = [&](const QString &AName) {
            proposed = AName;
            return folder + QLatin1Char('/') + AName;
        };
        info->btnSaveBrisk->click();
        QVERIFY(proposed.endsWith(QStringLiteral("_02_77_") + serial + QStringLiteral(".txt")));
        const QStringList report = LoadTextLines(folder + QLatin1Char('/') + proposed);
        QVERIFY(report.contains(QStringLiteral("наименование пользователя: ООО Лютик")));
        QVERIFY(report.contains(QStringLiteral("Код причины перерегистрации: 3")));
        QVERIFY(report.contains(QStringLiteral("кассир: Кассир Иванов")));
        QVERIFY(report.contains(QStringLiteral("Тип документа: 2")));
        QVERIFY(report.contains(QStringLiteral("адрес сайта ФНС: nalog.example")));
        QVERIFY(report.contains(QStringLiteral("адрес электронной почты отправителя чека: info@shop.example")));
        QVERIFY(next<TfmFinalMessage>());

        const TarvikView v = readAsTarvik();
        QCOMPARE(v.fiscalizationCode, 0);
        QCOMPARE(v.user, QStringLiteral("ООО Лютик"));
        QCOMPARE(Control::calls(Op::FNBuildReregistrationReport).size(), 1);
        QCOMPARE(Control::tableValue(18, 1, 13).toString(), QStringLiteral("nalog.example"));
        QCOMPARE(Control::tableValue(18, 1, 15).toString(), QStringLiteral("info@shop.example"));
    }

    // A Brisk re-registration with a new FN: its file names the FN change as the reason, though
    // the FN's registration report carries none; the automat number goes in without its blanks.
    void briskFNChange()
    {
        const QString folder = m_emu.path();
        startAtWorkType(TfmSelectWorkType::wtReRegistrationNewFN, true);
        SaveTextLines(WizardFixture::briskParams({{QStringLiteral("автоматический режим"), QStringLiteral(" 1")}}),
                      folder + QStringLiteral("/params.txt"));
        QVERIFY(next<TfmKKTParamsBrisk>());
        page<TfmKKTParamsBrisk>()->edtAutomatNumber->setText(QStringLiteral("  A-17 "));
        page<TfmKKTParamsBrisk>()->dlgSave = [folder](const QString &AName) { return folder + QLatin1Char('/') + AName; };
        QVERIFY(next<TfmOpenRegParamsBrisk>());
        page<TfmOpenRegParamsBrisk>()->dlgOpen = [folder] { return folder + QStringLiteral("/params.txt"); };
        QVERIFY(next<TfmRegParamsBrisk>());
        TfmRegParamsBrisk *reg = page<TfmRegParamsBrisk>();
        QVERIFY(!reg->cbbReasonCode->isVisibleTo(reg));
        reg->edtCashierName->setText(QStringLiteral("Иванов"));
        reg->edtCashierPosition->setText(QStringLiteral("Кассир"));
        reg->cbbFFD->setCurrentIndex(2);
        QVERIFY(next<TfmFiscalizationBefore>());
        QVERIFY(next<TfmFiscalizationInfo>());
        QCOMPARE(Control::tableValue(24, 1, 1).toString(), QStringLiteral("A-17"));
        TfmFiscalizationInfo *info = page<TfmFiscalizationInfo>();
        QString saved;
        info->dlgSaveBrisk = [&](const QString &AName) { return saved = folder + QLatin1Char('/') + AName; };
        info->btnSaveBrisk->click();
        const QStringList report = LoadTextLines(saved);
        QVERIFY2(report.contains(QStringLiteral("Код причины перерегистрации: 1")), qPrintable(report.join(QLatin1Char('\n'))));
        QVERIFY(report.contains(QStringLiteral("Тип документа: 2")));
        QVERIFY(report.contains(QStringLiteral("номер автомата: A-17")));
    }

    // A first Brisk registration: the file's excise and lottery flags reach the FN document
    // where the register keeps extended work modes, and the preview and the saved report say
    // so; the legacy model keeps none, registers anyway, and its report claims none.
    void briskRegistrationFlags_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("workModeEx");
        QTest::newRow("standard") << "standard" << 0x05;
        QTest::newRow("legacy model") << "legacy" << 0;
    }
    void briskRegistrationFlags()
    {
        QFETCH(QString, profile);
        QFETCH(int, workModeEx);
        m_emu.start(profile);
        const QString folder = m_emu.path();
        SaveTextLines(WizardFixture::briskParams({{QStringLiteral("признак лотереи"), QStringLiteral(" 1")},
                                                  {QStringLiteral("признак продажи подакцизных товаров"), QStringLiteral(" 1")},
                                                  {QStringLiteral("Признак банковского агента"), QStringLiteral(" 1")}}),
                      folder + QStringLiteral("/params.txt"));
        startAtWorkType(TfmSelectWorkType::wtRegistration, true);
        QVERIFY(next<TFmCheckStatusBeforeRegistration>());
        QVERIFY(next<TfmEnterSerial>());
        QVERIFY(next<TfmKKTParamsBrisk>());
        TfmKKTParamsBrisk *kkt = page<TfmKKTParamsBrisk>();
        kkt->edtFactoryCode->setText(QStringLiteral("77"));
        kkt->dlgSave = [&](const QString &AName) { return folder + QLatin1Char('/') + AName; };
        QVERIFY(next<TfmOpenRegParamsBrisk>());
        page<TfmOpenRegParamsBrisk>()->dlgOpen = [&] { return folder + QStringLiteral("/params.txt"); };
        QVERIFY(next<TfmRegParamsBrisk>());
        TfmRegParamsBrisk *reg = page<TfmRegParamsBrisk>();
        reg->edtCashierName->setText(QStringLiteral("Иванов"));
        reg->edtCashierPosition->setText(QStringLiteral("Кассир"));
        reg->cbbFFD->setCurrentIndex(2);
        QVERIFY(next<TfmFiscalizationBefore>());
        const QString preview = page<TfmFiscalizationBefore>()->Memo->toPlainText();
        QCOMPARE(preview.contains(WorkModeExText(wmxExcise)), workModeEx != 0);
        QCOMPARE(preview.contains(WorkModeExText(wmxLottery)), workModeEx != 0);
        QVERIFY2(!preview.contains(WorkModeExText(wmxGambling)), qPrintable(preview));
        // The register without an OFD table keeps no server: the preview shows none. Its
        // registration table ends before the place, the sender's address and the agent kinds.
        const bool legacy = profile == QLatin1String("legacy");
        QCOMPARE(preview.contains(QStringLiteral("Сервер ОФД")), !legacy);
        for (const QString &kept : claimsOfFullTable())
            QVERIFY2(preview.contains(kept) != legacy, qPrintable(kept + QLatin1Char('\n') + preview));

        QVERIFY(next<TfmFiscalizationInfo>());
        const TarvikView v = readAsTarvik();
        QCOMPARE(v.fiscalizationCode, 0);
        QCOMPARE(v.user, QStringLiteral("ООО Лютик"));
        QCOMPARE(v.address, QStringLiteral("Тверь, ул. Мира, 2"));
        QCOMPARE(v.workModeEx, workModeEx);
        TfmFiscalizationInfo *info = page<TfmFiscalizationInfo>();
        QString saved;
        info->dlgSaveBrisk = [&](const QString &AName) { return saved = folder + QLatin1Char('/') + AName; };
        info->btnSaveBrisk->click();
        const QStringList report = LoadTextLines(saved);
        const QString on = workModeEx ? QStringLiteral("1") : QStringLiteral("0");
        QVERIFY(report.contains(QStringLiteral("признак лотереи: ") + on));
        QVERIFY(report.contains(QStringLiteral("признак продажи подакцизных товаров: ") + on));
        QVERIFY(report.contains(QStringLiteral("признак проведения игр: 0")));
        QVERIFY(report.contains(QStringLiteral("признак установки принтера в автомате: 0")));
        QVERIFY(report.contains(QStringLiteral("признак банковского агента: ") + (legacy ? "0" : "1")));
        QVERIFY(report.contains(QStringLiteral("место расчетов: ") + (legacy ? "" : "Киоск")));
        QVERIFY(report.contains(QStringLiteral("адрес электронной почты отправителя чека: ")
                                + (legacy ? QString() : BriskSenderEmail())));
        const QString result = info->Memo->toPlainText();
        for (const QString &kept : claimsOfFullTable())
            QVERIFY2(result.contains(kept) != legacy, qPrintable(kept + QLatin1Char('\n') + result));
    }

    // A registration the FN would refuse stops before the first table write, with the reason on
    // the page: every table of the register stays as it was, and no document is made.
    void refusedRegistrationKeepsTables_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("workType");
        QTest::addColumn<bool>("brisk");
        QTest::addColumn<int>("ffd");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Brisk re-registration, shift open")
            << "shift open" << int(TfmSelectWorkType::wtReRegistration) << true << 2
            << QStringLiteral("Внимание! Смена не закрыта.\r\nПеререгистрация невозможна");
        QTest::newRow("new FN on a closed archive")
            << "archive closed" << int(TfmSelectWorkType::wtReRegistrationNewFN) << false << 0
            << QStringLiteral("Внимание! Архив ФН закрыт.\r\nПеререгистрация невозможна");
        QTest::newRow("Brisk new FN with 1.0 on the FN of a 1.1 registration")
            << "FFD 1.1" << int(TfmSelectWorkType::wtReRegistrationNewFN) << true << 0
            << QStringLiteral("Внимание! ФН уже зарегистрирован, замените ФН.\r\nПеререгистрация невозможна");
    }
    void refusedRegistrationKeepsTables()
    {
        QFETCH(QString, state);
        QFETCH(int, workType);
        QFETCH(bool, brisk);
        QFETCH(int, ffd);
        QFETCH(QString, reason);
        TRegParams registered = WizardFixture::shopRecord();
        registered.FFD = state == QLatin1String("FFD 1.1") ? 3 : 2;
        Fiscalize(registered);
        Driver().Disconnect();
        if (state == QLatin1String("shift open"))
            QCOMPARE(asTarvik([](TKestrel &drv) { return drv.OpenSession(); }), 0);
        if (state == QLatin1String("archive closed"))
            QCOMPARE(asTarvik([](TKestrel &drv) { return drv.FNCloseFiscalMode(); }), 0);
        startAtWorkType(workType, brisk);
        if (brisk) {
            QVERIFY(briskToConfirmation(WizardFixture::briskParams(), ffd));
        } else {
            QVERIFY(next<TFmCheckStatusBeforeReRegistration>());
            TfmCheckStatus *check = page<TFmCheckStatusBeforeReRegistration>();
            // The closing document may still wait for the OFD: the operator goes on anyway.
            if (check->btnSkip->isVisibleTo(check)) {
                check->btnSkip->click();
                QCOMPARE(current(), page<TfmSelectClientType>());
            }
            QVERIFY(enterRegistration());
            page<TfmWorkMode>()->chkTax1->setChecked(true);
            QVERIFY(next<TfmFiscalizationBefore>());
        }
        // The register as it stands when the registration is asked for (the status page has
        // let the driver's OFD exchange run, which keeps its own log in a table).
        const auto tables = WizardFixture::tableFields();
        const int documents = asTarvik([](TKestrel &drv) { return drv.FNGetStatus() ? -1 : int(drv.DocumentNumber); });
        Control::clearCalls();
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmFiscalizationBefore>());
        QCOMPARE(lastBox(), reason);
        QCOMPARE(Control::calls(Op::WriteTable).size(), 0);
        QCOMPARE(Control::calls(Op::FNBeginRegistrationReport).size(), 0);
        QCOMPARE(WizardFixture::changedFields(tables).join(QStringLiteral("; ")), QString());
        QCOMPARE(asTarvik([](TKestrel &drv) { return drv.FNGetStatus() ? -1 : int(drv.DocumentNumber); }), documents);
    }

    // What the register's own checks see only once the document is built: a registration number
    // the operator kept against the warning. The FN refuses it; every value the sequence wrote
    // is put back.
    void failedRegistrationPutsTablesBack()
    {
        const auto tables = WizardFixture::tableFields();
        startAtWorkType(TfmSelectWorkType::wtRegistration);
        QVERIFY(next<TFmCheckStatusBeforeRegistration>());
        QVERIFY(next<TfmEnterSerial>());
        QVERIFY(enterRegistration());
        const QString wrong = GenerateRNM(QStringLiteral("1"), WizardFixture::inn(), QStringLiteral("999"));
        m_frame->btnPrevClick();
        QCOMPARE(current(), page<TfmINN>());
        page<TfmINN>()->edtRNM->setText(wrong);
        m_emu.boxes->answer(QMessageBox::Ok);
        QVERIFY(next<TfmWorkMode>());
        page<TfmWorkMode>()->chkTax1->setChecked(true);
        page<TfmWorkMode>()->chkWorkMode2->setChecked(true);
        page<TfmWorkMode>()->edtAutomatNumber->setText(QStringLiteral("A-17"));
        QVERIFY(next<TfmFiscalizationBefore>());
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmFiscalizationBefore>());
        QCOMPARE(lastBox(), QStringLiteral("Ошибка 9, ") + kestrel::rc::text(9));
        QVERIFY(Control::calls(Op::WriteTable).size() > 10);
        QCOMPARE(WizardFixture::changedFields(tables).join(QStringLiteral("; ")), QString());
        QVERIFY(readAsTarvik().fiscalizationCode != 0);
    }

    // The legacy model's registration table ends at field 13 and it has no OFD table: the
    // registration writes what it has and runs to the end, and the preview claims no extended
    // work mode the register cannot keep.
    void legacyRegistration()
    {
        m_emu.start(QStringLiteral("legacy"));
        startAtWorkType(TfmSelectWorkType::wtRegistration);
        QVERIFY(!Controller().RegParams.OFDEnabled);
        QVERIFY(next<TFmCheckStatusBeforeRegistration>());
        QVERIFY(next<TfmEnterSerial>());
        QVERIFY(enterRegistration());
        QVERIFY(!page<TfmOFDParams>()->edtOFDServer->isEnabled());
        page<TfmWorkMode>()->chkTax0->setChecked(true);
        page<TfmWorkMode>()->chkWorkModeEx0->setChecked(true);
        page<TfmWorkMode>()->chkAgent0->setChecked(true);
        QVERIFY(next<TfmFiscalizationBefore>());
        const QString preview = page<TfmFiscalizationBefore>()->Memo->toPlainText();
        QVERIFY2(preview.contains(QStringLiteral("ООО Ромашка")), qPrintable(preview));
        QVERIFY2(!preview.contains(WorkModeExText(wmxExcise)), qPrintable(preview));
        for (const QString &kept : claimsOfFullTable())
            QVERIFY2(!preview.contains(kept), qPrintable(kept + QLatin1Char('\n') + preview));
        QVERIFY(next<TfmFiscalizationInfo>());
        QCOMPARE(Control::calls(Op::FNBuildRegistrationReport).size(), 1);

        const TarvikView v = readAsTarvik();
        QCOMPARE(v.fiscalizationCode, 0);
        QCOMPARE(v.inn, WizardFixture::inn());
        QCOMPARE(v.rnm, WizardFixture::rnm());
        QCOMPARE(v.taxType, 0x01);
        QCOMPARE(v.user, QStringLiteral("ООО Ромашка"));
        QCOMPARE(v.address, QStringLiteral("Москва, ул. Ленина, 1"));
        QCOMPARE(Control::tableValue(18, 1, 10).toString(), QStringLiteral("ОФД Первый"));
        QCOMPARE(Control::tableValue(18, 1, 12).toString(), QStringLiteral("7707083893"));
        const QString report = page<TfmFiscalizationInfo>()->Memo->toPlainText();
        QVERIFY(report.contains(QStringLiteral("ООО Ромашка")));
        QVERIFY2(!report.contains(QStringLiteral("Сервер ОФД")), qPrintable(report));
        for (const QString &kept : claimsOfFullTable())
            QVERIFY2(!report.contains(kept), qPrintable(kept + QLatin1Char('\n') + report));
    }
};

QTEST_MAIN(TestRegistrationRoad)
#include "tst_RegistrationRoad.moc"
