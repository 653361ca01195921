// The FN registration page on the emulated register: the registration and its table writes,
// the type-2 model, the INN and reason-mask checks, the OSU warning, the results read back,
// and the reasons dialog.

#include "support/PageFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "pages/fiscal/fmuFNFiscalization.h"
#include "pages/fiscal/fmuReasonCodes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

const QString kRnm = QStringLiteral("0000000001008250"); // number 1, INN 123456789012, serial 12345

// "Table=18 Row=1 Field=21" of every WriteTable that reached the register.
QStringList tableWrites()
{
    QStringList r;
    for (const auto &c : Control::calls(Op::WriteTable))
        r << c.detail;
    return r;
}

QString where(int table, int field) { return QStringLiteral("Table=%1 Row=1 Field=%2").arg(table).arg(field); }

void fillRegistration(TfmFNFiscalization &page)
{
    page.edtKKTRegistrationNumber->setText(QStringLiteral("  ") + kRnm + QStringLiteral(" "));
    page.chbTax[0]->setChecked(true);
    page.chbTax[5]->setChecked(true);
}

} // namespace

class tst_fmuFNFiscalization : public PageTest
{
    Q_OBJECT

    void started() override
    {
        m_env->setSerial(QStringLiteral("12345"));
        Driver().Timeout = 3000;
        Control::clearCalls();
    }
    void finishing() override
    {
        FreeReasonCodes();
    }

private Q_SLOTS:
    // The region lists of the time zones are in the catalogue; the hint shows their lines
    // CR LF separated in either language.
    void timeZoneHintsAreTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("regions");
        QTest::newRow("RU") << "RU" << "3-я часовая зона (МСК+1, московское время плюс 1 час, UTC+4):"
                            << "Удмуртская Республика, Астраханская область, Самарская область, Саратовская область и Ульяновская область";
        QTest::newRow("EN") << "EN" << "Time zone 3 (MSK+1, Moscow time plus 1 hour, UTC+4):"
                            << "Udmurt Republic, Astrakhan Region, Samara Region, Saratov Region and Ulyanovsk Region";
    }
    void timeZoneHintsAreTranslated()
    {
        QFETCH(QString, language);
        QFETCH(QString, first);
        QFETCH(QString, regions);
        const auto restore = qScopeGuard([] { UseLanguage(QStringLiteral("RU")); });
        BindTranslationDomain();
        UseLanguage(language);
        TfmFNFiscalization page;
        page.cbTimeZone->setCurrentIndex(2);
        QCOMPARE(page.cbTimeZone->toolTip(), first + QStringLiteral("\r\n") + regions);
        page.cbTimeZone->setCurrentIndex(1);
        const QStringList lines = page.cbTimeZone->toolTip().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 15);
        QVERIFY(!page.cbTimeZone->toolTip().remove(QStringLiteral("\r\n")).contains(QLatin1Char('\n')));
    }

    void registrationWritesTablesAndRestoresTimeout()
    {
        Control::setTableValue(17, 1, 17, 4); // FFD 1.2
        TfmFNFiscalization page;
        fillRegistration(page);
        page.chbWorkMode[2]->setChecked(true);
        QVERIFY(page.edtAutomatNumber->isEnabled());
        page.edtAutomatNumber->setText(QStringLiteral("A-17"));
        page.chkWorkModeEx[0]->setChecked(true);
        page.chkWorkModeEx[3]->setChecked(true);
        page.edtReasonCodeEx->setText(QStringLiteral("4294967295"));
        page.cbTimeZone->setCurrentIndex(2);
        QVERIFY(page.cbTimeZone->toolTip().startsWith(QStringLiteral("3-я часовая зона (МСК+1")));
        QCOMPARE(page.edtTaxType->text(), QStringLiteral("33"));
        QCOMPARE(page.edtWorkMode->text(), QStringLiteral("4"));
        QCOMPARE(page.edtWorkModeEx->text(), QStringLiteral("9"));

        clickButton(page, "btnBuildRegistration");
        QVERIFY2(m_env->boxes->shown.isEmpty(), m_env->boxes->shown.isEmpty() ? "" : qPrintable(m_env->boxes->shown.at(0).text));
        QCOMPARE(tableWrites(), QStringList({where(17, 66), where(24, 1), where(18, 21), where(18, 22)}));
        QCOMPARE(Control::tableValue(17, 1, 66).toInt(), 3);
        QCOMPARE(Control::tableValue(24, 1, 1).toString(), QStringLiteral("A-17"));
        QCOMPARE(Control::tableValue(18, 1, 21).toInt(), 9);
        QCOMPARE(quint32(Control::tableValue(18, 1, 22).toLongLong()), 0xFFFFFFFFu);
        const auto build = Control::calls(Op::FNBuildRegistrationReport);
        QCOMPARE(build.size(), 1);
        QVERIFY2(build.at(0).detail.contains(QStringLiteral("Timeout=10000")), qPrintable(build.at(0).detail));
        QVERIFY(build.at(0).detail.contains(QStringLiteral("RNM=") + kRnm + QLatin1Char(' ')));
        QCOMPARE(Driver().Timeout.value(), 3000);
        const QStringList lines = page.Memo->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral(" Сформировать отчет о регистрации ККТ"));
        QCOMPARE(lines.at(2), QStringLiteral(" Номер ФД                : 1"));
        QCOMPARE(fiscal::state().life, 3);
        // A work-mode click clears the time-zone choice.
        page.chbWorkMode[3]->setChecked(true);
        QCOMPARE(page.cbTimeZone->currentIndex(), -1);
    }

    void fieldsByModelAndFormatVersion_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("ffd");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("FFD 1.05") << QStringLiteral("standard") << 2 << QStringList{where(18, 21)};
        QTest::newRow("FFD 1.1") << QStringLiteral("standard") << 3 << QStringList{where(18, 21), where(18, 22)};
        QTest::newRow("type 2") << QStringLiteral("type2") << 4 << QStringList{};
    }

    void fieldsByModelAndFormatVersion()
    {
        QFETCH(QString, profile);
        QFETCH(int, ffd);
        QFETCH(QStringList, writes);
        Control::setProfile(profile);
        m_env->setSerial(QStringLiteral("12345"));
        Control::setTableValue(17, 1, 17, ffd);
        Control::clearCalls();
        TfmFNFiscalization page;
        fillRegistration(page);
        clickButton(page, "btnBuildRegistration");
        QCOMPARE(tableWrites(), writes);
        QCOMPARE(Control::calls(Op::FNBuildRegistrationReport).size(), 1);
    }

    void timeoutRestoredAfterAFailure()
    {
        Driver().Timeout = 15000;
        Control::injectResult(Op::FNBuildRegistrationReport, 2);
        TfmFNFiscalization page;
        fillRegistration(page);
        clickButton(page, "btnBuildRegistration");
        QCOMPARE(Driver().ResultCode.value(), 2);
        QCOMPARE(Driver().Timeout.value(), 15000);
        QCOMPARE(page.Memo->toPlainText().split(QLatin1Char('\n')).size(), 2); // title and separator only
    }

    void innLengthErrorsWriteNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<QString>("message");
        QTest::newRow("12 digits for a company") << 1 << QStringLiteral("123456789012") << QStringLiteral("Длина ИНН должна быть 10 символов");
        QTest::newRow("10 digits for a person") << 0 << QStringLiteral("1234567890") << QStringLiteral("Длина ИНН должна быть 12 символов");
    }

    void innLengthErrorsWriteNothing()
    {
        QFETCH(int, type);
        QFETCH(QString, inn);
        QFETCH(QString, message);
        TfmFNFiscalization page;
        fillRegistration(page);
        page.edtINN->setText(inn);
        {
            // As restored from the settings: the edit keeps its text.
            const QSignalBlocker block(page.cbINNType);
            page.cbINNType->setCurrentIndex(type);
        }
        page.cbTimeZone->setCurrentIndex(1);
        clickButton(page, "btnBuildRegistration");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.at(0).text, message);
        QVERIFY(Control::calls().isEmpty());
    }

    void reasonMaskOutOfRangeIsRefused()
    {
        Control::setTableValue(17, 1, 17, 4);
        TfmFNFiscalization page;
        fillRegistration(page);
        page.edtReasonCodeEx->setText(QStringLiteral("4294967296"));
        // An automat number and an OSU box: the refusal still comes before any driver call.
        page.chbWorkMode[2]->setChecked(true);
        page.edtAutomatNumber->setText(QStringLiteral("A-17"));
        page.chbWorkMode[6]->setChecked(true);
        clickButton(page, "btnBuildRegistration");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(m_env->boxes->shown.at(0).text.contains(QStringLiteral("4294967295")));
        QVERIFY2(Control::calls().isEmpty(), qPrintable(tableWrites().join(QLatin1Char(','))));
    }

    void osuCheck()
    {
        TfmFNFiscalization page;
        fillRegistration(page);
        clickButton(page, "btnBeginRegistration");
        QVERIFY(Control::calls(Op::FNGetOSUSupportStatus).isEmpty());
        QCOMPARE(Control::calls(Op::FNBeginRegistrationReport).size(), 1);
        QCOMPARE(Driver().FNCancelDocument(), 0);

        // Firmware without the query: first warning, Cancel ends the handler.
        page.chbWorkMode[6]->setChecked(true);
        fiscal::updateState([](fiscal::FnState &s) { s.osuQueryCode = 51; });
        Control::clearCalls();
        m_env->boxes->answer(QMessageBox::Cancel);
        clickButton(page, "btnBuildRegistration");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(m_env->boxes->shown.at(0).text.startsWith(QStringLiteral("Текущая прошивка ККТ \r\nне поддерживает")));
        QCOMPARE(m_env->boxes->shown.at(0).caption, QStringLiteral("Внимание"));
        QCOMPARE(m_env->boxes->shown.at(0).defaultButton, QMessageBox::Cancel);
        QCOMPARE(Control::calls().size(), 1); // the query only

        // FN without OSU: second warning, OK goes on.
        fiscal::updateState([](fiscal::FnState &s) {
            s.osuQueryCode = 0;
            s.osuStatus = 255;
        });
        Control::clearCalls();
        m_env->boxes->answer(QMessageBox::Ok);
        clickButton(page, "btnBuildRegistration");
        QCOMPARE(m_env->boxes->shown.size(), 2);
        QVERIFY(m_env->boxes->shown.at(1).text.startsWith(QStringLiteral("ФН не поддерживает ОСУ.")));
        QCOMPARE(Control::calls(Op::FNBuildRegistrationReport).size(), 1);
    }

    void resultsFillTheControls()
    {
        TfmFNFiscalization page;
        fillRegistration(page);
        page.chbWorkMode[0]->setChecked(true);
        clickButton(page, "btnBuildRegistration");
        QCOMPARE(fiscal::state().life, 3);

        TfmFNFiscalization other;
        clickButton(other, "btnGetFiscalizationResult");
        QCOMPARE(other.edtINN->text(), QStringLiteral("123456789012"));
        QCOMPARE(other.edtKKTRegistrationNumber->text(), kRnm);
        QCOMPARE(other.edtTaxType->text(), QStringLiteral("33"));
        QVERIFY(other.chbTax[0]->isChecked() && other.chbTax[5]->isChecked() && !other.chbTax[1]->isChecked());
        QVERIFY(other.chbWorkMode[0]->isChecked());
        QCOMPARE(other.edtWorkMode->text(), QStringLiteral("1"));
        const QStringList lines = other.Memo->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral(" Запрос итогов фискализации ФН"));
        QVERIFY(lines.contains(QStringLiteral(" Код причины перерегистрации: 0, ")));
        QVERIFY(lines.contains(QStringLiteral("   Шифрование                            : [да]")));
        QCOMPARE(lines.last().left(26), QStringLiteral(" Фискальный признак      :"));

        // The registration document as text, and one of its tags as hex.
        clickButton(other, "btnGetRegistrationDocument");
        QVERIFY(other.Memo->toPlainText().contains(QStringLiteral("(1018): 123456789012")));
        other.edtTagNumber->setText(QStringLiteral("1062"));
        clickButton(other, "btnGetRegistrationTag");
        QCOMPARE(other.Memo->toPlainText().trimmed(), QStringLiteral("26 04 01 00 21"));
        // A failed request leaves the memo empty.
        other.edtRegistrationNumber->setText(QStringLiteral("5"));
        clickButton(other, "btnGetRegistrationDocument");
        QVERIFY(other.Memo->toPlainText().isEmpty());
        clickButton(other, "btnGetFiscalizationResultByNumber");
        QVERIFY(other.Memo->toPlainText().isEmpty());
        QCOMPARE(Driver().ResultCode.value(), 8);
    }

    // Re-registration: no time zone, the reason is the list item + 1, its own title line.
    void reregistration()
    {
        TfmFNFiscalization page;
        fillRegistration(page);
        clickButton(page, "btnBuildRegistration");
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(Control::calls(Op::FNBuildRegistrationReport).size(), 1);

        Control::clearCalls();
        page.cbTimeZone->setCurrentIndex(3);
        page.cbReasonCode->setCurrentIndex(2);
        clickButton(page, "btnBuildReregistration");
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(Control::calls(Op::FNBuildReregistrationReport).size(), 1);
        QVERIFY(!tableWrites().contains(where(17, 66)));
        QCOMPARE(Driver().RegistrationReasonCode.value(), 3);
        const QStringList lines = page.Memo->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral(" Сформировать отчет о перерегистрации"));
        QVERIFY(lines.value(2).startsWith(QStringLiteral(" Номер ФД")));

        // The register keeps the reason: the results read back show it.
        clickButton(page, "btnGetFiscalizationResult");
        QVERIFY2(page.Memo->toPlainText().contains(QStringLiteral("Код причины перерегистрации: 3, Изменение реквизитов")),
                 qPrintable(page.Memo->toPlainText()));
    }

    // Made at start and seldom opened: usable at once, its wrapped reasons laid out only
    // when it shows.
    void reasonCodesLaidOutWhenShown()
    {
        TfmReasonCodes dlg;
        QCOMPARE(dlg.scrlbx->widget(), nullptr);
        QWidget *content = dlg.scrlbx->Content();
        QVERIFY(dlg.scrlbx->viewport()->isAncestorOf(content));
        dlg.SetCode(0x80000004u);
        QVERIFY(dlg.FindCheckBox(2)->isChecked());
        QCOMPARE(dlg.GetCode(), 0x80000004u);
        dlg.resize(dlg.minimumWidth(), 500);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.scrlbx->widget(), content);
        QVERIFY(dlg.FindCheckBox(2)->isVisible());
        QCOMPARE(content->width(), dlg.scrlbx->viewport()->width());
        QCOMPARE(dlg.GetCode(), 0x80000004u);
    }

    void reasonCodesDialog()
    {
        TfmReasonCodes *dlg = fmReasonCodes();
        dlg->SetCode(0xFFFFFFFFu);
        QCOMPARE(dlg->GetCode(), 0x803FFFFFu);
        int checked = 0;
        for (QCheckBox *box : dlg->findChildren<QCheckBox *>())
            checked += box->isChecked();
        QCOMPARE(checked, 23);
        QCOMPARE(dlg->FindCheckBox(31)->accessibleName(), QStringLiteral("32. Иные причины"));
        QCOMPARE(dlg->FindCheckBox(22), nullptr);
        dlg->SetCode(0x80000002u);
        QVERIFY(!dlg->FindCheckBox(0)->isChecked());
        QCOMPARE(dlg->GetCode(), 0x80000002u);

        // At its minimum width the long reasons wrap instead of scrolling sideways, and a
        // click on a reason's text toggles its box.
        dlg->resize(dlg->minimumWidth(), 500);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QVERIFY(dlg->scrlbx->widget()->width() <= dlg->scrlbx->viewport()->width());
        auto *label = qobject_cast<QLabel *>(dlg->FindCheckBox(19)->parentWidget()->findChild<QLabel *>(QStringLiteral("lblChk19")));
        QVERIFY(label);
        QCOMPARE(label->buddy(), dlg->FindCheckBox(19));
        QVERIFY(label->text().startsWith(QStringLiteral("20. Перевод ККТ")));
        QVERIFY(label->height() > 3 * label->fontMetrics().height());
        QVERIFY(label->geometry().right() <= dlg->scrlbx->viewport()->width());
        QVERIFY(!dlg->FindCheckBox(19)->isChecked());
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(dlg->FindCheckBox(19)->isChecked());
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!dlg->FindCheckBox(19)->isChecked());
        dlg->hide();

        // The page's "..." passes the mask in and takes it back on OK.
        TfmFNFiscalization page;
        page.edtReasonCodeEx->setText(QStringLiteral("5"));
        QTimer::singleShot(0, dlg, [dlg] {
            QCOMPARE(dlg->GetCode(), 5u);
            dlg->FindCheckBox(31)->setChecked(true);
            dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        clickButton(page, "btnReasonCodes");
        QCOMPARE(page.edtReasonCodeEx->text(), QStringLiteral("2147483653"));
    }
};

QTEST_MAIN(tst_fmuFNFiscalization)
#include "tst_fmuFNFiscalization.moc"
