// The network listener page over the loopback on free ports, TCP and UDP: what arrivals show
// and count, the buttons, and the bounds on connections, reads and the memo.

#include "support/FreeUdpPort.h"
#include "support/PageFixture.h"

#include "pages/service/core/CashControlText.h"
#include "pages/service/fmuCashControl.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUdpSocket>
#include <QtTest>

using namespace cashcontrol;

namespace {

// A page listening on a free loopback port, and a sender for it.
class Listener
{
public:
    explicit Listener(bool Udp)
        : udp(Udp), port(Udp ? FreeUdpPort() : FreeTcpPort())
    {
        page.ListenAddress = QHostAddress::LocalHost;
        (udp ? page.rbUDP : page.rbTCP)->setChecked(true);
        page.edtPort->setText(QString::number(port));
    }

    bool open()
    {
        page.btnOpenPort->click();
        return page.btnClosePort->isEnabled();
    }

    // Sends one arrival and waits until the page has counted Lines more lines.
    bool send(const QByteArray &Data, qint64 Lines)
    {
        const qint64 expected = page.LineCount() + Lines;
        if (udp) {
            if (datagrams.writeDatagram(Data, QHostAddress::LocalHost, port) != Data.size())
                return false;
        } else {
            if (sender.state() != QAbstractSocket::ConnectedState) {
                sender.connectToHost(QHostAddress::LocalHost, port);
                if (!sender.waitForConnected(5000))
                    return false;
            }
            sender.write(Data);
        }
        // An arrival that counts nothing shows only through the next one.
        if (Lines == 0)
            return true;
        return QTest::qWaitFor([&] { return page.LineCount() == expected; }, 5000);
    }

    TfmCashControl page;
    bool udp;
    quint16 port;
    QTcpSocket sender;
    QUdpSocket datagrams;
};

} // namespace

class tst_fmuCashControl : public PageTest
{
    Q_OBJECT

    static void protocols()
    {
        QTest::addColumn<bool>("udp");
        QTest::newRow("TCP") << false;
        QTest::newRow("UDP") << true;
    }

private Q_SLOTS:
    void controls()
    {
        TfmCashControl page;
        QCOMPARE(page.windowTitle(), QStringLiteral("CashControl"));
        QVERIFY(page.rbTCP->isChecked());
        QCOMPARE(page.edtPort->text(), QStringLiteral("4000"));
        QCOMPARE(page.edtPort->maxLength(), 100);
        QVERIFY(page.chbShowData->isChecked());
        QVERIFY(page.chbCP866->isChecked());
        QVERIFY(page.btnOpenPort->isEnabled());
        QVERIFY(!page.btnClosePort->isEnabled());
        QCOMPARE(page.lblLineCount->text(), QStringLiteral("Количество пакетов: 0"));
        // Received data never go into the stored settings.
        QVERIFY(page.Memo->isReadOnly());
        QCOMPARE(page.ListenAddress, QHostAddress(QHostAddress::Any));
    }

    // Each arrival starts a new memo line; its lines are counted, a final break starts none.
    void arrivals_data()
    {
        QTest::addColumn<bool>("udp");
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QStringList>("memo");
        for (const bool udp : {false, true}) {
            const char *p = udp ? "UDP: " : "TCP: ";
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QLatin1String(p) + QLatin1String(name))); };
            row("two lines ending in a break") << udp << QList<QByteArray>{"ab\r\ncd\r\n"} << QList<int>{2}
                                               << QStringList{"ab", "cd"};
            row("without the final break") << udp << QList<QByteArray>{"ab\r\ncd"} << QList<int>{2}
                                           << QStringList{"ab", "cd"};
            row("one character next") << udp << QList<QByteArray>{"ab\r\ncd\r\n", "x"} << QList<int>{2, 1}
                                      << QStringList{"ab", "cd", "x"};
            row("after an unfinished line") << udp << QList<QByteArray>{"ab\r\ncd", "x"} << QList<int>{2, 1}
                                            << QStringList{"ab", "cd", "x"};
            row("LF and a lone CR") << udp << QList<QByteArray>{"a\nb\rc\r\n"} << QList<int>{3}
                                    << QStringList{"a", "b", "c"};
            row("an empty line") << udp << QList<QByteArray>{"\r\n", "x"} << QList<int>{1, 1} << QStringList{"", "x"};
        }
        // A datagram without data is an arrival of its own; TCP has no such thing.
        QTest::newRow("UDP: an empty arrival") << true << QList<QByteArray>{"", "x"} << QList<int>{0, 1}
                                               << QStringList{"x"};
    }
    void arrivals()
    {
        QFETCH(bool, udp);
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, memo);
        Listener l(udp);
        QVERIFY(l.open());
        for (int i = 0; i < arrivals.size(); ++i)
            QVERIFY(l.send(arrivals[i], counts[i]));
        QCOMPARE(memoLines(l.page.Memo), memo);
        QCOMPARE(l.page.lblLineCount->text(), QStringLiteral("Количество пакетов: %1").arg(memo.size()));
    }

    void codePages_data()
    {
        protocols();
    }
    void codePages()
    {
        QFETCH(bool, udp);
        Listener l(udp);
        QVERIFY(l.open());
        QVERIFY(l.send("\x80\xE0\r\n", 1));
        l.page.chbCP866->setChecked(false);
        QVERIFY(l.send("\x80\xE0\r\n", 1));
        QCOMPARE(memoLines(l.page.Memo), (QStringList{QStringLiteral("Ар"), QStringLiteral("Ђа")}));
    }

    void hiddenDataAreCounted()
    {
        Listener l(true);
        QVERIFY(l.open());
        l.page.chbShowData->setChecked(false);
        QVERIFY(l.send("a\nb\n", 2));
        QVERIFY(l.page.Memo->toPlainText().isEmpty());
        QCOMPARE(l.page.LineCount(), 2);
    }

    void clearKeepsTheCountAndReopeningResetsIt_data() { protocols(); }
    void clearKeepsTheCountAndReopeningResetsIt()
    {
        QFETCH(bool, udp);
        Listener l(udp);
        QVERIFY(l.open());
        QVERIFY(l.send("a\nb\n", 2));
        l.page.btnClear->click();
        QVERIFY(l.page.Memo->toPlainText().isEmpty());
        QVERIFY(l.send("c\n", 1));
        QCOMPARE(memoLines(l.page.Memo), QStringList{"c"});
        QCOMPARE(l.page.lblLineCount->text(), QStringLiteral("Количество пакетов: 3"));

        l.page.btnClosePort->click();
        QVERIFY(l.page.btnOpenPort->isEnabled());
        QVERIFY(!l.page.btnClosePort->isEnabled());
        l.sender.abort();
        QVERIFY(l.open());
        // The label keeps its number until the next arrival.
        QCOMPARE(l.page.lblLineCount->text(), QStringLiteral("Количество пакетов: 3"));
        QCOMPARE(l.page.LineCount(), 0);
        QVERIFY(l.send("d\n", 1));
        QCOMPARE(l.page.lblLineCount->text(), QStringLiteral("Количество пакетов: 1"));
    }

    // A port that cannot be opened: the error box, the buttons as they were, nothing bound.
    void failingOpen_data()
    {
        QTest::addColumn<bool>("udp");
        QTest::addColumn<QString>("port"); // empty: the busy free port
        for (const bool udp : {false, true}) {
            const QString p = udp ? QStringLiteral("UDP: ") : QStringLiteral("TCP: ");
            QTest::newRow(qPrintable(p + "busy")) << udp << QString();
            QTest::newRow(qPrintable(p + "zero")) << udp << "0";
            QTest::newRow(qPrintable(p + "too high")) << udp << "65536";
            QTest::newRow(qPrintable(p + "text")) << udp << "http";
            QTest::newRow(qPrintable(p + "empty")) << udp << " ";
        }
    }
    void failingOpen()
    {
        QFETCH(bool, udp);
        QFETCH(QString, port);
        Listener l(udp);
        QTcpServer busyTcp;
        QUdpSocket busyUdp;
        if (port.isEmpty())
            QVERIFY(udp ? busyUdp.bind(QHostAddress::LocalHost, l.port) : busyTcp.listen(QHostAddress::LocalHost, l.port));
        else
            l.page.edtPort->setText(port.trimmed());
        QVERIFY(!l.open());
        QVERIFY(l.page.btnOpenPort->isEnabled());
        QVERIFY(!l.page.btnClosePort->isEnabled());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY2(m_env->boxes->shown.first().text.startsWith(QStringLiteral("Не удалось открыть порт")),
                 qPrintable(m_env->boxes->shown.first().text));
        QVERIFY(!l.page.TcpServer()->isListening());
        QCOMPARE(l.page.UdpServer()->state(), QAbstractSocket::UnconnectedState);
    }

    // Only the chosen protocol listens.
    void onlyTheChosenProtocolListens_data() { protocols(); }
    void onlyTheChosenProtocolListens()
    {
        QFETCH(bool, udp);
        Listener l(udp);
        QVERIFY(l.open());
        QCOMPARE(l.page.TcpServer()->isListening(), !udp);
        QCOMPARE(l.page.UdpServer()->state() == QAbstractSocket::BoundState, udp);
    }

    void closingDropsTcpClients()
    {
        Listener l(false);
        QVERIFY(l.open());
        QVERIFY(l.send("a\n", 1));
        QCOMPARE(l.page.ClientCount(), 1);
        l.page.btnClosePort->click();
        QCOMPARE(l.page.ClientCount(), 0);
        QTRY_COMPARE(l.sender.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(!l.page.TcpServer()->isListening());
        QCOMPARE(memoLines(l.page.Memo), QStringList{"a"});
    }

    // Room for a new connection: the connections that have sent nothing go first, the one
    // opened first of them first; only when every connection has spoken does the one heard
    // from longest ago go. A sender is never cut off for silent connections opened after it
    // last spoke. Steps: "c" connects a new client, "sN" has client N send a line.
    void idleConnectionsMakeRoom_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("closed");
        const QStringList full(MaxConnections, QStringLiteral("c"));
        QStringList spokeInTurn;
        for (int i = 0; i < MaxConnections; ++i)
            spokeInTurn << QStringLiteral("s%1").arg(i);
        QTest::newRow("the first silent one") << full + QStringList{"s0", "c"} << QList<int>{1};
        QTest::newRow("a live sender outlasts new silent ones")
            << QStringList{"c", "s0"} + full << QList<int>{1};
        QTest::newRow("new silent ones between its lines")
            << QStringList{"c", "s0"} + QStringList(10, QStringLiteral("c")) + QStringList{"s0"}
                   + QStringList(10, QStringLiteral("c")) << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("silent ones before one that spoke later")
            << full + QStringList{"s15", "c", "c"} << QList<int>{0, 1};
        QTest::newRow("all spoke: the one heard from longest ago")
            << full + spokeInTurn + QStringList{"s0", "c"} << QList<int>{1};
    }
    void idleConnectionsMakeRoom()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, closed);
        Listener l(false);
        QVERIFY(l.open());
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        QStringList said;
        for (const QString &step : std::as_const(steps)) {
            if (step == QLatin1String("c")) {
                clients.push_back(std::make_unique<QTcpSocket>());
                clients.back()->connectToHost(QHostAddress::LocalHost, l.port);
                QVERIFY(clients.back()->waitForConnected(5000));
                QTRY_COMPARE(l.page.ClientCount(), qMin<int>(int(clients.size()), MaxConnections));
            } else {
                const int n = step.mid(1).toInt();
                said << QStringLiteral("line %1 from %2").arg(said.size()).arg(n);
                clients[n]->write(said.last().toLatin1() + '\n');
                QTRY_COMPARE(l.page.LineCount(), said.size());
            }
        }
        QCOMPARE(l.page.ClientCount(), qMin<int>(int(clients.size()), MaxConnections));
        for (int i = 0; i < int(clients.size()); ++i) {
            if (closed.contains(i))
                QTRY_COMPARE(clients[i]->state(), QAbstractSocket::UnconnectedState);
            else
                QVERIFY2(clients[i]->state() == QAbstractSocket::ConnectedState, qPrintable(QString::number(i)));
        }
        QCOMPARE(memoLines(l.page.Memo), said);
        // The ones left are heard.
        for (int i = 0; i < int(clients.size()); ++i) {
            if (closed.contains(i))
                continue;
            said << QStringLiteral("again from %1").arg(i);
            clients[i]->write(said.last().toLatin1() + '\n');
            QTRY_COMPARE(l.page.LineCount(), said.size());
        }
    }

    // One read takes at most 64 KiB; what was waiting beyond it is the rest of the same arrival:
    // a long line shows on memo lines of at most one read each, and counts once. A CR LF that
    // the bound splits is one line break.
    void longLinesCountOnce_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("lines"); // the received lines, joined again
        const QByteArray longLine(MaxReadSize + 100, 'y');
        const QByteArray beforeCr(MaxReadSize - 1, 'a');
        QTest::newRow("a line a read and a bit long") << longLine + "\nEND\n" << QStringList{longLine, "END"};
        QTest::newRow("CR LF split by the bound") << beforeCr + "\r\nb\n" << QStringList{beforeCr, "b"};
        QTest::newRow("CR before the bound, LF after") << beforeCr + "\rb\n" << QStringList{beforeCr, "b"};
        QTest::newRow("a break right at the bound") << beforeCr + "\nc" << QStringList{beforeCr, "c"};
    }
    void longLinesCountOnce()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, lines);
        Listener l(false);
        QVERIFY(l.open());
        l.page.chbCP866->setChecked(false);
        l.sender.connectToHost(QHostAddress::LocalHost, l.port);
        QVERIFY(l.sender.waitForConnected(5000));
        QTRY_COMPARE(l.page.ClientCount(), 1);
        // All of it waits in the system before the page reads: one arrival.
        l.sender.write(data);
        while (l.sender.bytesToWrite() > 0)
            QVERIFY(l.sender.waitForBytesWritten(5000));
        QTRY_COMPARE(memoLines(l.page.Memo).join(QString()), lines.join(QString()));
        QCOMPARE(l.page.LineCount(), lines.size());
        QCOMPARE(l.page.lblLineCount->text(), QStringLiteral("Количество пакетов: %1").arg(lines.size()));
        for (const QString &line : memoLines(l.page.Memo))
            QVERIFY(line.size() <= MaxReadSize);
    }

    void memoKeepsTheNewestLines()
    {
        Listener l(true);
        QVERIFY(l.open());
        l.page.chbCP866->setChecked(false);
        QByteArray datagram;
        for (int i = 0; i < 30000; ++i)
            datagram += "x\n";
        for (int i = 0; i < 4; ++i)
            QVERIFY(l.send(datagram, 30000));
        QVERIFY(l.send("last\n", 1));
        QCOMPARE(l.page.LineCount(), 120001);
        QCOMPARE(l.page.Memo->document()->blockCount(), MaxMemoLines);
        QCOMPARE(l.page.Memo->document()->lastBlock().text(), QStringLiteral("last"));
    }

    void memoKeepsItsTextBound()
    {
        Listener l(false);
        QVERIFY(l.open());
        l.sender.connectToHost(QHostAddress::LocalHost, l.port);
        QVERIFY(l.sender.waitForConnected(5000));
        const qint64 total = qint64(MaxMemoChars) + 2 * 1024 * 1024;
        const QByteArray chunk(1024 * 1024, 'z');
        for (qint64 sent = 0; sent < total; sent += chunk.size())
            l.sender.write(chunk);
        l.sender.write("END");
        QTRY_VERIFY_WITH_TIMEOUT(l.page.Memo->document()->lastBlock().text().endsWith(QLatin1String("END")), 60000);
        const int chars = l.page.Memo->document()->characterCount();
        QVERIFY2(chars <= MaxMemoChars, qPrintable(QString::number(chars)));
        // Cut a sixteenth below the bound at a time, whole lines at most one read long.
        QVERIFY2(chars > MaxMemoChars - MaxMemoChars / 16 - 2 * MaxReadSize, qPrintable(QString::number(chars)));
        // One line with no break: never more than one count a read.
        QVERIFY(l.page.LineCount() >= 1);
        QVERIFY(l.page.LineCount() <= (total + 3 + MaxReadSize - 1) / MaxReadSize);
    }

    // A NUL shows as its symbol: the memo's text, as assistive technology reads it, goes on
    // past it, and the saved file holds the NUL again.
    void nulShowsAsItsSymbol_data() { protocols(); }
    void nulShowsAsItsSymbol()
    {
        QFETCH(bool, udp);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("CashControl.txt"));
        Listener l(udp);
        l.page.SaveDialog = [&file](QWidget *) { return file; };
        QVERIFY(l.open());
        QVERIFY(l.send(QByteArray("a\0b\r\n", 5), 1));
        QAccessibleInterface *memo = QAccessible::queryAccessibleInterface(l.page.Memo);
        QVERIFY(memo && memo->textInterface());
        const QString read = memo->textInterface()->text(0, memo->textInterface()->characterCount());
        QCOMPARE(read, QStringLiteral("a\u2400b"));
        l.page.btnSaveData->click();
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("a\0b\r\n", 5));
    }

    void saveWritesTheShownText()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("CashControl.txt"));
        Listener l(true);
        l.page.SaveDialog = [&file](QWidget *) { return file; };
        QVERIFY(l.open());
        QVERIFY(l.send("\x80\xA0\r\nb", 2));   // CP866 "Аа"
        QVERIFY(l.send("\r\n", 1));
        l.page.btnSaveData->click();
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("\xC0\xE0\r\nb\r\n\r\n"));
        QVERIFY(m_env->boxes->shown.isEmpty());

        // Cancelled: nothing written. A folder cannot be written: the error box.
        l.page.SaveDialog = [](QWidget *) { return QString(); };
        l.page.btnSaveData->click();
        l.page.SaveDialog = [&dir](QWidget *) { return dir.path(); };
        l.page.btnSaveData->click();
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(m_env->boxes->shown.first().text.startsWith(QStringLiteral("Не удалось записать файл")));
    }
};

QTEST_MAIN(tst_fmuCashControl)
#include "tst_fmuCashControl.moc"
