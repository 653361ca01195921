// The Brisk variant's pages against the emulated register: what each Next refuses, what a
// cancelled dialog or a failing register leaves behind, and the record fields each sets.

#include "support/WizardFixture.h"

#include "kestrel/ResultCodes.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/fmuFiscalizationBefore.h"
#include "wizard/fmuKKTParamsBrisk.h"
#include "wizard/fmuOpenRegParamsBrisk.h"
#include "wizard/fmuRegParamsBrisk.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;

class TestBriskPages : public QObject
{
    Q_OBJECT

private:
    WizardFixture m_emu;

    TRegParams &R() { return Controller().RegParams; }
    QString next(TParamPage &APage)
    {
        Controller().NextPageClass = nullptr;
        return WizardFixture::refusal([&APage] { APage.Next(); });
    }

private Q_SLOTS:
    void init() { m_emu.start(); }
    void cleanup()
    {
        Control::clearInjections();
        m_emu.finish();
    }

    void regParamsRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<QString>("error");
        QTest::newRow("no name") << QString() << QStringLiteral("Кассир") << QString() << QStringLiteral("Введите ФИО кассира!");
        QTest::newRow("no position") << QStringLiteral("Иванов") << QString() << QString()
                                     << QStringLiteral("Введите должность кассира!");
        QTest::newRow("bad INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << QStringLiteral("123456789012")
                                 << QStringLiteral("Некорректный ИНН кассира!");
        QTest::newRow("short INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << QStringLiteral("12")
                                   << QStringLiteral("Некорректный ИНН кассира!");
        QTest::newRow("no INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << QString() << QString();
        QTest::newRow("valid INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << WizardFixture::inn() << QString();
        // Position, a blank and the name fill the register's one cashier field of 64.
        const QString tooLong = QStringLiteral("Значение \"Должность и ФИО кассира\" слишком длинное. Максимальная длина: 64");
        QTest::newRow("cashier of 65") << QString(32, QChar(u'И')) << QString(32, QChar(u'К')) << QString() << tooLong;
    }
    void regParamsRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, position);
        QFETCH(QString, inn);
        QFETCH(QString, error);
        TfmRegParamsBrisk page;
        page.edtCashierName->setText(name);
        page.edtCashierPosition->setText(position);
        page.edtCashierINN->setText(inn);
        QCOMPARE(next(page), error);
        QCOMPARE(Controller().NextPageClass, error.isEmpty() ? PageClass<TfmFiscalizationBefore>() : nullptr);
        if (error.isEmpty()) {
            QCOMPARE(R().Cashier, QStringLiteral("Кассир Иванов"));
            QCOMPARE(R().WorkModeEx, quint8(0));
            QCOMPARE(R().CashierINN, inn);
            QCOMPARE(R().TaxOfficeURL, BriskTaxOfficeURL());
            QCOMPARE(R().SenderEmail, BriskSenderEmail());
        }
    }

    // The reason list is shown only for a re-registration without a new FN; a new FN is reason 1.
    void regParamsReason_data()
    {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<bool>("newFN");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("reason");
        QTest::newRow("re-registration") << false << false << true << 4;
        QTest::newRow("new FN") << false << true << false << 1;
        QTest::newRow("first registration") << true << false << false << 4;
    }
    void regParamsReason()
    {
        QFETCH(bool, firstTime);
        QFETCH(bool, newFN);
        QFETCH(bool, shown);
        QFETCH(int, reason);
        R().FirstTime = firstTime;
        R().NewFN = newFN;
        TfmRegParamsBrisk page;
        page.FormShow();
        QCOMPARE(page.cbbReasonCode->isVisibleTo(&page), shown);
        QCOMPARE(page.lblReasonCode->isVisibleTo(&page), shown);
        page.edtCashierName->setText(QStringLiteral("Иванов"));
        page.edtCashierPosition->setText(QStringLiteral("Кассир"));
        page.cbbReasonCode->setCurrentIndex(2);
        page.cbbFFD->setCurrentIndex(3);
        QCOMPARE(next(page), QString());
        QCOMPARE(R().ReasonCode, reason);
        QCOMPARE(R().FFD, 3);
    }

    // Cancelled or failing: no file and the page stays; saved: the register's own values.
    void kktParams_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("fault");
        QTest::newRow("saved") << false << 0;
        QTest::newRow("cancelled") << true << 0;
        QTest::newRow("FN serial fails") << false << int(kestrel::rc::FnWrongState);
    }
    void kktParams()
    {
        QFETCH(bool, cancel);
        QFETCH(int, fault);
        const QString file = m_emu.path() + QStringLiteral("/kkt.txt");
        QFile::remove(file);
        TfmKKTParamsBrisk page;
        page.edtFactoryCode->setText(QStringLiteral("77"));
        page.edtAutomatNumber->setText(QStringLiteral("A-17"));
        page.cbbModelFN->setCurrentIndex(2);
        int asked = 0;
        page.dlgSave = [&](const QString &) {
            ++asked;
            return cancel ? QString() : file;
        };
        if (fault)
            Control::injectResult(Op::FNGetSerial, fault, 1);
        const QString error = next(page);
        QCOMPARE(error.isEmpty(), fault == 0);
        QCOMPARE(asked, fault ? 0 : 1);
        QCOMPARE(QFile::exists(file), !cancel && !fault);
        QCOMPARE(Controller().NextPageClass, !cancel && !fault ? PageClass<TfmOpenRegParamsBrisk>() : nullptr);
        QVERIFY(!Driver().Connected.value());
        if (!cancel && !fault) {
            const QStringList lines = LoadTextLines(file);
            QVERIFY(lines.contains(QStringLiteral("зав. номер ККТ: ") + WizardFixture::serialOf(kestrel::emu::MainDevice)));
            QVERIFY(lines.contains(QStringLiteral("Номер автомата: A-17")));
            QVERIFY(lines.contains(QStringLiteral("Модель ФН: ") + FNModelToStr(2)));
            QCOMPARE(R().BriskFactoryCode, QStringLiteral("77"));
            QCOMPARE(R().AutomatNumber, QStringLiteral("A-17"));
        }
    }

    // A refused file leaves the record as it was and the page shown.
    void openRefused()
    {
        const QString file = m_emu.path() + QStringLiteral("/params.txt");
        SaveTextLines({QStringLiteral("наименование пользователя: ООО Лютик")}, file);
        R().User = QStringLiteral("прежний");
        TfmOpenRegParamsBrisk page;
        page.dlgOpen = [] { return QString(); };
        QCOMPARE(next(page), QString());
        QCOMPARE(Controller().NextPageClass, nullptr);
        page.dlgOpen = [&file] { return file; };
        QCOMPARE(next(page), QStringLiteral("Не найден атрибут файла: Адрес"));
        QCOMPARE(Controller().NextPageClass, nullptr);
        QCOMPARE(R().User, QStringLiteral("прежний"));
    }
};

QTEST_MAIN(TestBriskPages)
#include "tst_BriskPages.moc"
