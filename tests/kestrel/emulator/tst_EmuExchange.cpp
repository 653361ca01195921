// The emulated register's raw command layer behind ExchangeBytes and its network behind Ping.

#include "support/EmulatorFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuNetwork.h"
#include "kestrel/emulator/EmuStatus.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace network = kestrel::emu::network;
namespace status = kestrel::emu::status;

namespace {

// The driver writes the register's answer over the command in TransferBytes, so a caller reads the
// answer from the property it sent, and a repeat has to set the command again. BinaryConversion 1
// makes that text hex digits in both directions.
int exchange(TKestrel &drv, const QString &command)
{
    drv.BinaryConversion = 1;
    drv.TransferBytes = command;
    return drv.ExchangeBytes();
}

// Everything the register keeps: key-value area, table values, paper and documents.
QStringList registerState()
{
    QStringList rows;
    Control::withDevice(emu::MainDevice, [&rows](emu::Device &d) {
        // quote() keeps NULL, an empty string and a number apart, and without it a NULL value
        // would turn the whole concatenated row into NULL. The ORDER BY clauses fix the row order,
        // so two snapshots can be compared as plain lists. Paper and documents enter by row count
        // alone.
        for (const char *query : {"SELECT key || '=' || quote(value) FROM kv ORDER BY key",
                                  "SELECT tbl || '/' || row || '/' || field || '=' || quote(value) FROM table_values"
                                  " ORDER BY tbl, row, field",
                                  "SELECT 'paper ' || count(*) FROM paper", "SELECT 'documents ' || count(*) FROM documents"}) {
            emu::Stmt st = d.sql(query);
            while (st.next())
                rows << st.text(0);
        }
    });
    return rows;
}

} // namespace

// The fixture is a member, so the emulator outlives the test functions and their TKestrel objects.
class TestEmuExchange : public QObject
{
    Q_OBJECT
    EmulatorFixture m_env;

private Q_SLOTS:
    // Qt Test calls this before each data row as well; the check in commands() that the log holds
    // exactly one call relies on that.
    void init() { EmulatorFixture::reset(); }

    // In the answer column %1 stands for two flag bytes that commands() works out at run time. The
    // other bytes are fixed: the command, the result code and, when 10 or 13 succeeds, the
    // operator number.
    void commands_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shownInput"); // ECRInput: passwords as zero bytes
        QTest::addColumn<QString>("logged");     // the call log: no password byte either
        // Mode 4: closed shift; flags of the factory state.
        QTest::newRow("short status") << "10 1E 00 00 00" << 0 << "10 00 1E %1 04 00" << "10 00 00 00 00" << "10";
        QTest::newRow("short status, operator 3") << "10 03 00 00 00" << 0 << "10 00 03 %1 04 00"
                                                  << "10 00 00 00 00" << "10";
        // A refusal answers with the command and the result code alone: no operator byte and no
        // status follow.
        QTest::newRow("wrong password") << "10 99 99 00 00" << rc::WrongPassword << "10 4F" << "10 00 00 00 00" << "10";
        QTest::newRow("status without password") << "10" << rc::BadParams << "10 33" << "10" << "10";
        // Two password bytes were sent, so two zero bytes are shown; the masking follows the
        // length sent, not the full four.
        QTest::newRow("short password") << "10 1E 00" << rc::BadParams << "10 33" << "10 00 00" << "10";
        QTest::newRow("beep") << "13 1E 00 00 00" << 0 << "13 00 1E" << "13 00 00 00 00" << "13";
        QTest::newRow("unknown") << "01 AB" << rc::Unsupported << "01 37" << "01 AB" << "01 AB";
        QTest::newRow("unknown alone") << "40" << rc::Unsupported << "40 37" << "40" << "40";
        QTest::newRow("service family without sub-command") << "FE" << rc::BadParams << "FE 33" << "FE" << "FE";
        // For the FE family the log keeps two bytes, family and sub-command, while the answer
        // names only FE.
        QTest::newRow("unknown service command") << "FE 77 00 00 00 00" << rc::Unsupported << "FE 37"
                                                 << "FE 77 00 00 00 00" << "FE 77";
        QTest::newRow("format SD") << "FE 04 00 00 00 00" << 0 << "FE 00" << "FE 04 00 00 00 00" << "FE 04";
        QTest::newRow("format SD, short") << "FE 04 00" << rc::BadParams << "FE 33" << "FE 04 00" << "FE 04";
        QTest::newRow("one-digit groups") << "10 1E 0 0 0" << 0 << "10 00 1E %1 04 00" << "10 00 00 00 00" << "10";
        QTest::newRow("bad hex") << "10 1G" << rc::BadData << "" << "" << "";
        // The first four groups are valid, yet nothing is shown as input or logged: one bad group
        // at the very end refuses the whole text.
        QTest::newRow("bad hex at the end") << "10 1E 00 00 0X" << rc::BadData << "" << "" << "";
        QTest::newRow("empty") << "" << rc::BadData << "" << "" << "";
    }
    void commands()
    {
        QFETCH(QString, sent);
        QFETCH(int, code);
        QFETCH(QString, answer);
        QFETCH(QString, shownInput);
        QFETCH(QString, logged);
        // The flags are taken before the exchange from the same freshly reset register and written
        // low byte first: 0x0283 would become "83 02". Answers without %1 pass through arg()
        // unchanged, with only a Qt warning in the output.
        const int flags = status::ecrFlags(*Control::device(), status::state());
        answer = answer.arg(QStringLiteral("%1 %2").arg(flags & 0xFF, 2, 16, QLatin1Char('0'))
                                .arg(flags >> 8, 2, 16, QLatin1Char('0')).toUpper());
        TKestrel drv;
        QCOMPARE(exchange(drv, sent), code);
        QCOMPARE(QString(drv.TransferBytes), answer);
        QCOMPARE(QString(drv.ECRInput), shownInput);
        if (code >= 0)
            QCOMPARE(QString(drv.ECROutput), answer);
        // A refused command leaves a call record too, with an empty detail when the hex text could
        // not be read.
        const QList<emu::CallRecord> calls = Control::calls(Op::ExchangeBytes);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().detail, logged.isEmpty() ? QString() : QStringLiteral("Command=") + logged);
        // Characters 3 and 4 are the first password byte, which in these rows equals the operator
        // number: "10 1E ..." gives 30. FE commands are kept out because a sub-command stands
        // there.
        if (code == 0 && sent.startsWith(QLatin1String("1")))
            QCOMPARE(int(drv.OperatorNumber), QStringView(sent).mid(3, 2).toInt(nullptr, 16));
    }

    // The answer replaces the command also when the register never answered.
    void noAnswerLeavesNone_data()
    {
        QTest::addColumn<bool>("linkDown");
        QTest::addColumn<int>("injected");
        QTest::addColumn<int>("code");
        QTest::newRow("no link") << true << 0 << int(rc::NoLink);
        QTest::newRow("injected driver failure") << false << -1 << -1;
        QTest::newRow("injected device answer") << false << 80 << 80;
    }
    void noAnswerLeavesNone()
    {
        QFETCH(bool, linkDown);
        QFETCH(int, injected);
        QFETCH(int, code);
        Control::setPresent(emu::MainDevice, !linkDown);
        if (injected)
            Control::injectResult(Op::ExchangeBytes, injected);
        TKestrel drv;
        QCOMPARE(exchange(drv, QStringLiteral("10 1E 00 00 00")), code);
        // If the command stayed in the property, a caller could take its own bytes for an answer.
        QCOMPARE(QString(drv.TransferBytes), QString());
    }

    // Every one-byte command answers without acting: the scan of the raw command page can never
    // change the register.
    void oneByteCommandsActOnNothing()
    {
        TKestrel drv;
        // This exchange comes before the snapshot, so anything the first contact writes to the
        // register is already in it and does not count as a change.
        QCOMPARE(exchange(drv, QStringLiteral("FC")), 0);
        const QStringList before = registerState();
        QList<int> answered;
        for (int code = 0; code < 256; ++code) {
            const int result = exchange(drv, QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')));
            QVERIFY2(result == 0 || result == rc::Unsupported || result == rc::BadParams, qPrintable(QString::number(code)));
            // BadParams counts as answered: the register knows the command and only misses its
            // parameters, as with a lone 10 or FE.
            if (result != rc::Unsupported)
                answered << code;
        }
        // The loop runs upward, so the list is in ascending order. A newly supported command has
        // to be added here, and its single byte must still leave the register unchanged.
        QCOMPARE(answered, (QList<int>{0x10, 0x13, 0xFC, 0xFE}));
        QCOMPARE(registerState(), before);
    }

    // An empty host means that the text is refused, which Ping() reports as BadParams and not as
    // an unreachable host.
    void hostOfPingTarget_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("name") << "ofd.example.ru" << "ofd.example.ru";
        QTest::newRow("upper case, final point") << "OFD.Example.RU." << "ofd.example.ru";
        QTest::newRow("scheme, port, path") << "https://user@ofd.example.ru:21101/a/b" << "ofd.example.ru";
        QTest::newRow("address") << " 127.0.0.1 " << "127.0.0.1";
        QTest::newRow("address and port") << "10.0.0.5:80" << "10.0.0.5";
        QTest::newRow("IPv6") << "::1" << "::1";
        QTest::newRow("IPv6 in brackets") << "http://[::1]:8080/" << "::1";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("shell text") << "127.0.0.1; rm -rf ~" << "";
        QTest::newRow("option") << "-c 1000 host" << "";
        QTest::newRow("blank inside") << "ofd example" << "";
        // DNS allows 63 characters in a label, so 64 is the first length to be refused.
        QTest::newRow("label too long") << QString(64, QLatin1Char('a')) + ".ru" << "";
    }
    void hostOfPingTarget()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE(network::pingHost(url), host);
    }

    void ping_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("time");
        // The latency is 3 ms; the added host answers in 2^31 ms, kept as the same 32 bits.
        QTest::newRow("loopback") << "127.0.0.1" << 0 << 3;
        QTest::newRow("localhost") << "localhost" << 0 << 3;
        QTest::newRow("IPv6 loopback") << "::1" << 0 << 3;
        QTest::newRow("OFD server") << "https://ofd.example.ru:21101" << 0 << 3;
        QTest::newRow("added host") << "far.example.com" << 0 << int(0x80000000u);
        QTest::newRow("other host") << "example.com" << int(rc::HostUnreachable) << -1;
        QTest::newRow("other address") << "8.8.8.8" << int(rc::HostUnreachable) << -1;
        QTest::newRow("not a host") << "127.0.0.1 && reboot" << int(rc::BadParams) << -1;
    }
    void ping()
    {
        QFETCH(QString, url);
        QFETCH(int, code);
        QFETCH(int, time);
        Control::setLatency(3);
        network::addHost(QStringLiteral("far.example.com"), 0x80000000u);
        TKestrel drv;
        // Both start at -1, so a success has to write them, while after a failure both must read
        // -1.
        drv.PingResult = -1;
        drv.PingTime = -1;
        drv.URL = url;
        QCOMPARE(drv.Ping(), code);
        QCOMPARE(int(drv.PingResult), code == 0 ? 0 : -1);
        QCOMPARE(int(drv.PingTime), time);
    }

    // The OFD server is the one in the register's OFD table, and added hosts go with a reset.
    void reachableHostsFollowTheRegister()
    {
        TKestrel drv;
        drv.URL = QStringLiteral("ofd.other.ru");
        QCOMPARE(drv.Ping(), rc::HostUnreachable);
        // Case does not matter in the comparison: the table holds OFD.Other.RU and the URL is in
        // lower case. The change counts from the next ping, so the factory host stops answering at
        // once.
        Control::setTableValue(19, 1, 1, QStringLiteral("OFD.Other.RU"));
        QCOMPARE(drv.Ping(), 0);
        drv.URL = QStringLiteral("ofd.example.ru");
        QCOMPARE(drv.Ping(), rc::HostUnreachable);

        network::addHost(QStringLiteral("far.example.com"), 7);
        // The same name in another case replaces the first entry, so the time is 9 and not 7.
        network::addHost(QStringLiteral("FAR.example.com"), 9);
        drv.URL = QStringLiteral("far.example.com");
        QCOMPARE(drv.Ping(), 0);
        QCOMPARE(int(drv.PingTime), 9);
        Control::reset();
        QCOMPARE(drv.Ping(), rc::HostUnreachable);
    }
};

QTEST_GUILESS_MAIN(TestEmuExchange)
#include "tst_EmuExchange.moc"
