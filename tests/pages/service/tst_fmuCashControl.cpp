// The network listener page over the loopback on free ports, TCP and UDP: what arrivals show
// and count, the buttons, and the bounds on connections, reads and the memo.

#include "support/FreeUdpPort.h"
#include "support/PageFixture.h"

#include "pages/service/core/CashControlText.h"
#include "pages/service/fmuCashControl.h"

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

    // Sixteen idle connections never lock a sender out: the one idle longest makes room.
    void idleConnectionsMakeRoom()
    {
        Listener l(false);
        QVERIFY(l.open());
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < MaxConnections; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, l.port);
            QVERIFY(clients.back()->waitForConnected(5000));
            QTRY_COMPARE(l.page.ClientCount(), i + 1);
        }
        // The first one speaks: the second is idle longest now.
        clients[0]->write("first\n");
        QTRY_COMPARE(l.page.LineCount(), 1);
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, l.port);
        QVERIFY(extra.waitForConnected(5000));
        extra.write("seventeenth\n");
        QTRY_COMPARE(l.page.LineCount(), 2);
        QCOMPARE(memoLines(l.page.Memo), (QStringList{"first", "seventeenth"}));
        QCOMPARE(l.page.ClientCount(), MaxConnections);
        QTRY_COMPARE(clients[1]->state(), QAbstractSocket::UnconnectedState);
        for (std::size_t i = 2; i < clients.size(); ++i)
            QCOMPARE(clients[i]->state(), QAbstractSocket::ConnectedState);
        clients[0]->write("again\n");
        QTRY_COMPARE(l.page.LineCount(), 3);
    }

    // One read takes at most 64 KiB: a long line without breaks shows as lines of that length.
    void readsAreBounded()
    {
        Listener l(false);
        QVERIFY(l.open());
        l.sender.connectToHost(QHostAddress::LocalHost, l.port);
        QVERIFY(l.sender.waitForConnected(5000));
        const QByteArray data = QByteArray(200 * 1024, 'y') + "END";
        l.sender.write(data);
        QTRY_VERIFY(l.page.Memo->document()->lastBlock().text().endsWith(QLatin1String("END")));
        const QStringList lines = memoLines(l.page.Memo);
        QVERIFY(lines.size() >= 4);
        QCOMPARE(l.page.LineCount(), lines.size());
        for (const QString &line : lines)
            QVERIFY(line.size() <= MaxReadSize);
        QCOMPARE(lines.join(QString()).size(), data.size());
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
        QVERIFY(l.page.LineCount() >= (total + 3) / MaxReadSize);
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
