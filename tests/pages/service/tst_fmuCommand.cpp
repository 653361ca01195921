// The raw command page against the emulated register: "Передать", the scan of unsupported
// commands, "Пинг", its place in the page tree, and closing the main window during the scan.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuNetwork.h"
#include "pages/printing/fmuIBMPrinter.h"
#include "pages/service/fmuCommand.h"
#include "pages/service/fmuConnection.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

namespace {

const QString Heading = QStringLiteral("Неподдерживаемые команды");

} // namespace

// Drives the raw command page by pressing its buttons, then compares three things: the page's
// fields, the properties left on the shared `Driver()`, and the calls logged by the emulated
// register. Answers, link state and latency are set through `Control` before the press, because a
// handler has finished by the time the click returns. Most slots use a bare `TfmCommand`; those
// about the page tree, stored settings or closing need a whole `TfmMain`. Exact call counts hold
// only if the log is empty when a slot or data row begins.
class tst_fmuCommand : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void controls()
    {
        TfmCommand page;
        QCOMPARE(page.windowTitle(), QStringLiteral("Команда"));
        QVERIFY(page.memOut->isReadOnly());
        QVERIFY(page.edtPingResult->isReadOnly());
        QVERIFY(page.edtPingTime->isReadOnly());
        // Stored with the settings: editable.
        QVERIFY(!page.edtTxData->isReadOnly());
        QVERIFY(!page.edtRxData->isReadOnly());
        QVERIFY(!page.edtURL->isReadOnly());
        // The default is the same command as the first row of `send_data`, so the text offered to
        // the user is also one the register answers with result 0.
        QCOMPARE(page.edtTxData->text(), QStringLiteral("10 1E 00 00 00"));
    }

    // The tabs "Команда" and "CashControl" of the group "Прочее", translated with the window.
    void placedInThePageTree_data()
    {
        // This column holds the whole text of the language file, not just a language code.
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::newRow("RU") << QByteArray("[Locale]\nLang=RU\n") << "Команда" << "Список неподдерживаемых команд";
        QTest::newRow("EN") << QByteArray("[Locale]\nLang=EN\n") << "Command" << "Unsupported commands";
    }
    void placedInThePageTree()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        // The file has to be written and the cached language dropped before `TfmMain` is built,
        // since the captions are compared straight after construction.
        ShellFixture::writeLanguageFile(language);
        ResetLanguageCache();
        TfmMain fm;
        // The cast gives null when group 10 is some other kind of page, so the check below also
        // proves its type.
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(10));
        QVERIFY(group);
        auto *page = fm.Pages()->PageByClass<TfmCommand>();
        QVERIFY(page);
        // Being listed in `Pages()` does not show where a page sits; this proves that it is a
        // widget inside the group.
        QVERIFY(group->isAncestorOf(page));
        QCOMPARE(page->windowTitle(), caption);
        // "Команда" follows "Принтер IBM" and comes before "Связь" in the group "Прочее".
        QVERIFY(fm.Pages()->PageByClass<TfmIBMPrinter>()->Index() < page->Index());
        QVERIFY(page->Index() < fm.Pages()->PageByClass<TfmConnection>()->Index());
        QCOMPARE(page->btnUnsupportedCommands->text(), button);
        // The scan tests expect the Russian `Heading`, so the EN row must not leave English
        // selected.
        UseLanguage(QStringLiteral("RU"));
    }

    // The command, the answer and the URL come back at the next start; the ping fields do not.
    void fieldsAreStoredWithTheSettings()
    {
        {
            // The inner scope destroys the first window before the second one is built. The test
            // makes no explicit save call, so the values have to be stored by the time this scope
            // ends.
            TfmMain fm;
            auto *page = fm.Pages()->PageByClass<TfmCommand>();
            QVERIFY(page);
            page->edtTxData->setText(QStringLiteral("FC"));
            page->edtRxData->setText(QStringLiteral("FC 00"));
            page->edtURL->setText(QStringLiteral("ofd.example.ru"));
            // A value is needed here: if the field were left empty, the check for an empty field
            // after the restart would prove nothing.
            page->edtPingTime->setText(QStringLiteral("12"));
        }
        TfmMain fm;
        auto *page = fm.Pages()->PageByClass<TfmCommand>();
        QCOMPARE(page->edtTxData->text(), QStringLiteral("FC"));
        QCOMPARE(page->edtRxData->text(), QStringLiteral("FC 00"));
        QCOMPARE(page->edtURL->text(), QStringLiteral("ofd.example.ru"));
        QCOMPARE(page->edtPingTime->text(), QString());
    }

    void send_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("linkDown");
        QTest::addColumn<int>("code");
        // Holds the start of the expected answer, not all of it. An empty value is stricter and
        // means that the answer field must end up empty.
        QTest::addColumn<QString>("answer");
        QTest::newRow("sample status query") << "10 1E 00 00 00" << false << 0 << "10 00 1E";
        // The answer repeats the command byte and then gives the result: 37h is 55, the code for a
        // command the register does not know.
        QTest::newRow("unsupported") << "4A" << false << int(rc::Unsupported) << "4A 37";
        QTest::newRow("empty command") << "" << false << int(rc::BadData) << "";
        QTest::newRow("bad hex") << "10 ZZ" << false << int(rc::BadData) << "";
        QTest::newRow("no link") << "10 1E 00 00 00" << true << int(rc::NoLink) << "";
    }
    void send()
    {
        QFETCH(QString, command);
        QFETCH(bool, linkDown);
        QFETCH(int, code);
        QFETCH(QString, answer);
        // Set for every row, so a row with a working link does not depend on what the row before
        // it did.
        Control::setPresent(kestrel::emu::MainDevice, !linkDown);
        TfmCommand page;
        page.edtTxData->setText(command);
        // Old text makes the failing rows meaningful: the page has to clear it, not just leave the
        // field alone.
        page.edtRxData->setText(QStringLiteral("old answer"));
        clickButton(page, "btnSend");
        QCOMPARE(int(Driver().ResultCode), code);
        // Every string starts with an empty one, so this check passes for any text when `answer`
        // is empty; the comparison after it covers those rows.
        QVERIFY2(page.edtRxData->text().startsWith(answer), qPrintable(page.edtRxData->text()));
        if (answer.isEmpty())
            QCOMPARE(page.edtRxData->text(), QString());
        // The result is not checked: no error box.
        QVERIFY(m_env->boxes->shown.isEmpty());
        QVERIFY(page.btnSend->isEnabled());
    }

    // The empty command reaches the driver as empty text.
    void emptyCommandSendsEmptyText()
    {
        TfmCommand page;
        page.edtTxData->clear();
        clickButton(page, "btnSend");
        // Empty input is not stopped on the page: the exchange is still called once, and the
        // `BadData` of the "empty command" row comes from that call.
        QCOMPARE(Control::calls(Op::ExchangeBytes).size(), 1);
        QCOMPARE(QString(Driver().ECRInput), QString());
        QCOMPARE(int(Driver().BinaryConversion), 1);
    }

    // A paste longer than a line edit's usual 32767 characters is taken whole and sent whole.
    void longPasteIsSentWhole()
    {
        // Builds 2 + 14000 * 3 = 42002 characters, well over the 32767 at which a `QLineEdit` cuts
        // text by default.
        QString command = QStringLiteral("4A");
        for (int i = 0; i < 14000; ++i)
            command += QStringLiteral(" 00");
        QVERIFY(command.size() > 32767);
        TfmCommand page;
        page.edtTxData->clear();
        // The text goes through the clipboard so that it enters the field as a user's paste does.
        QApplication::clipboard()->setText(command);
        page.edtTxData->paste();
        QCOMPARE(page.edtTxData->text(), command);
        clickButton(page, "btnSend");
        QCOMPARE(QString(Driver().ECRInput), command);
        QCOMPARE(page.edtRxData->text(), QStringLiteral("4A 37"));
    }

    void scanOfARegisterThatSupportsNothing()
    {
        // Queues 255 equal results, one for each code from 00 to FF except 16, so no command gets
        // the emulator's own answer.
        Control::injectResult(Op::ExchangeBytes, rc::Unsupported, 255);
        TfmCommand page;
        // Shows that a new scan replaces the earlier output and does not append to it.
        page.memOut->setPlainText(QStringLiteral("old"));
        clickButton(page, "btnUnsupportedCommands");
        QStringList expected{Heading};
        // Codes are two upper-case hex digits, so 10 becomes "0A". `arg` writes lower-case
        // letters, hence `toUpper`. Code 16 is left out because the scan does not send it.
        for (int code = 0; code < 256; ++code)
            if (code != 0x16)
                expected << QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(memoLines(page.memOut), expected);
        QVERIFY(!expected.contains(QStringLiteral("16")));
        QCOMPARE(Control::calls(Op::ExchangeBytes).size(), 255);
        QVERIFY(page.btnUnsupportedCommands->isEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // The emulated register answers the commands it knows and 55 to the others.
    void scanOfTheEmulatedRegister()
    {
        TfmCommand page;
        clickButton(page, "btnUnsupportedCommands");
        const QStringList lines = memoLines(page.memOut);
        // One heading plus 255 codes sent, less the four that the register knows: 10, 13, FC and
        // FE, which makes 252 lines. Code 16 is missing too, but it was already left out of the
        // 255.
        QCOMPARE(lines.size(), 1 + 255 - 4);
        QCOMPARE(lines.first(), Heading);
        for (const char *known : {"10", "13", "16", "FC", "FE"})
            QVERIFY2(!lines.contains(QLatin1String(known)), known);
        QVERIFY(lines.contains(QStringLiteral("11")));
        // FF as the last line shows that the scan covers the top code and adds no error line after
        // a full run.
        QCOMPARE(lines.last(), QStringLiteral("FF"));
    }

    // 63 commands before 40h; the 64th call fails in the driver and ends the scan.
    void scanStopsAtTheFirstDriverFailure()
    {
        // Results are used in the order they were queued. Codes 00 to 3F without 16 make 63
        // commands, so the -1 meets command 40.
        Control::injectResult(Op::ExchangeBytes, rc::Unsupported, 63);
        Control::injectResult(Op::ExchangeBytes, -1);
        TfmCommand page;
        clickButton(page, "btnUnsupportedCommands");
        const QStringList lines = memoLines(page.memOut);
        QCOMPARE(lines.size(), 1 + 63 + 1);
        QCOMPARE(lines.at(63), QStringLiteral("3F"));
        // The failure is shown as 32-bit hex, where -1 reads FFFFFFFF.
        QCOMPARE(lines.last(), QStringLiteral("Error: FFFFFFFF"));
        // The failing call is the last one: 63 + 1, with nothing sent for 41 and above.
        QCOMPARE(Control::calls(Op::ExchangeBytes).size(), 64);
        QCOMPARE(int(Driver().ResultCode), -1);
    }

    void scanWithTheLinkDown()
    {
        Control::setPresent(kestrel::emu::MainDevice, false);
        TfmCommand page;
        clickButton(page, "btnUnsupportedCommands");
        QCOMPARE(memoLines(page.memOut), (QStringList{Heading, QStringLiteral("Error: FFFFFFFF")}));
        // With the register absent the failure comes before any exchange is logged, and a single
        // error line shows that the scan does not go on to the next code.
        QVERIFY(Control::calls(Op::ExchangeBytes).isEmpty());
    }

    // Other pages may run between the scan's commands; each command sets its inputs again.
    void scanSetsItsInputsForEveryCommand()
    {
        TfmCommand page;
        // A zero timer fires only when events are processed. The click returns after the whole
        // scan, so this is how the test gets code to run between two commands.
        QTimer::singleShot(0, &page, [] {
            // Both values would spoil the next command if the scan set its inputs just once,
            // before the loop.
            Driver().BinaryConversion = 0;
            Driver().TransferBytes = QStringLiteral("garbage");
        });
        clickButton(page, "btnUnsupportedCommands");
        QStringList sent;
        for (const kestrel::emu::CallRecord &call : Control::calls(Op::ExchangeBytes))
            sent << call.detail;
        QStringList expected;
        for (int code = 0; code < 256; ++code)
            if (code != 0x16)
                expected << QStringLiteral("Command=") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        // Comparing the full list checks the order as well, and would show a command that was
        // lost, repeated or sent with the wrong bytes.
        QCOMPARE(sent, expected);
    }

    void ping_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("time");
        // Unchanged after a failure.
        QTest::newRow("loopback") << "127.0.0.1" << "0" << "4";
        QTest::newRow("OFD server") << "ofd.example.ru" << "0" << "4";
        // 2147483648 is one more than a signed 32-bit integer can hold, so a time kept as `int`
        // would show as negative.
        QTest::newRow("time of 2^31 ms") << "far.example.com" << "0" << "2147483648";
        QTest::newRow("unreachable") << "example.com" << "before" << "before";
        QTest::newRow("not a host") << "127.0.0.1; reboot" << "before" << "before";
    }
    void ping()
    {
        QFETCH(QString, url);
        QFETCH(QString, result);
        QFETCH(QString, time);
        // The 4 ms expected for the first two rows comes from here; the far host is added with a
        // time of its own.
        Control::setLatency(4);
        kestrel::emu::network::addHost(QStringLiteral("far.example.com"), 0x80000000u);
        TfmCommand page;
        page.edtURL->setText(url);
        page.edtPingResult->setText(QStringLiteral("before"));
        page.edtPingTime->setText(QStringLiteral("before"));
        clickButton(page, "btnPing");
        QCOMPARE(page.edtPingResult->text(), result);
        QCOMPARE(page.edtPingTime->text(), time);
        // A failure ends the handler silently.
        QVERIFY(m_env->boxes->shown.isEmpty());
        QVERIFY(page.btnPing->isEnabled());
        // Even the text that is not a host name reaches the driver's ping once; the page does not
        // filter it beforehand.
        QCOMPARE(Control::calls(Op::Ping).size(), 1);
    }

    // Closing the main window while the scan runs: it stays open, the scan runs to its end,
    // then the window closes.
    void closingTheMainWindowWaitsForTheScan()
    {
        Control::injectResult(Op::ExchangeBytes, rc::Unsupported, 255);
        TfmMain fm;
        fm.show();
        auto *page = fm.Pages()->PageByClass<TfmCommand>();
        QVERIFY(page);
        bool visibleAfterClose = false;
        bool running = false;
        // The lambda only records what it sees. A failed `QVERIFY` inside it would leave the
        // lambda alone and let the test run on, so the checks come after the click.
        QTimer::singleShot(0, &fm, [&] {
            running = TLongLoop::Running();
            fm.close();
            visibleAfterClose = fm.isVisible();
        });
        // Returns only when the scan is over, so the locals captured by reference are still alive
        // when the timer fires.
        page->btnUnsupportedCommands->click();
        QVERIFY(running);
        QVERIFY(visibleAfterClose);
        // The heading and all 255 codes: the close request did not cut the scan short.
        QCOMPARE(memoLines(page->memOut).size(), 256);
        // The postponed close may need another turn of the event loop, so the check keeps
        // processing events until the window is hidden.
        QTRY_VERIFY(!fm.isVisible());
        // Closing with no loop running is immediate.
        fm.show();
        fm.close();
        QVERIFY(!fm.isVisible());
    }
};

// The class with `Q_OBJECT` is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(tst_fmuCommand)
#include "tst_fmuCommand.moc"
