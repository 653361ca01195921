// The FN status page on the emulated register: status and document reports, the key-update
// texts, the closing confirmation, the no-Check handlers and the memo save.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/fmuFN.h"
#include "shell/core/untDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// These two belong together with the serial set in registerKkt(): the registration number is made
// for this INN and that serial, so a change to one of the three calls for a new number.
const QString kInn = QStringLiteral("123456789012");
const QString kRnm = QStringLiteral("0000000001008250"); // number 1, this INN, serial 12345

// Splitting an empty memo gives one empty string, not an empty list. Tests that expect no output
// therefore look at toPlainText() directly.
QStringList memoLines(TfmFN &page) { return page.Memo->toPlainText().split(QLatin1Char('\n')); }

// A registered register: document 1 is the registration report.
void registerKkt(int taxType = 1)
{
    // Set before the report is built, since the registration number given below is valid for this
    // serial only.
    EmulatorFixture::setSerial(QStringLiteral("12345"));
    TDriver &drv = Driver();
    drv.INN = kInn;
    drv.KKTRegistrationNumber = kRnm;
    drv.TaxType = taxType;
    drv.WorkMode = 0x21;
    // A failing QCOMPARE leaves this helper only: the failure is recorded, but the calling test
    // goes on with an unregistered register.
    QCOMPARE(drv.FNBuildRegistrationReport(), 0);
}

} // namespace

// Each test puts the emulated register into a state, by updateState(), seeded documents or real
// driver calls, then clicks a button on a fresh page and reads the memo. Failures are seen in an
// empty memo, in the driver's ResultCode or in the message boxes that m_env records instead of
// showing.
class tst_fmuFN : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    // The life phase is reported both as a number and flag by flag, so one value has to come out
    // right in several lines.
    void statusReportOfAWorkingFN()
    {
        fiscal::updateState([](fiscal::FnState &s) {
            s.life = 3;
            s.sessionState = 1;
            // Larger than the greatest signed 32-bit value, 2147483647. Were it passed through an
            // int on the way, the last line would show a negative number.
            s.lastDocNumber = 3000000000u;
        });
        TfmFN page;
        clickButton(page, "btnFNGetStatus");
        const QStringList lines = memoLines(page);
        QCOMPARE(lines.at(0), QString(1, ' ') + QString(40, '-'));
        QCOMPARE(lines.at(1), QStringLiteral(" Состояние фазы жизни    : 03h, 3"));
        // Phase 3 is binary 011, lowest bit first: set up yes, fiscal mode open yes, fiscal mode
        // closed no.
        QCOMPARE(lines.at(3), QStringLiteral("   Проведена настройка ФН: [да]"));
        QCOMPARE(lines.at(4), QStringLiteral("   Открыт фискальный режим: [да]"));
        QCOMPARE(lines.at(5), QStringLiteral("   Закрыт фискальный режим: [нет]"));
        QVERIFY(lines.contains(QStringLiteral(" Текущий документ        : 00h, Нет открытого документа")));
        QVERIFY(lines.contains(QStringLiteral(" Состояние смены         : 01h, Смена открыта")));
        QVERIFY(lines.contains(QStringLiteral(" Номер ФН                : ") + fiscal::state().serial));
        QCOMPARE(lines.last(), QStringLiteral(" Номер последнего ФД     : 3000000000"));
    }

    // Builds an archive with one document of each kind and looks each up by number. Numbers follow
    // the order of creation: 1 registration, 2 re-registration, 3 shift opening, 4 receipt, 5
    // operator confirmation. A document added in between would shift the numbers typed below.
    void documentReportPerType()
    {
        registerKkt();
        TDriver &drv = Driver();
        // Re-registration with the first and the last reason.
        Control::setTableValue(18, 1, 22, qint64(0x80000001u));
        // The table value set above, 0x80000001, has only bits 0 and 31 set. It is printed as
        // 2147483649, which shows that the top bit is not taken for a sign, and is spelt out as
        // the first and the last reason in the list.
        drv.RegistrationReasonCode = 2;
        QCOMPARE(drv.FNBuildReregistrationReport(), 0);
        QCOMPARE(drv.OpenSession(), 0);
        fiscal::Document receipt;
        receipt.type = fiscal::DocReceipt;
        receipt.operationType = 2;
        // Currency counts in ten-thousandths: 1234500 units are 123.45.
        receipt.sum = Currency::fromUnits(1234500);
        fiscal::seedDocument(receipt);
        fiscal::Document confirm;
        confirm.type = fiscal::DocOperatorConfirm;
        fiscal::seedDocument(confirm);

        TfmFN page;
        page.edtDocumentNumber->setText(QStringLiteral("2"));
        clickButton(page, "btnFNFindDocument");
        QStringList lines = memoLines(page);
        QCOMPARE(lines.at(0), QStringLiteral(" Тип фиск. документа     : 11, Отчет об изменении параметров регистрации"));
        QVERIFY(lines.contains(QStringLiteral(" ИНН                     : ") + kInn));
        QVERIFY(lines.contains(QStringLiteral(" Код причины перерегистрации: 2")));
        QVERIFY(lines.contains(QStringLiteral(" Код причины изменения сведений о ККТ: 2147483649")));
        // The two reasons stand next to each other at the end, so no unset reason is listed
        // between them.
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("   Замена фискального накопителя         : [да]"));
        QCOMPARE(lines.last(), QStringLiteral("   Иные причины                          : [да]"));

        page.edtDocumentNumber->setText(QStringLiteral("3"));
        clickButton(page, "btnFNFindDocument");
        lines = memoLines(page);
        QCOMPARE(lines.at(0), QStringLiteral(" Тип фиск. документа     : 2, Отчет об открытии смены"));
        QCOMPARE(lines.last(), QStringLiteral(" Номер смены             : 1"));

        page.edtDocumentNumber->setText(QStringLiteral("4"));
        clickButton(page, "btnFNFindDocument");
        lines = memoLines(page);
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral(" Тип операции            : 2"));
        // Start and end are checked apart, which leaves the decimal separator between 123 and 45
        // open.
        QVERIFY(lines.last().startsWith(QStringLiteral(" Сумма операции          : 123")));
        QVERIFY(lines.last().endsWith(QStringLiteral("45")));

        page.edtDocumentNumber->setText(QStringLiteral("5"));
        clickButton(page, "btnFNFindDocument");
        // The whole memo is compared here: this kind of document has just its type and the
        // acknowledgement line, with nothing left over from the receipt shown before.
        QCOMPARE(memoLines(page), QStringList({QStringLiteral(" Тип фиск. документа     : 7, Подтверждение оператора"),
                                               QStringLiteral(" Получена ли квитанция из ОФД            : [нет]")}));

        // A document that is not there: the memo stays empty.
        page.edtDocumentNumber->setText(QStringLiteral("99"));
        clickButton(page, "btnFNFindDocument");
        // The report on document 5 stood here before the click, so the page must clear the memo
        // even when the search fails.
        QVERIFY(page.Memo->toPlainText().isEmpty());
        QCOMPARE(drv.ResultCode.value(), 8);
    }

    // Rows of result code, status and the full text. For code 0 the status alone supplies both
    // parts: 9 gives two updated keys and "not done". Code 254 gets a single sentence, while 255
    // with status 2 adds the advice to call support. The parts are joined by \r\n, which the
    // comparison includes.
    void keyUpdateTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("two keys, not done") << 0 << 9
                                            << QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: 2, ОШИБОК НЕТ\r\nОбновление ключей проверки не выполнено.");
        QTest::newRow("not needed") << 254 << 0 << QStringLiteral("Обновление не требуется");
        QTest::newRow("no link, support") << 255 << 2
                                          << QStringLiteral("НЕТ СВЯЗИ\r\nОбновление ключей проверки не выполнено. "
                                                            "Обратитесь в службу технической поддержки");
        QTest::newRow("FN error") << 0x23 << 0 << QStringLiteral("Ошибка сервиса обновления ключей проверки кодов маркировки");
        QTest::newRow("unknown FN error") << 15 << 4 << QStringLiteral("Неизвестный код ошибки");
    }

    // Calls the text function directly, with neither page nor register, so the pairs need not be
    // ones the emulator can produce.
    void keyUpdateTexts()
    {
        QFETCH(int, code);
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(fnreport::GetUpdateKeysResult(code, status), text);
    }

    // The register's answer byte and the lines that follow the common heading. 7 stands for
    // answers without a text of their own.
    void okpKeyUpdate_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one key") << 1 << QStringList{QStringLiteral("Успешно. 1 ключ обновлен")};
        QTest::newRow("error") << 0xFE
                               << QStringList{QStringLiteral("Ошибка. См. напечатанное."),
                                              QStringLiteral(" Либо не поддерживается данной прошивкой,"),
                                              QStringLiteral(" либо ключи уже обновлены")};
        QTest::newRow("no server") << 0xFF << QStringList{QStringLiteral("Нет связи с сервером ОКП")};
        QTest::newRow("unknown") << 7 << QStringList{QStringLiteral("Неизвестный ответ")};
    }

    void okpKeyUpdate()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, lines);
        // Stored in the emulated device before the click, which is when the page asks for the
        // answer.
        Control::withDevice(kestrel::emu::MainDevice,
                            [&](kestrel::emu::Device &d) { d.setValue(QStringLiteral("okp.result"), answer); });
        TfmFN page;
        clickButton(page, "btnUpdateOkpKeys");
        // The heading, with its trailing blank, comes first for failures as well, so the rows
        // above list only what comes after it.
        QCOMPARE(memoLines(page), QStringList{QStringLiteral("Результат обновления ключей ОКП: ")} + lines);
    }

    // Arguments found in the settings are sent in place of the usual ones. The values are wrong on
    // purpose: the refusal is the proof that they were used.
    void okpKeyUpdateTakesItsArgumentsFromTheSettings()
    {
        OpenParamsKey(true)->setValue(QStringLiteral("FN/OkpKeyUpdateArgs"), QStringLiteral("01020304"));
        TfmFN page;
        clickButton(page, "btnUpdateOkpKeys");
        // The register expects its own bytes: refused, nothing shown.
        QVERIFY(page.Memo->toPlainText().isEmpty());
        // An empty memo alone could also mean that nothing was sent. The non-zero result shows
        // that the register did answer.
        QVERIFY(Driver().ResultCode.value() != 0);
    }

    // Covers both answers to the question: first Cancel, which must change nothing, then OK on the
    // same page, which closes fiscal mode.
    void closingCancelledLeavesTheRegisterAlone()
    {
        registerKkt();
        // The registration has made calls of its own. They have to go before the log can show that
        // cancelling makes none.
        Control::clearCalls();
        // Given ahead of the click, as the question is asked and answered within it.
        m_env->boxes->answer(QMessageBox::Cancel);
        TfmFN page;
        page.Memo->setPlainText(QStringLiteral("earlier report"));
        clickButton(page, "btnFNCloseFiscalMode");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.at(0).caption, QStringLiteral("Закрытие фискального режима?"));
        QCOMPARE(m_env->boxes->shown.at(0).text, QStringLiteral("Вы уверены, что хотите произвести закрытие фискального "
                                                                "режима?\r\nДанное действие необратимо."));
        QVERIFY(Control::calls().isEmpty());
        // The memo is not cleared before the question is answered, so a cancelled closing keeps
        // the earlier report in view.
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("earlier report"));
        QCOMPARE(fiscal::state().life, 3);

        m_env->boxes->answer(QMessageBox::Ok);
        clickButton(page, "btnFNCloseFiscalMode");
        // Phase 3 becomes 7, binary 111: the "closed" flag joins the two already set.
        QCOMPARE(fiscal::state().life, 7);
        // The closing report is document 2, since the registration took number 1.
        QVERIFY(memoLines(page).at(0).startsWith(QStringLiteral(" Номер ФД                : 2")));
    }

    void resourcesAndNoCheckHandlers()
    {
        // A fill level of -1 means there is none to report: the line is left out and two remain. 0
        // is a real level and is printed as "0 %" further down.
        fiscal::updateState([](fiscal::FnState &s) { s.markingFillPercentage = -1; });
        // Again beyond the signed 32-bit range, so the number of documents has to be carried in a
        // wider or unsigned type.
        leaveArchiveRoom(3000000000LL);
        TfmFN page;
        clickButton(page, "btnFNGetFreeMemoryResource");
        QStringList lines = memoLines(page);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral(" Ресурс данных 5 летнего хранения: 3000000000 документов"));

        fiscal::updateState([](fiscal::FnState &s) { s.markingFillPercentage = 0; });
        clickButton(page, "btnFNGetFreeMemoryResource");
        QCOMPARE(memoLines(page).last(),
                 QStringLiteral(" Процент заполнения оласти хранения увед. о реализации маркир. товара: 0 %"));

        // The memo holds a good report at this point. A failed query must wipe it, or old figures
        // would pass for an answer to this click.
        Control::injectResult(kestrel::Op::FNGetFreeMemoryResource, 3);
        clickButton(page, "btnFNGetFreeMemoryResource");
        QVERIFY(page.Memo->toPlainText().isEmpty());

        // A code other than 0 makes the query itself fail, whatever the status is; it is set back
        // to 0 below to let status 1 through.
        fiscal::updateState([](fiscal::FnState &s) { s.osuQueryCode = 55; });
        clickButton(page, "btnFNGetOSUSupportStatus");
        QVERIFY(page.Memo->toPlainText().isEmpty());
        fiscal::updateState([](fiscal::FnState &s) {
            s.osuQueryCode = 0;
            s.osuStatus = 1;
        });
        clickButton(page, "btnFNGetOSUSupportStatus");
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral(" Статус поддержки ОСУ:   : 1, ФН поддерживает ОСУ, функция активна"));
    }

    // After the registration report the page shows its stored size as the document for the
    // OFD, and the storage it takes until the OFD acknowledges it.
    void sizesAndResourcesFromTheArchive()
    {
        registerKkt();
        // Read back from the archive, so the expected size comes from what was really stored and
        // not from a fixed number.
        const fiscal::Document registration = storedDocument(1);
        QCOMPARE(registration.number, 1u);
        const int size = int(registration.tlv.size());
        // Without this the first size could be 0 too, and the drop to 0 after the acknowledgement
        // would prove nothing.
        QVERIFY(size > 0);
        TfmFN page;
        clickButton(page, "btnFNGetDocumentSize");
        QCOMPARE(memoLines(page).at(0), QStringLiteral(" Размер текущего документа для ОФД, байт: %1").arg(size));
        clickButton(page, "btnFNGetFreeMemoryResource");
        // Both figures are taken while the registration report is the one document stored and
        // still unacknowledged. Later lines of the report are left unchecked.
        QCOMPARE(memoLines(page).mid(0, 2),
                 QStringList({QStringLiteral(" Ресурс данных 5 летнего хранения: 249999 документов"),
                              QStringLiteral(" Ресурс данных 30 дневного хранения: 511 Кб")}));
        // Acknowledges document 1. With nothing left to send, the size falls to 0.
        fiscal::setTicket(1, true);
        clickButton(page, "btnFNGetDocumentSize");
        QCOMPARE(memoLines(page).at(0), QStringLiteral(" Размер текущего документа для ОФД, байт: 0"));
    }

    // A shift opened, queried and closed through the buttons in the order the register needs, then
    // a document number that is no integer.
    void shiftButtonsAndBadNumbers()
    {
        registerKkt();
        TfmFN page;
        clickButton(page, "btnFNBeginOpenSession");
        clickButton(page, "btnOpenSession");
        // The emulator's own state is checked, since the buttons could leave a plausible memo
        // without the shift having changed.
        QCOMPARE(fiscal::state().sessionState, 1);
        clickButton(page, "btnFNGetCurrentSessionParams");
        QCOMPARE(memoLines(page).at(0), QStringLiteral(" Номер смены             : 1"));
        clickButton(page, "btnCloseSession");
        QCOMPARE(fiscal::state().sessionState, 0);

        page.edtDocumentNumber->setText(QStringLiteral("1.5"));
        // Empties the log, so the check below speaks for this click alone.
        Control::clearCalls();
        clickButton(page, "btnFNFindDocument");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        // The message names the field by its label and repeats the text as typed.
        QCOMPARE(m_env->boxes->shown.at(0).text, QStringLiteral("Поле \"№ документа\": \"1.5\" не является целым числом"));
        QVERIFY(Control::calls(kestrel::Op::FNFindDocument).isEmpty());
        // Leaving the handler early on bad input must not leave its button disabled.
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnFNFindDocument"))->isEnabled());
    }

    // Saves once to a folder that exists and once to one that does not.
    void savesTheMemo()
    {
        TfmFN page;
        page.Memo->setPlainText(QStringLiteral(" line one\n line two"));
        const QString file = m_env->path() + QStringLiteral("/report.txt");
        // Stands in for the file dialog, so no window opens and waits for a user.
        page.SaveDialog = [&](QWidget *) { return file; };
        clickButton(page, "btnSave");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file gets a line end after the last line, which the memo text lacks. It is opened
        // without the Text flag, so a \r\n in it would be seen as a difference.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral(" line one\n line two\n"));

        // The folders on this path are missing, so the file cannot be created and the failure must
        // be told in one message box.
        page.SaveDialog = [&](QWidget *) { return m_env->path() + QStringLiteral("/no/such/folder/r.txt"); };
        clickButton(page, "btnSave");
        QCOMPARE(m_env->boxes->shown.size(), 1);
    }
};

QTEST_MAIN(tst_fmuFN)
#include "tst_fmuFN.moc"
