// The Brisk variant's pages against the emulated register: what each Next refuses, what a
// cancelled dialog or a failing register leaves behind, and the record fields each sets.

#include "support/WizardFixture.h"

#include "kestrel/ResultCodes.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/fmuFiscalizationBefore.h"
#include "wizard/fmuKKTParamsBrisk.h"
#include "wizard/fmuOFDParams.h"
#include "wizard/fmuOpenRegParamsBrisk.h"
#include "wizard/fmuRegParamsBrisk.h"
#include "wizard/PageControls.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;


// Drives the Brisk pages by filling their edits, calling Next and comparing the refusal text, the
// page class chosen and the controller's registration record with what a table row expects. Qt
// Test runs init before and cleanup after each row, and feeds a test from the slot of the same
// name ending in _data. Dialogs are replaced by lambdas on the page and message boxes are answered
// by the fixture, so no row waits for a user. The record and the chosen page live in the one
// Controller, which outlives the page objects; a test therefore sets the record fields it depends
// on before calling Next. Refusal rows plant an old value first and expect to find it afterwards,
// which proves that a page checks everything before it stores anything.
class TestBriskPages : public QObject
{
    Q_OBJECT

private:
    // One fixture object serves the whole class, so what a row leaves in it must be undone by
    // cleanup.
    WizardFixture m_emu;

    // A reference, not a copy: tests use it both to plant values before Next and to read what Next
    // stored.
    TRegParams &R() { return Controller().RegParams; }
    QString next(TParamPage &APage)
    {
        // Cleared so that a page class found afterwards was chosen by this very call, which
        // matters where a test presses Next twice on one page.
        Controller().NextPageClass = nullptr;
        // An empty result means only that nothing was refused. A cancelled file dialog gives an
        // empty result too, so tests also look at NextPageClass to tell staying from moving on.
        return WizardFixture::refusal([&APage] { APage.Next(); });
    }

private Q_SLOTS:
    void init() { m_emu.start(); }
    // Runs even when a comparison in the row has failed, so an injected fault cannot reach the
    // next row.
    void cleanup()
    {
        Control::clearInjections();
        m_emu.finish();
    }

    // An empty error column marks a row that must pass; the test derives the expected next page
    // from it as well.
    void regParamsRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<QString>("error");
        QTest::newRow("no name") << QString() << QStringLiteral("Кассир") << QString() << QStringLiteral("Введите ФИО кассира!");
        QTest::newRow("no position") << QStringLiteral("Иванов") << QString() << QString()
                                     << QStringLiteral("Введите должность кассира!");
        // Blanks alone are no name, as for the cashier who closes the FN.
        QTest::newRow("name of blanks") << QStringLiteral("   ") << QStringLiteral("Кассир") << QString()
                                        << QStringLiteral("Введите ФИО кассира!");
        QTest::newRow("position of blanks") << QStringLiteral("Иванов") << QStringLiteral(" \t ") << QString()
                                            << QStringLiteral("Введите должность кассира!");
        QTest::newRow("blanks around") << QStringLiteral(" Иванов ") << QStringLiteral("  Кассир") << QString() << QString();
        // Twelve digits is a proper length for a person's INN, so this row fails on the check
        // digits alone, while the next one fails on length.
        QTest::newRow("bad INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << QStringLiteral("123456789012")
                                 << QStringLiteral("Некорректный ИНН кассира!");
        QTest::newRow("short INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << QStringLiteral("12")
                                   << QStringLiteral("Некорректный ИНН кассира!");
        // The INN may be left empty, unlike the name and the position.
        QTest::newRow("no INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << QString() << QString();
        QTest::newRow("valid INN") << QStringLiteral("Иванов") << QStringLiteral("Кассир") << WizardFixture::inn() << QString();
        // Position, a blank and the name fill the register's one cashier field of 64.
        const QString tooLong = QStringLiteral("Значение \"Должность и ФИО кассира\" слишком длинное. Максимальная длина: 64");
        // Each part is 32 letters, and 32 + 1 + 32 = 65, one over the field. Neither part is too
        // long by itself, so the length has to be taken from the joined text.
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
        // A refusal must leave the class null: the page stays, and the user can correct the entry
        // and press Next again.
        QCOMPARE(Controller().NextPageClass, error.isEmpty() ? PageClass<TfmFiscalizationBefore>() : nullptr);
        if (error.isEmpty()) {
            // The position comes first and both parts are trimmed before joining, so the "blanks
            // around" row gives the same text as the rows without blanks.
            QCOMPARE(R().Cashier, QStringLiteral("Кассир Иванов"));
            // No sign is set in the record here, so no extended mode is expected: zero, which is
            // distinct from the NotChosen expected of a legacy model further down.
            QCOMPARE(R().WorkModeEx, quint8(0));
            QCOMPARE(R().CashierINN, inn);
            // The test types neither the site nor the sender, so these two lines prove that the
            // page starts with the Brisk presets and stores them untouched.
            QCOMPARE(R().TaxOfficeURL, BriskTaxOfficeURL());
            QCOMPARE(R().SenderEmail, BriskSenderEmail());
        }
    }

    // The tax authority's site and the sender's address are kept and checked as the OFD page
    // keeps them: trimmed, required, within the field, a site other than the usual confirmed.
    void regParamsSiteAndSender_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("email");
        // The button to press in the confirmation, or 0 where no box may appear. Zero is free for
        // this because Ok and Cancel are both nonzero.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("error");
        const QString usual = BriskTaxOfficeURL(), sender = BriskSenderEmail();
        const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel;
        QTest::newRow("presets") << usual << sender << 0 << QString();
        // The usual site with blanks around it expects no question, so the text has to be trimmed
        // before it is compared with the preset.
        QTest::newRow("blanks around") << QStringLiteral(" ") + usual + QStringLiteral("\t") << QStringLiteral("  a@b.ru ") << 0
                                       << QString();
        QTest::newRow("site of blanks") << QStringLiteral("   ") << sender << 0 << QStringLiteral("Введите значение \"Сайт ФНС\"!");
        QTest::newRow("another site, declined") << QStringLiteral("nalog.example") << sender << cancel
                                                << QStringLiteral("Исправьте URL налогового органа");
        QTest::newRow("another site, accepted") << QStringLiteral("nalog.example") << sender << ok << QString();
        // One letter and 64 more make 65. The site is also not the usual one, yet no question is
        // expected: the length is checked before the user is asked to confirm.
        QTest::newRow("site of 65") << QStringLiteral("w") + QString(64, QLatin1Char('x')) << sender << 0
                                    << QStringLiteral("Значение \"Сайт ФНС\" слишком длинное. Максимальная длина: 64");
        QTest::newRow("sender of blanks") << usual << QStringLiteral("  ") << 0
                                          << QStringLiteral("Введите значение \"Адрес отправителя\"!");
        QTest::newRow("sender not an address") << usual << QStringLiteral("не адрес") << 0
                                               << QStringLiteral("Введен некорректный E-mail отправителя");
        // Two characters and 63 more make 65, one over the limit.
        QTest::newRow("sender of 65") << usual << QStringLiteral("a@") + QString(63, QLatin1Char('b')) << 0
                                      << QStringLiteral("Значение \"Адрес отправителя\" слишком длинное. Максимальная длина: 64");
    }
    void regParamsSiteAndSender()
    {
        QFETCH(QString, site);
        QFETCH(QString, email);
        QFETCH(int, answer);
        QFETCH(QString, error);
        // Planted so that a refusal can be told from a write. The sender rows have a good site and
        // a bad address, and still expect the old site: the two fields are stored together or not
        // at all.
        R().TaxOfficeURL = QStringLiteral("прежний");
        R().SenderEmail = QStringLiteral("прежний");
        TfmRegParamsBrisk page;
        page.edtCashierName->setText(QStringLiteral("Иванов"));
        page.edtCashierPosition->setText(QStringLiteral("Кассир"));
        page.edtFNSSite->setText(site);
        page.edtSenderEmail->setText(email);
        // Queued beforehand because the box opens and is answered inside Next.
        if (answer)
            m_emu.boxes->answer(QMessageBox::StandardButton(answer));
        QCOMPARE(next(page), error);
        // Counts the boxes in both directions: a missing question fails the row, and so does one
        // that was not called for.
        QCOMPARE(m_emu.boxes->shown.size(), answer ? 1 : 0);
        QCOMPARE(Controller().NextPageClass, error.isEmpty() ? PageClass<TfmFiscalizationBefore>() : nullptr);
        QCOMPARE(R().TaxOfficeURL, error.isEmpty() ? site.trimmed() : QStringLiteral("прежний"));
        QCOMPARE(R().SenderEmail, error.isEmpty() ? email.trimmed() : QStringLiteral("прежний"));
    }

    // The reason list is shown only for a re-registration without a new FN; a new FN is reason 1.
    void regParamsReason_data()
    {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<bool>("newFN");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("reason");
        QTest::newRow("re-registration") << false << false << true << 4;
        // The test picks index 2 in every row, so 1 here shows that a new FN overrides the hidden
        // list.
        QTest::newRow("new FN") << false << true << false << 1;
        // The list is hidden on a first registration as well, but the reason is still taken from
        // its index, hence 4 as in a plain re-registration.
        QTest::newRow("first registration") << true << false << false << 4;
    }
    void regParamsReason()
    {
        QFETCH(bool, firstTime);
        QFETCH(bool, newFN);
        QFETCH(bool, shown);
        QFETCH(int, reason);
        // Both flags must be set before FormShow, which decides from them whether the list is
        // visible.
        R().FirstTime = firstTime;
        R().NewFN = newFN;
        TfmRegParamsBrisk page;
        page.FormShow();
        // The page is never put on screen, so isVisible would be false whatever FormShow did;
        // isVisibleTo tells whether the widget would appear along with the page.
        QCOMPARE(page.cbbReasonCode->isVisibleTo(&page), shown);
        QCOMPARE(page.lblReasonCode->isVisibleTo(&page), shown);
        page.edtCashierName->setText(QStringLiteral("Иванов"));
        page.edtCashierPosition->setText(QStringLiteral("Кассир"));
        // Set after FormShow and also while the list is hidden, so that the stored reason shows
        // whether the page used the index or replaced it. Index 2 stands for reason 4, while the
        // FFD index 3 is stored as it is.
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
        // A file left by the "saved" row would make the existence check below fail for the
        // cancelled and failing rows.
        QFile::remove(file);
        TfmKKTParamsBrisk page;
        page.edtFactoryCode->setText(QStringLiteral("77"));
        page.edtAutomatNumber->setText(QStringLiteral("A-17"));
        page.cbbModelFN->setCurrentIndex(2);
        int asked = 0;
        // Counts its calls and returns an empty name for a cancel, which is how the page learns
        // that nothing was picked.
        page.dlgSave = [&](const QString &) {
            ++asked;
            return cancel ? QString() : file;
        };
        // The fault hits the reading of the FN serial, which Next needs for the file's contents.
        if (fault)
            Control::injectResult(Op::FNGetSerial, fault, 1);
        const QString error = next(page);
        // Cancelling is no error: the text is empty, and only the null page class below shows that
        // the page stayed.
        QCOMPARE(error.isEmpty(), fault == 0);
        // On a fault the dialog is never opened, so the register has to be read before the user is
        // asked for a file name.
        QCOMPARE(asked, fault ? 0 : 1);
        QCOMPARE(QFile::exists(file), !cancel && !fault);
        QCOMPARE(Controller().NextPageClass, !cancel && !fault ? PageClass<TfmOpenRegParamsBrisk>() : nullptr);
        // Checked on all three paths: the connection must be closed after a save, a cancel and a
        // failed command alike.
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
        // The file has a good user name but no address. The name must not reach the record
        // although it could be read, so storing has to wait until the required attributes are
        // found.
        SaveTextLines({QStringLiteral("наименование пользователя: ООО Лютик")}, file);
        R().User = QStringLiteral("прежний");
        TfmOpenRegParamsBrisk page;
        // An empty name is a cancelled dialog: no message, and no next page.
        page.dlgOpen = [] { return QString(); };
        QCOMPARE(next(page), QString());
        QCOMPARE(Controller().NextPageClass, nullptr);
        page.dlgOpen = [&file] { return file; };
        QCOMPARE(next(page), QStringLiteral("Не найден атрибут файла: Адрес"));
        QCOMPARE(Controller().NextPageClass, nullptr);
        QCOMPARE(R().User, QStringLiteral("прежний"));
    }

    // Every value of the file passes its page entry's check when the file is opened, and is
    // refused there by the attribute's name: the record keeps what it held.
    void openRefusesBadValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        // The message quotes the value without the blank that follows the colon: a file value of "
        // 70000" is reported as 70000.
        const auto bad = [](const char *AName, const QString &AValue) {
            return QStringLiteral("Неверное значение \"%1\": %2").arg(QString::fromUtf8(AName), AValue);
        };
        // The two port rows lie on either side of the valid range: 0 is below 1, and 70000 is
        // above 65535. Plain literals are fine in these columns, since Qt Test stores them as
        // QString from UTF-8.
        QTest::newRow("port 0") << "Порт" << " 0" << bad("Порт", QStringLiteral("0"));
        QTest::newRow("port 70000") << "Порт" << " 70000" << bad("Порт", QStringLiteral("70000"));
        QTest::newRow("blank user") << "наименование пользователя" << "   "
                                    << QStringLiteral("Введите значение \"наименование пользователя\"!");
        QTest::newRow("blank OFD name") << "наименование ОФД" << " "
                                        << QStringLiteral("Введите значение \"наименование ОФД\"!");
        QTest::newRow("blank server") << "Сервер ОФД" << "  " << QStringLiteral("Введите значение \"Сервер ОФД\"!");
        QTest::newRow("address of blanks, a place given") << "Адрес" << "  " << QStringLiteral("Введите значение \"Адрес\"!");
        // These three rows are one character over their limits, 255 for the names and 64 for the
        // server, so the limit itself is tested and not just some very long text.
        QTest::newRow("OFD name of 256") << "наименование ОФД" << QString(256, QLatin1Char('x'))
                                         << QStringLiteral("Значение \"наименование ОФД\" слишком длинное. Максимальная длина: 255");
        QTest::newRow("user of 256") << "наименование пользователя" << QString(256, QLatin1Char('x'))
                                     << QStringLiteral("Значение \"наименование пользователя\" слишком длинное. Максимальная длина: 255");
        QTest::newRow("server of 65") << "Сервер ОФД" << QString(65, QLatin1Char('s'))
                                      << QStringLiteral("Значение \"Сервер ОФД\" слишком длинное. Максимальная длина: 64");
        QTest::newRow("INN check digits") << "ИНН пользователя" << " 123456789012" << bad("ИНН пользователя", QStringLiteral("123456789012"));
        // An INN has 10 or 12 digits, so 11 is refused for its length whatever the digits are.
        QTest::newRow("INN of 11") << "ИНН пользователя" << " 12345678904" << bad("ИНН пользователя", QStringLiteral("12345678904"));
        // Ten characters, the right length, with a letter among them: the length alone must not
        // let a value through.
        QTest::newRow("OFD INN with a letter") << "ИНН ОФД" << " 77070838O3" << bad("ИНН ОФД", QStringLiteral("77070838O3"));
        QTest::newRow("RNM with a letter") << "рег. номер ККТ" << " 00000000010A" << bad("рег. номер ККТ", QStringLiteral("00000000010A"));
        QTest::newRow("RNM of 21") << "рег. номер ККТ" << QStringLiteral(" ") + QString(21, QLatin1Char('1'))
                                   << bad("рег. номер ККТ", QString(21, QLatin1Char('1')));
    }
    void openRefusesBadValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, error);
        const QString file = m_emu.path() + QStringLiteral("/params.txt");
        // Starts from a complete good file and replaces one attribute, so the expected message can
        // only come from that attribute.
        SaveTextLines(WizardFixture::briskParams({{name, value}}), file);
        // Needed by the port and server rows: with the OFD table off these values are not checked
        // at all.
        R().OFDEnabled = true;
        R().User = QStringLiteral("прежний");
        // Differs from the 7777 in the file, so a port stored too early would be noticed.
        R().OFDPort = 21101;
        TfmOpenRegParamsBrisk page;
        page.dlgOpen = [&file] { return file; };
        QCOMPARE(next(page), error);
        QCOMPARE(Controller().NextPageClass, nullptr);
        QCOMPARE(R().User, QStringLiteral("прежний"));
        QCOMPARE(R().OFDPort, 21101);
        // A malformed value is refused outright; only a well-formed registration number of another
        // register leads to a question.
        QVERIFY(m_emu.boxes->shown.isEmpty());
        // The same file with the value mended goes through.
        SaveTextLines(WizardFixture::briskParams(), file);
        // Uses the same page object: a refusal must leave it able to open the file afresh.
        QCOMPARE(next(page), QString());
        QCOMPARE(R().User, QStringLiteral("ООО Лютик"));
        QCOMPARE(R().OFDPort, 7777);
    }

    // The file's OFD name and server are kept as the OFD page keeps the same text typed: the
    // blanks around them are no part of the value, nor of its length.
    void openKeepsWhatTheOFDPageKeeps_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("OFD name") << "edtOFDName" << "наименование ОФД" << " ОФД Первый  "
                                  << QStringLiteral("ОФД Первый");
        QTest::newRow("server") << "edtOFDServer" << "Сервер ОФД" << "ofd.example \t" << QStringLiteral("ofd.example");
        // 65 characters as typed but 64 after trimming. It passes only if the length is measured
        // on the trimmed text.
        QTest::newRow("server of 64 and a blank")
            << "edtOFDServer" << "Сервер ОФД" << QString(64, QLatin1Char('s')) + QLatin1Char(' ')
            << QString(64, QLatin1Char('s'));
    }
    void openKeepsWhatTheOFDPageKeeps()
    {
        QFETCH(QString, edit);
        QFETCH(QString, attribute);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // Reads the record anew at each call, so one lambda serves the comparison after either
        // page.
        auto field = [this, &edit] { return edit == QLatin1String("edtOFDName") ? R().OFDName : R().OFDServer; };
        R().OFDEnabled = true;
        R().FFD = 2;
        {
            TfmOFDParams page;
            page.FormShow();
            page.edtOFDName->setText(QStringLiteral("ОФД Первый"));
            page.edtOFDServer->setText(QStringLiteral("ofd.example"));
            page.edtOFDPort->setText(QStringLiteral("7777"));
            page.edtOFDUrl->setText(QStringLiteral("www.ofd.ru"));
            page.edtINNOFD->setText(QStringLiteral("7707083893"));
            page.edtTaxOfficeURL->setText(DefaultTaxOfficeURL());
            page.edtSenderEmail->setText(QStringLiteral("a@b.ru"));
            // Done after the good values are in, so just the field under test differs. The edit is
            // looked up by object name, so the string in the row must match the widget's name
            // exactly.
            SetWholeText(page.findChild<QLineEdit *>(edit), text);
            QCOMPARE(next(page), QString());
            QCOMPARE(field(), kept);
        }
        // Without clearing, the second comparison could pass on the value the OFD page has just
        // stored.
        R().OFDName.clear();
        R().OFDServer.clear();
        const QString file = m_emu.path() + QStringLiteral("/params.txt");
        // The file's one blank after the colon is no part of the value.
        SaveTextLines(WizardFixture::briskParams({{attribute, QLatin1Char(' ') + text}}), file);
        TfmOpenRegParamsBrisk page;
        page.dlgOpen = [&file] { return file; };
        QCOMPARE(next(page), QString());
        QCOMPARE(field(), kept);
    }

    // A register without an OFD table takes no server or port: the file's are not checked and
    // the record keeps none, as the OFD page does.
    void openWithoutOFDTable()
    {
        const QString file = m_emu.path() + QStringLiteral("/params.txt");
        // Port 0 is refused when the register has an OFD table, so passing here shows that the
        // check was skipped and not that the value was good.
        SaveTextLines(WizardFixture::briskParams({{QStringLiteral("Порт"), QStringLiteral(" 0")}}), file);
        R().OFDEnabled = false;
        // A server from earlier must be wiped, not merely left alone when the file's own is
        // ignored.
        R().OFDServer = QStringLiteral("stale.example");
        TfmOpenRegParamsBrisk page;
        page.dlgOpen = [&file] { return file; };
        QCOMPARE(next(page), QString());
        QVERIFY(R().OFDServer.isEmpty());
        QCOMPARE(R().OFDPort, 0);
    }

    // A registration number that does not belong to this register asks, as the INN page does;
    // declined, the record keeps what it held.
    void openChecksRNM_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("declined") << int(QMessageBox::Cancel);
        QTest::newRow("accepted") << int(QMessageBox::Ok);
    }
    void openChecksRNM()
    {
        QFETCH(int, answer);
        const QString file = m_emu.path() + QStringLiteral("/params.txt");
        // A properly built number made for the same INN but for serial 999, so it is well formed
        // and wrong only for this register.
        const QString other = GenerateRNM(QStringLiteral("2"), WizardFixture::inn(), QStringLiteral("999"));
        SaveTextLines(WizardFixture::briskParams({{QStringLiteral("рег. номер ККТ"), QStringLiteral(" ") + other}}), file);
        R().RNM = QStringLiteral("прежний");
        TfmOpenRegParamsBrisk page;
        page.dlgOpen = [&file] { return file; };
        m_emu.boxes->answer(QMessageBox::StandardButton(answer));
        const QString result = next(page);
        QCOMPARE(m_emu.boxes->shown.size(), 1);
        QCOMPARE(m_emu.boxes->shown.last().text, QStringLiteral("Введен некорректный РНМ для данной ККТ\r\nВсе равно продолжить?"));
        const bool accepted = answer == QMessageBox::Ok;
        // Declining ends Next with an abort, which the fixture reports as this mark. That keeps it
        // apart from the empty text of a cancelled file dialog.
        QCOMPARE(result, accepted ? QString() : QStringLiteral("<abort>"));
        QCOMPARE(R().RNM, accepted ? other : QStringLiteral("прежний"));
        QCOMPARE(Controller().NextPageClass, accepted ? PageClass<TfmRegParamsBrisk>() : nullptr);
    }

    // Without a new FN a file may not change the taxpayer or the registration number, as the INN
    // page locks both: refused before anything is written, the record kept. A new FN may.
    void openKeepsTaxpayerWithoutNewFN_data()
    {
        QTest::addColumn<bool>("newFN");
        QTest::addColumn<QString>("inn");
        // The number from which the registration number is built. With the same INN, 1 gives the
        // number the register already has and 2 gives a different one.
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("refused");
        const QString other = QStringLiteral("1234567894");
        QTest::newRow("same") << false << WizardFixture::inn() << 1 << false;
        // The INN is part of what the number is built from, so a file with another INN brings
        // another registration number too.
        QTest::newRow("another INN and its RNM") << false << other << 1 << true;
        QTest::newRow("another RNM") << false << WizardFixture::inn() << 2 << true;
        QTest::newRow("another INN with a new FN") << true << other << 1 << false;
    }
    void openKeepsTaxpayerWithoutNewFN()
    {
        QFETCH(bool, newFN);
        QFETCH(QString, inn);
        QFETCH(int, number);
        QFETCH(bool, refused);
        WizardFixture::registerDevice(0x01, 0x00, 0x00, 0x00, QString());
        // Built with this register's own serial, so no row raises the question about a foreign
        // number, and a refusal can only come from the change itself.
        const QString rnm = GenerateRNM(QString::number(number), inn, WizardFixture::serialOf(kestrel::emu::MainDevice));
        const QString file = m_emu.path() + QStringLiteral("/params.txt");
        SaveTextLines(WizardFixture::briskParams({{QStringLiteral("ИНН пользователя"), QLatin1Char(' ') + inn},
                                                  {QStringLiteral("рег. номер ККТ"), QLatin1Char(' ') + rnm}}),
                      file);
        // The lock concerns re-registration only, so the record must not say that this is the
        // first one.
        R().FirstTime = false;
        R().NewFN = newFN;
        R().User = QStringLiteral("прежний");
        TfmOpenRegParamsBrisk page;
        page.dlgOpen = [&file] { return file; };
        QCOMPARE(next(page), refused ? QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!")
                                     : QString());
        QVERIFY(m_emu.boxes->shown.isEmpty());
        QCOMPARE(Controller().NextPageClass, refused ? nullptr : PageClass<TfmRegParamsBrisk>());
        QCOMPARE(R().User, refused ? QStringLiteral("прежний") : QStringLiteral("ООО Лютик"));
        // The test never sets the INN in the record, so after a refusal it must still be empty.
        QCOMPARE(R().INN, refused ? QString() : inn);
        // Holds for the accepted rows too: opening a file fills the record and leaves the
        // register's tables alone.
        QCOMPARE(Control::calls(Op::WriteTable).size(), 0);
    }

    // Each file sets every flag: a second file with the flags off leaves none of the first's.
    void openClearsFlags()
    {
        const QString on = m_emu.path() + QStringLiteral("/on.txt");
        const QString off = m_emu.path() + QStringLiteral("/off.txt");
        QMap<QString, QString> flags;
        for (const char *name : {"признак лотереи", "признак развозной торговли", "признак продажи подакцизных товаров",
                                 "признак проведения игр", "признак платежный терминал",
                                 "признак установки принтера в автомате"})
            flags.insert(QString::fromUtf8(name), QStringLiteral(" 1"));
        SaveTextLines(WizardFixture::briskParams(flags), on);
        SaveTextLines(WizardFixture::briskParams(), off);
        TfmOpenRegParamsBrisk page;
        QString file = on;
        // Captures the variable by reference, so assigning another path below makes the same page
        // open the second file.
        page.dlgOpen = [&file] { return file; };
        QCOMPARE(next(page), QString());
        QVERIFY(R().LotterySign && R().DeliveryTradeSign && R().ExciseSign && R().GameSign && R().PayTerminalSign
                && R().PrinterInAutomat);
        file = off;
        QCOMPARE(next(page), QString());
        // The record still holds six true flags from the first file, so this passes only if the
        // page assigns false as well as true.
        QVERIFY(!R().LotterySign && !R().DeliveryTradeSign && !R().ExciseSign && !R().GameSign && !R().PayTerminalSign
                && !R().PrinterInAutomat);
    }

    // The file's excise, gambling, lottery and printer flags are the extended work modes 0 to 3
    // where the register keeps extended modes; where it keeps none, the preview claims none.
    void regParamsExtendedModes_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("workModeEx");
        QTest::newRow("standard") << "standard" << 0x0F;
        QTest::newRow("Kelvory") << "kelvory" << 0x0F;
        QTest::newRow("legacy model") << "legacy" << int(NotChosen);
    }
    void regParamsExtendedModes()
    {
        QFETCH(QString, profile);
        QFETCH(int, workModeEx);
        // init has already started a register; this starts it again with the row's profile, before
        // the record is filled.
        m_emu.start(profile);
        R().ExciseSign = R().GameSign = R().LotterySign = R().PrinterInAutomat = true;
        // These two signs are on throughout but belong to no extended mode: the expected mask
        // stays at 0x0F.
        R().DeliveryTradeSign = R().PayTerminalSign = true;
        TfmRegParamsBrisk page;
        page.edtCashierName->setText(QStringLiteral("Иванов"));
        page.edtCashierPosition->setText(QStringLiteral("Кассир"));
        TfmFiscalizationBefore preview;
        // The preview is shown only if Next passed, as in the wizard itself, and a failure of
        // either comes back as the text.
        auto nextAndPreview = [this, &page, &preview] {
            const QString error = next(page);
            return error.isEmpty() ? WizardFixture::refusal([&preview] { preview.FormShow(); }) : error;
        };
        QCOMPARE(nextAndPreview(), QString());
        QCOMPARE(int(R().WorkModeEx), workModeEx);
        QVERIFY(!Driver().Connected.value());
        // Only two signs are dropped, and the same page and preview run again: the mask has to be
        // built anew, not added to the earlier one.
        R().ExciseSign = R().PrinterInAutomat = false;
        QCOMPARE(nextAndPreview(), QString());
        // Excise is bit 0 and the printer bit 3, so 0x0F loses 1 and 8 and leaves 0x06, gambling 2
        // plus lottery 4. On the legacy model the value stays NotChosen whatever the signs are.
        QCOMPARE(int(R().WorkModeEx), workModeEx == NotChosen ? workModeEx : 0x06);
    }
};

// The pages are widgets and need an application object, which this macro creates before running
// the slots. The moc include after it is required because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestBriskPages)
#include "tst_BriskPages.moc"
