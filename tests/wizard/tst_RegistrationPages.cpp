// The pages where the register changes and the pages that show the outcome, against the
// emulated register: the preview and the registration on Next, the result read back, the
// report printed and saved, the FN closing, the calculation report, and a whole registration
// road through the frame read back afterwards as Tarvik reads it.

#include "support/WizardFixture.h"

#include "kestrel/ResultCodes.h"
#include "wizard/core/RegistrationRun.h"
#include "wizard/fmuBeforeCloseFN.h"
#include "wizard/fmuCalculationStateReport.h"
#include "wizard/fmuCloseFN.h"
#include "wizard/fmuFiscalizationBefore.h"
#include "wizard/fmuFiscalizationInfo.h"
#include "wizard/fmuMain.h"
#include "wizard/fmuSelectWorkType.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;
using kestrel::emu::PaperLine;

namespace {

// Size of the emulator's log for one operation. The cast to int gives QCOMPARE the same type on
// both sides when the expected count is an int literal. Repeated sends count separately, which is
// what the retry tests rely on.
int countCalls(Op op) { return int(Control::calls(op).size()); }

// Adds the comparison result as 0 or 1, so paper entries of other kinds leave the count unchanged
// and empty paper gives 0.
int countPaper(PaperLine::Kind kind)
{
    int n = 0;
    for (const PaperLine &l : Control::paper())
        n += l.kind == kind;
    return n;
}

// A first registration record as the entry pages leave it.
TRegParams entries()
{
    // Starts from the fixture's shop record and adds the three OFD fields. The previews below look
    // for this name and server, so a change here has to be carried into their expected strings.
    TRegParams r = WizardFixture::shopRecord();
    r.OFDName = QStringLiteral("ОФД Первый");
    r.OFDUrl = QStringLiteral("ofd.example");
    r.OFDINN = QStringLiteral("7707083893");
    return r;
}

// Asks the register itself, not the controller's record: result code 0 is taken as registered, any
// other code as not. It disconnects before returning so that the check leaves no open connection
// behind for the page under test.
bool isFiscal()
{
    TKestrel &drv = Driver();
    const int code = drv.FNGetFiscalizationResult();
    drv.Disconnect();
    return code == 0;
}

} // namespace

// Qt Test runs init, one slot and cleanup for each data row, and a slot named with the suffix
// _data supplies the rows for the slot of the same name. The tests share the controller and its
// record across rows, so a test that depends on one of these values sets it first. Pages are built
// as locals and driven by calling FormShow, Next or a click handler directly, with the emulator's
// call log, paper and tables as evidence of what was sent.
class TestRegistrationPages : public QObject
{
    Q_OBJECT

private:
    // One fixture object serves the whole class: init starts it and cleanup finishes it around
    // each row. It also gives access to the message boxes shown and to a directory for saved
    // files.
    WizardFixture m_emu;

    // Returns a reference, so assigning through it changes the record the pages work on, and the
    // changes a page makes can be read back through it.
    TRegParams &R() { return Controller().RegParams; }

private Q_SLOTS:
    // Runs before each data row, not once per test function. BriskMode is put back here because
    // closing() turns it on in the shared controller, and resultPage() expects the Brisk button to
    // be hidden.
    void init()
    {
        m_emu.start();
        SetBusyRetry({0, 10000});
        Controller().BriskMode = false;
    }
    // Qt Test calls this even when a check has failed and left the test early, so injected results
    // that were not used up are dropped here before the emulator is finished.
    void cleanup()
    {
        Control::clearInjections();
        m_emu.finish();
    }

    // 576 / 12 gives 48. The other rows must end in the fallback of 40: a character width of 0
    // cannot be divided by, 5 / 12 is 0 in integer division, and -24 / 12 is -2.
    void lineWidth_data()
    {
        QTest::addColumn<int>("printWidth");
        QTest::addColumn<int>("charWidth");
        QTest::addColumn<int>("width");
        QTest::newRow("576 / 12") << 576 << 12 << 48;
        QTest::newRow("no character width") << 576 << 0 << 40;
        QTest::newRow("narrower than a character") << 5 << 12 << 40;
        QTest::newRow("negative") << -24 << 12 << 40;
    }
    // Checks the pure calculation without a register; lineWidthFromRegister() covers the same
    // result with metrics read from the device.
    void lineWidth()
    {
        QFETCH(int, printWidth);
        QFETCH(int, charWidth);
        QFETCH(int, width);
        QCOMPARE(LineWidthOf(printWidth, charWidth), width);
    }

    // The register's own font 1 gives the report width the printer cuts lines at.
    void lineWidthFromRegister()
    {
        // FontType has to be set before GetFontMetrics, since it selects the font whose PrintWidth
        // and CharWidth are then read. The quotient is checked to be above 1 first, so that the
        // comparison rests on usable metrics.
        TKestrel &drv = Driver();
        drv.FontType = 1;
        QCOMPARE(drv.GetFontMetrics(), 0);
        const int expected = drv.PrintWidth / drv.CharWidth;
        QVERIFY(expected > 1);
        QCOMPARE(GetLineWidth(1), expected);
    }

    // A line gets at most five attempts. With four busy answers, line A prints on its fifth send,
    // and B and C add two more: 5 + 2 = 7. With five busy answers, A is given up after the fifth
    // send, so the count is again 7 but one line has failed.
    void printRetries_data()
    {
        QTest::addColumn<int>("busy");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("failed");
        QTest::newRow("busy once") << 1 << 4 << 0;
        QTest::newRow("busy four times") << 4 << 7 << 0;
        QTest::newRow("busy five times: skipped") << 5 << 7 << 1;
    }
    // The last argument of injectResult is how many calls get the result, and 80 is the busy
    // answer. The injected answers are used up in order, so all of them fall on line A, and B and
    // C must print in every row.
    void printRetries()
    {
        QFETCH(int, busy);
        QFETCH(int, sends);
        QFETCH(int, failed);
        Control::clearPaper();
        Control::injectResult(Op::PrintString, 80, busy);
        QCOMPARE(PrintReport({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}), failed);
        QCOMPARE(countCalls(Op::PrintString), sends);
        const QStringList printed = Control::printedLines();
        QCOMPARE(printed.contains(QStringLiteral("A")), failed == 0);
        QVERIFY(printed.contains(QStringLiteral("B")) && printed.contains(QStringLiteral("C")));
    }

    // A line failing with another error is not repeated; the rest still prints, then feed and cut.
    void printGoesOnAndCuts_data()
    {
        // The cutter is varied because the feed is expected on both models, but the cut only where
        // there is a cutter.
        QTest::addColumn<bool>("cutter");
        QTest::newRow("cutter") << true;
        QTest::newRow("no cutter") << false;
    }
    // The single injected error meets line A. Two sends for two lines show that A was not
    // repeated, unlike a busy line, and the return value 1 counts it as failed.
    void printGoesOnAndCuts()
    {
        QFETCH(bool, cutter);
        Control::setModelParam(35, cutter);
        Control::clearPaper();
        Control::injectResult(Op::PrintString, kestrel::rc::BadParams, 1);
        QCOMPARE(PrintReport({QStringLiteral("A"), QStringLiteral("B")}), 1);
        QCOMPARE(countCalls(Op::PrintString), 2);
        QCOMPARE(Control::printedLines(), QStringList{QStringLiteral("B")});
        QCOMPARE(countCalls(Op::FeedDocument), 1);
        QCOMPARE(countPaper(PaperLine::Cut), cutter ? 1 : 0);
    }

    // Registers the device through the fixture and reads into a fresh record, so the values
    // compared here must come from the register. The casts to int give QCOMPARE matching types.
    // The document number, fiscal sign and date are checked only for being filled in, not for
    // exact values.
    void readFiscalizationResult()
    {
        WizardFixture::registerDevice(0x02, 0x20, 0x00, 0x00, QString());
        TRegParams r;
        r.FirstTime = false;
        ReadFiscalizationResult(r);
        QCOMPARE(r.INN, WizardFixture::inn());
        QCOMPARE(r.RNM, WizardFixture::rnm());
        QCOMPARE(int(r.TaxSystem), 0x02);
        QCOMPARE(int(r.WorkMode), 0x20);
        QCOMPARE(r.User, QStringLiteral("ООО Ромашка"));
        QCOMPARE(r.Cashier, QStringLiteral("Иванов"));
        QCOMPARE(r.Address, QStringLiteral("Москва, ул. Ленина, 1"));
        QCOMPARE(r.KKTSerial, WizardFixture::serialOf(kestrel::emu::MainDevice));
        QVERIFY(!r.FNSerial.isEmpty());
        QVERIFY(r.DocNumber > 0);
        QVERIFY(!r.FiscalSign.isEmpty());
        QVERIFY(!r.DateTime.isZero());
        QCOMPARE(r.VersionKKT, QStringLiteral("001"));
        QCOMPARE(r.DocType, 2);
    }

    // The preview reads only; Next registers, and a failure cancels the document and stays.
    void confirmationNext_data()
    {
        // A fault of 0 means that nothing is injected; any other value is the result code the
        // register returns for the registration report.
        QTest::addColumn<int>("fault");
        QTest::newRow("succeeds") << 0;
        QTest::newRow("register refuses") << int(kestrel::rc::FnWrongState);
    }
    // Follows one page from preview to registration. The register must still be unregistered after
    // FormShow, and after Next its state must agree with the page's outcome.
    void confirmationNext()
    {
        QFETCH(int, fault);
        R() = entries();
        TfmFiscalizationBefore page;
        // refusal() runs the action and returns the message it was refused with; an empty string
        // means it went through.
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        QCOMPARE(page.lbl1->text(), QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:"));
        QVERIFY(page.Memo->toPlainText().contains(QStringLiteral("ИНН пользователя:       : ") + WizardFixture::inn()));
        QVERIFY(!isFiscal());
        if (fault)
            Control::injectResult(Op::FNBuildRegistrationReport, fault, 1000);
        // Cleared beforehand so that a class left by an earlier test cannot pass for this page's
        // choice. After a fault it must still be null, which means the wizard stays on this page.
        Controller().NextPageClass = nullptr;
        const QString error = WizardFixture::refusal([&page] { page.Next(); });
        Control::clearInjections();
        QCOMPARE(error.isEmpty(), fault == 0);
        // The cancel is sent exactly once after a failed report and not at all after a successful
        // one.
        QCOMPARE(countCalls(Op::FNCancelDocument), fault ? 1 : 0);
        QCOMPARE(Controller().NextPageClass, fault ? nullptr : PageClass<TfmFiscalizationInfo>());
        QCOMPARE(isFiscal(), fault == 0);
    }

    // A register without an OFD table keeps no OFD server or port: the preview shows none,
    // whatever the record still holds.
    void previewWithoutOFDTable_data()
    {
        // Both rows use the same OFD name, server and port, so the difference in the preview can
        // come only from the table flag.
        QTest::addColumn<bool>("ofdTable");
        QTest::newRow("OFD table") << true;
        QTest::newRow("no OFD table") << false;
    }
    // OFDEnabled is changed after the record is filled, leaving the server in place. That shows
    // the preview goes by the flag and not by whether the field is empty.
    void previewWithoutOFDTable()
    {
        QFETCH(bool, ofdTable);
        R() = entries();
        R().OFDEnabled = ofdTable;
        TfmFiscalizationBefore page;
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        const QString text = page.Memo->toPlainText();
        // Rebuilds one preview line: the label is padded to 24 characters, then a colon, a space
        // and the value. The label "Имя ОФД:" has 8 characters, so 16 blanks follow it. If the
        // preview's padding changes, this has to change with it.
        auto pair = [](const char *ALabel, const QString &AValue) {
            return QString::fromUtf8(ALabel).leftJustified(24) + QStringLiteral(": ") + AValue;
        };
        // The OFD name is expected in both rows; only the server and port depend on the table.
        QVERIFY(text.contains(pair("Имя ОФД:", QStringLiteral("ОФД Первый"))));
        QCOMPARE(text.contains(pair("Сервер ОФД:", QStringLiteral("ofd.example"))), ofdTable);
        QCOMPARE(text.contains(QStringLiteral("Порт ОФД:")), ofdTable);
    }

    // The preview lists the extended work modes and reasons only where the register keeps them
    // (registration fields 21 and 22): a register without them is registered without them.
    void previewExtendedFields_data()
    {
        // The profile selects the emulated model. The string literals are converted to QString
        // when they are streamed into this column.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("kept");
        QTest::newRow("standard") << "standard" << true;
        QTest::newRow("Kelvory") << "kelvory" << true;
        QTest::newRow("legacy model") << "legacy" << false;
    }
    // The emulator is started a second time here, because init has already started it without a
    // profile and the model must be in place before the page reads it.
    void previewExtendedFields()
    {
        QFETCH(QString, profile);
        QFETCH(bool, kept);
        m_emu.start(profile);
        R() = entries();
        R().FirstTime = false;
        R().FFD = 4;
        R().WorkModeEx = 0x01;
        // 0x00000004 has only bit 2 set, and the reason text looked up below is number 2, so the
        // code number is the bit position.
        R().ReasonCodesEx = 0x00000004u;
        TfmFiscalizationBefore page;
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        const QString text = page.Memo->toPlainText();
        QCOMPARE(text.contains(WorkModeExText(wmxExcise)), kept);
        QCOMPARE(text.contains(ReasonCodeExText(2)), kept);
        // Showing the preview also changes the record: on a model without the fields, WorkModeEx
        // becomes NotChosen and the reasons become 0. What is later registered therefore agrees
        // with what the operator saw.
        QCOMPARE(int(R().WorkModeEx), kept ? 0x01 : int(NotChosen));
        QCOMPARE(R().ReasonCodesEx, kept ? 0x00000004u : 0u);
    }

    // The result page reads the register again, builds the report in the printer's width,
    // turns Back off, and prints or saves the same lines.
    void resultPage()
    {
        // Registers directly with Fiscalize and then disconnects, so the page starts from a
        // registered device. Clearing the user name afterwards proves that FormShow fills it from
        // the register and does not just show the record.
        R() = entries();
        Fiscalize(R());
        Driver().Disconnect();
        R().User.clear();
        TfmFiscalizationInfo page;
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        QCOMPARE(R().User, QStringLiteral("ООО Ромашка"));
        QCOMPARE(page.lbl1->text(), QStringLiteral("Произведена фискализация ККТ со следующими параметрами:"));
        // isHidden is used because the page itself is never shown, and isVisible would then be
        // false for every widget on it.
        QVERIFY(page.btnSaveBrisk->isHidden());
        const QStringList lines = page.Memo->toPlainText().split(QLatin1Char('\n'));
        const int width = GetLineWidth(1);
        for (const QString &l : lines)
            QVERIFY2(l.size() <= width, qPrintable(l));
        // The printed form puts the value at the right edge of the printer's line.
        const QStringList innLines = lines.filter(QStringLiteral("ИНН пользователя:"));
        // Exactly one line carries the INN and it fills the whole width, with the label at the
        // left and the value at the right end.
        QCOMPARE(innLines.size(), 1);
        QCOMPARE(innLines.first().size(), width);
        QVERIFY(innLines.first().endsWith(WizardFixture::inn()));

        // The paper is cleared first so that it holds this report alone and can be compared line
        // by line with the memo. A complete print shows no message box.
        Control::clearPaper();
        QCOMPARE(WizardFixture::refusal([&page] { page.btnPrintReceiptClick(); }), QString());
        QCOMPARE(Control::printedLines(), lines);
        QVERIFY(m_emu.boxes->shown.isEmpty());

        // Every line busy: the operator is told how many did not print.
        Control::injectResult(Op::PrintString, 80, 5 * int(lines.size()));
        // Five busy answers per line use up all the attempts of each line. A report of 20 lines
        // would take 100 answers, and the message would give 20 as not printed.
        QCOMPARE(WizardFixture::refusal([&page] { page.btnPrintReceiptClick(); }), QString());
        QCOMPARE(m_emu.boxes->shown.size(), 1);
        QCOMPARE(m_emu.boxes->shown.last().text, QStringLiteral("Не удалось напечатать строк отчета: %1").arg(lines.size()));

        const QString file = m_emu.path() + QStringLiteral("/report.txt");
        // Replaces the save dialog with a function that returns a fixed path, so the test does not
        // wait for an operator.
        page.dlgSave = [&file](const QString &) { return file; };
        QCOMPARE(WizardFixture::refusal([&page] { page.btnSaveClick(); }), QString());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file is opened without text conversion, so the line ends are compared as stored:
        // windows-1251 text with CR LF between the lines and once more after the last.
        QCOMPARE(saved.readAll(), QStringEncoder("windows-1251").encode(lines.join(QStringLiteral("\r\n")))
                                      + QByteArray("\r\n"));
    }

    // A failed read keeps the record and the report shown before.
    void resultReadFails()
    {
        // The first FormShow succeeds and provides the report and record that the failed second
        // one must leave alone.
        R() = entries();
        Fiscalize(R());
        Driver().Disconnect();
        TfmFiscalizationInfo page;
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        const QString report = page.Memo->toPlainText();
        // This is a copy, not a reference. With a reference, the comparisons below would compare
        // the record with itself.
        const TRegParams before = R();
        Control::injectResult(Op::FNGetFiscalizationResult, kestrel::rc::FnNoData, 1);
        QVERIFY(WizardFixture::refusal([&page] { page.FormShow(); }).startsWith(QStringLiteral("Ошибка ")));
        QCOMPARE(page.Memo->toPlainText(), report);
        QCOMPARE(R().FNSerial, before.FNSerial);
        QCOMPARE(R().DocNumber, before.DocNumber);
    }

    // The cashier is required (blanks alone are none) and goes in as the register's name field
    // takes it: a longer pasted name comes in whole and is refused, never cut. A refusal writes
    // nothing.
    void cashier_data()
    {
        // The limit is 21 characters: "Петров Петр, кассир 1" fits exactly, and one more digit
        // makes 22 and is refused. An empty "stored" value marks the rows where Next must refuse.
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("message");
        const QString none = QStringLiteral("Введите имя и должность кассира");
        QTest::newRow("empty") << QString() << QString() << none;
        QTest::newRow("blanks") << QStringLiteral("   ") << QString() << none;
        QTest::newRow("name") << QStringLiteral("Петров, кассир") << QStringLiteral("Петров, кассир") << QString();
        QTest::newRow("blanks around") << QStringLiteral("  Петров, кассир ") << QStringLiteral("Петров, кассир") << QString();
        QTest::newRow("21 characters") << QStringLiteral("Петров Петр, кассир 1") << QStringLiteral("Петров Петр, кассир 1")
                                       << QString();
        QTest::newRow("22 characters") << QStringLiteral("Петров Петр, кассир 12") << QString()
                                       << QStringLiteral("Значение \"Имя и должность кассира\" слишком длинное. "
                                                         "Максимальная длина: 21");
    }
    // The name is pasted, not set with setText, so it takes the operator's route into the field.
    // It must arrive unshortened, because the length is judged by Next.
    void cashier()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // The rows are built around this size. If the emulated table changes, the test stops here
        // and not with a misleading message later.
        QCOMPARE(WizardFixture::fieldSize(2, 2), 21);
        const QString before = Control::tableValue(2, 30, 2).toString();
        TfmBeforeCloseFN page;
        QGuiApplication::clipboard()->setText(pasted);
        page.edtCashier->paste();
        QCOMPARE(page.edtCashier->text(), pasted);
        Controller().NextPageClass = nullptr;
        // Cleared after the page is built, so the write check below covers Next alone.
        Control::clearCalls();
        const QString refusal = WizardFixture::refusal([&page] { page.Next(); });
        QCOMPARE(refusal, message);
        // On a refusal, both the log and the table cell are checked: no write was sent, and the
        // name stored before is still there.
        if (stored.isEmpty()) {
            QVERIFY(Control::calls(Op::WriteTable).isEmpty());
            QCOMPARE(Control::tableValue(2, 30, 2).toString(), before);
            QVERIFY(!Controller().NextPageClass);
            return;
        }
        QCOMPARE(Control::tableValue(2, 30, 2).toString(), stored);
        QCOMPARE(Controller().NextPageClass, PageClass<TfmCloseFN>());
    }

    // Typing stops at what the field takes; editing keys still work there.
    void cashierTyping()
    {
        // 23 characters are typed and the last two are dropped at the limit of 21. Backspace must
        // still work in the full field and make room for one more character.
        TfmBeforeCloseFN page;
        page.show();
        page.edtCashier->setFocus();
        QTest::keyClicks(page.edtCashier, QStringLiteral("Petrov Petr, kassir 123"));
        QCOMPARE(page.edtCashier->text(), QStringLiteral("Petrov Petr, kassir 1"));
        QTest::keyClick(page.edtCashier, Qt::Key_Backspace);
        QTest::keyClicks(page.edtCashier, QStringLiteral("9"));
        QCOMPARE(page.edtCashier->text(), QStringLiteral("Petrov Petr, kassir 9"));
        // Typing over a selection in a full field must be accepted, since the result is shorter
        // than the limit. A check of the current length alone would block it.
        page.edtCashier->selectAll();
        QTest::keyClicks(page.edtCashier, QStringLiteral("P"));
        QCOMPARE(page.edtCashier->text(), QStringLiteral("P"));
    }

    // There is no row for an unregistered device in Brisk mode; the Brisk controls are expected
    // only when both flags are true.
    void closing_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("brisk");
        QTest::newRow("closes") << true << false;
        QTest::newRow("closes, Brisk") << true << true;
        QTest::newRow("not registered") << false << false;
    }
    // RequestClose arms a single closing, and FormShow carries it out. Without that call, showing
    // the page must not close the archive, because the second FormShow below would otherwise send
    // the command again.
    void closing()
    {
        QFETCH(bool, registered);
        QFETCH(bool, brisk);
        if (registered)
            WizardFixture::registerDevice(0x01, 0x00, 0x00, 0x00, QString());
        Controller().BriskMode = brisk;
        TfmCloseFN page;
        page.RequestClose();
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        // One command is expected even when the closing fails, so an error is shown and not
        // retried.
        QCOMPARE(countCalls(Op::FNCloseFiscalMode), 1);
        if (registered) {
            QCOMPARE(page.lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
            QCOMPARE(page.lblStatus->palette().color(QPalette::WindowText), QColor(Qt::black));
        } else {
            // The status gives the result code, here 2, followed by a description. The size check
            // makes sure that some text really follows the code.
            const QString prefix = QStringLiteral("Ошибка при закрытии архива ФН: 2, ");
            QVERIFY2(page.lblStatus->text().startsWith(prefix), qPrintable(page.lblStatus->text()));
            QVERIFY(page.lblStatus->text().size() > prefix.size());
            QCOMPARE(page.lblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
        }
        // isVisibleTo asks whether the control would be visible if the page were shown, which
        // works although the page never is.
        QCOMPARE(page.btnSaveBrisk->isVisibleTo(&page), registered && brisk);
        QCOMPARE(page.edtBriskFactoryCode->isVisibleTo(&page), registered && brisk);
        // After a successful closing in Brisk mode, the page holds the registration data; the
        // expected values are the ones the fixture registered.
        if (registered && brisk) {
            QCOMPARE(page.FBriskParams.INN, WizardFixture::inn());
            QCOMPARE(page.FBriskParams.UserName, QStringLiteral("ООО Ромашка"));
            QCOMPARE(page.FBriskParams.PayPlace, QStringLiteral("Магазин"));
            QCOMPARE(page.FBriskParams.KKTSerial, WizardFixture::serialOf(kestrel::emu::MainDevice));
            QVERIFY(page.FBriskParams.DocNumber > 0);
            QVERIFY(!page.FBriskParams.DateTime.isZero());
        }
        // Shown again without a new confirmation: no second closing.
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        // The count covers both showings, so it must still be 1, whether the first closing
        // succeeded or failed.
        QCOMPARE(countCalls(Op::FNCloseFiscalMode), 1);
    }

    // The registration state alone decides the outcome: the report needs a registered device.
    void calculationReport_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("printed") << true;
        QTest::newRow("not registered") << false;
    }
    // Success is told in a message box and leads back to the choice of work type. Failure comes
    // out of Next as a refusal, with no box shown, so the two ways of reporting are checked
    // separately.
    void calculationReport()
    {
        QFETCH(bool, registered);
        if (registered)
            WizardFixture::registerDevice(0x01, 0x00, 0x00, 0x00, QString());
        TfmCalculationStateReport page;
        Controller().NextPageClass = nullptr;
        const QString error = WizardFixture::refusal([&page] { page.Next(); });
        QCOMPARE(error.isEmpty(), registered);
        if (registered) {
            QCOMPARE(m_emu.boxes->shown.size(), 1);
            QCOMPARE(m_emu.boxes->shown.first().text, QStringLiteral("Отчет успешно распечатан"));
            QCOMPARE(Controller().NextPageClass, PageClass<TfmSelectWorkType>());
        } else {
            QVERIFY(error.startsWith(QStringLiteral("Ошибка ")));
            QVERIFY(m_emu.boxes->shown.isEmpty());
        }
    }
};

// Supplies main() with the application object that the pages' widgets need. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestRegistrationPages)
#include "tst_RegistrationPages.moc"
