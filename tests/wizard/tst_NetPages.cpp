// The network set-up pages against the emulated register: the link type, what the Ethernet,
// RNDIS and Wi-Fi pages write (and that nothing is written when an entry is bad), the check
// page's buttons and frame during and after a run, and the OFD exchange texts.

#include "support/WizardFixture.h"

#include "kestrel/emulator/EmuNetSetup.h"
#include "wizard/core/CheckLanWorkTask.h"
#include "wizard/fmuCheckEthernet.h"
#include "wizard/fmuCheckRNDIS.h"
#include "wizard/fmuEthernetParams.h"
#include "wizard/fmuFinalMessage.h"
#include "wizard/fmuOFDExchangeState.h"
#include "wizard/fmuRNDISParams.h"
#include "wizard/fmuSelectNetType.h"
#include "wizard/fmuWiFiParams.h"
#include "support/FnShift.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;
namespace net = kestrel::emu::netsetup;

namespace {

// The frame's buttons as the pages set them.
class FakeFrame : public IWizardFrame
{
public:
    // All start enabled, so a page that never touches them cannot pass for one that disabled them.
    bool Next = true, Prev = true, Home = true, Settings = true;
    void SetNextEnabled(bool A) override { Next = A; }
    void SetPrevEnabled(bool A) override { Prev = A; }
    void SetHomeEnabled(bool A) override { Home = A; }
    void SetSettingsEnabled(bool A) override { Settings = A; }
    bool IsNextEnabled() const override { return Next; }
    // Does nothing, so no page change ever follows. The tests read Controller().NextPageClass to
    // see where a page would lead.
    void NextClick() override {}
    void ShowStart() override {}
    TParamPage *PageByClass(TParamPageClass) const override { return nullptr; }
};

// "Table=t Row=1 Field=f" of every table write, in order.
QStringList writes()
{
    QStringList list;
    // Only the first three words of the detail are kept. Comparing these lists therefore checks
    // which fields were written and in what order; the values are read back with tableValue().
    for (const auto &c : Control::calls(Op::WriteTable))
        list << c.detail.section(u' ', 0, 2);
    return list;
}

QString w(int table, int field) { return QStringLiteral("Table=%1 Row=1 Field=%2").arg(table).arg(field); }

// Both ends are included: range(16, 3, 18) gives 16 entries, fields 3 to 18.
QStringList range(int table, int first, int last)
{
    QStringList list;
    for (int f = first; f <= last; ++f)
        list << w(table, f);
    return list;
}

} // namespace

// Pages are created on the stack and driven as the frame would do it: FormShow(), changes to the
// entries, then Next(). The outcome is read from the controller, the register's tables and the
// boxes. QObject has to stay the first base, as moc requires.
class tst_NetPages : public QObject, public WizardFixture
{
    Q_OBJECT

    FakeFrame m_frame;

private slots:
    void init()
    {
        start();
        // The operator's password: the pages send the administrator's for the network tables.
        Driver().Password = 1;
        // Assigned anew so that buttons a previous test left disabled are enabled again; the
        // controller then works with this object through a pointer.
        m_frame = FakeFrame();
        Controller().SetFrame(&m_frame);
        // Marker values that no page here would write, so a test can tell whether Next() stored an
        // address and port or left them alone.
        Controller().IP = QStringLiteral("old");
        Controller().TCPPort = 1;
        Controller().IsRNDIS = false;
        Controller().NextPageClass = nullptr;
        net::setDhcp(0);
    }
    void cleanup()
    {
        Controller().SetFrame(nullptr);
        finish();
    }

    void selectNetType_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("rndis");
        QTest::newRow("Ethernet") << 0 << "morwen::TfmEthernetParams" << false;
        QTest::newRow("WiFi") << 1 << "morwen::TfmWiFiParams" << false;
        QTest::newRow("RNDIS") << 2 << "morwen::TfmRNDISParams" << true;
        // Row -1 clears the selection: no next page is named, and the RNDIS flag is still written
        // as false.
        QTest::newRow("none") << -1 << "" << false;
    }
    void selectNetType()
    {
        QFETCH(int, row);
        QFETCH(QString, page);
        QFETCH(bool, rndis);
        TfmSelectNetType pg;
        pg.FormShow();
        QCOMPARE(pg.listBox->currentRow(), 0);
        QCOMPARE(pg.listBox->count(), 3);
        // Set against the expectation of three of the four rows, so that a false below proves
        // Next() wrote the flag and did not merely find it so.
        Controller().IsRNDIS = true;
        pg.listBox->setCurrentRow(row);
        pg.Next();
        QCOMPARE(Controller().IsRNDIS, rndis);
        QCOMPARE(Controller().NetType, row);
        QCOMPARE(Controller().NextPageClass ? QString::fromLatin1(Controller().NextPageClass->className()) : QString(), page);
    }

    void ethernetShowsTables()
    {
        // Field 1 of table 16 is 1 for a static address and 0 for DHCP. Fields 15 to 18 hold the
        // DNS address byte by byte, so writing 1 into field 15 is what makes the page show
        // 1.8.8.8.
        Control::setTableValue(16, 1, 1, 1);
        Control::setTableValue(16, 1, 15, 1);
        Control::setTableValue(21, 1, 4, 7790);
        TfmEthernetParams pg;
        pg.FormShow();
        QVERIFY(!pg.Controls.chkDHCP->isChecked());
        QVERIFY(pg.Controls.ipStatic->isEnabled());
        QCOMPARE(pg.Controls.ipStatic->text(), QStringLiteral("192.168.137.111"));
        QCOMPARE(pg.Controls.ipMask->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(pg.Controls.ipGateway->text(), QStringLiteral("192.168.137.1"));
        QCOMPARE(pg.Controls.ipDNS->text(), QStringLiteral("1.8.8.8"));
        QCOMPARE(pg.Controls.edtTCPPort->text(), QStringLiteral("7790"));
        QVERIFY(!Driver().Connected.value());
        // With DHCP chosen, the address entries and their labels are disabled at once, without a
        // new FormShow().
        pg.Controls.chkDHCP->setChecked(true);
        QVERIFY(!pg.Controls.ipStatic->isEnabled());
        QVERIFY(!pg.Controls.lbl4->isEnabled());
    }

    void ethernetDhcpWritesOnlyTheFlag()
    {
        TfmEthernetParams pg;
        pg.FormShow();
        pg.Controls.chkDHCP->setChecked(true);
        pg.Controls.edtTCPPort->setText(QStringLiteral("7791"));
        // Drops the calls FormShow() made while reading the tables, so that only what Next() does
        // is compared.
        Control::clearCalls();
        pg.Next();
        // Fields 3 to 18 of table 16 are missing: with DHCP the addresses still in the entries are
        // not written. The port, field 4 of table 21, is written all the same.
        QCOMPARE(writes(), (QStringList{w(21, 3), w(21, 6), w(16, 1), w(21, 4), w(21, 9)}));
        QCOMPARE(Control::tableValue(16, 1, 1).toInt(), 0);
        QCOMPARE(Control::tableValue(21, 1, 4).toInt(), 7791);
        // The leased address is not known yet, so the controller keeps its old address and port,
        // and only the DHCP flag tells the check page how to go on.
        QCOMPARE(Controller().IP, QStringLiteral("old"));
        QCOMPARE(Controller().TCPPort, 1);
        QVERIFY(Controller().DHCP);
        QCOMPARE(Controller().NextPageClass, PageClass<TfmCheckEthernet>());
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown.first().text,
                 QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
        // The restart after OK applies the settings: a lease on its way.
        QCOMPARE(Control::calls(Op::RebootKKT).size(), 1);
        // The tables are written with the administrator's password; afterwards the operator's 1
        // from init() must be back in the shared driver.
        QCOMPARE(Driver().Password.value(), 1);
        QVERIFY(!Driver().Connected.value());
    }

    void ethernetStaticWritesAddresses()
    {
        TfmEthernetParams pg;
        pg.FormShow();
        pg.Controls.chkDHCP->setChecked(false);
        pg.Controls.ipStatic->setText(QStringLiteral("192.168.0.10"));
        pg.Controls.ipGateway->setText(QStringLiteral("192.168.0.1"));
        pg.Controls.ipMask->setText(QStringLiteral("255.255.0.0"));
        pg.Controls.ipDNS->setText(QStringLiteral("9.9.9.9"));
        pg.Controls.edtTCPPort->setText(QStringLiteral("7792"));
        Control::clearCalls();
        pg.Next();
        // 21 writes in all: three before the addresses, the 16 address bytes, and two after them.
        const QStringList expectedWrites = QStringList({w(21, 3), w(21, 6), w(16, 1)}) + range(16, 3, 18) + QStringList({w(21, 4), w(21, 9)});
        QCOMPARE(writes(), expectedWrites);
        // The order in table 16 is address, gateway, mask, DNS, which is not the order in which
        // the page's controls are named. The mask's first 255 stands at index 8 and so goes to
        // field 3 + 8 = 11.
        const int expected[] = {192, 168, 0, 10, 192, 168, 0, 1, 255, 255, 0, 0, 9, 9, 9, 9};
        for (int i = 0; i < 16; ++i)
            QCOMPARE(Control::tableValue(16, 1, 3 + i).toInt(), expected[i]);
        QCOMPARE(Control::tableValue(16, 1, 1).toInt(), 1);
        QCOMPARE(Controller().IP, QStringLiteral("192.168.0.10"));
        QCOMPARE(Controller().TCPPort, 7792);
        QVERIFY(!Controller().DHCP);
        // The register answers at the new address already, because the restart after the box has
        // put the written values into force.
        QCOMPARE(net::endpoint(), QStringLiteral("192.168.0.10:7792"));
    }

    void badEntryWritesNothing_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("gatewayByte"); // typed into the gateway's third byte; null: left
        QTest::addColumn<QString>("message");
        QTest::newRow("empty port") << "" << QString() << "Введите порт ККТ (число от 1 до 65535)";
        QTest::newRow("port 0") << "0" << QString() << "Введите порт ККТ (число от 1 до 65535)";
        QTest::newRow("port 65536") << "65536" << QString() << "Введите порт ККТ (число от 1 до 65535)";
        // An empty string differs from a null one here: null leaves the gateway as filled in,
        // while empty clears its third byte and types nothing, which gives half an address.
        QTest::newRow("half an address") << "7779" << "" << "Введите значение \"Шлюз\"!";
        // The byte edit lets three digits in; the refusal says what is wrong with them.
        QTest::newRow("byte of 300") << "7779" << "300" << "Неверное значение \"Шлюз\": 300 (байт адреса от 0 до 255)";
    }
    void badEntryWritesNothing()
    {
        QFETCH(QString, port);
        QFETCH(QString, gatewayByte);
        QFETCH(QString, message);
        TfmEthernetParams eth;
        TfmRNDISParams rndis;
        TfmWiFiParams wifi;
        eth.FormShow();
        rndis.FormShow();
        wifi.FormShow();
        // Unticked so that the addresses count: with DHCP they are not used, and a bad gateway
        // byte would not be refused.
        eth.Controls.chkDHCP->setChecked(false);
        wifi.Controls.chkDHCP->setChecked(false);
        // The three pages hold the same set of controls, so one loop gives them the same entries
        // and one message is expected from all of them.
        for (TNetParamsControls *c : {&eth.Controls, &rndis.Controls, &wifi.Controls}) {
            c->ipStatic->setText(QStringLiteral("10.0.0.2"));
            c->ipMask->setText(QStringLiteral("255.0.0.0"));
            c->ipGateway->setText(QStringLiteral("10.0.0.1"));
            c->ipDNS->setText(QStringLiteral("10.0.0.1"));
            c->edtTCPPort->setText(port);
            if (!gatewayByte.isNull()) {
                c->ipGateway->field(2)->clear();
                // Typed key by key and not set, so the entry passes whatever limits the edit puts
                // on typing. The comparison that follows makes sure that all of it, such as the
                // three digits of 300, got in.
                QTest::keyClicks(c->ipGateway->field(2), gatewayByte);
                QCOMPARE(c->ipGateway->field(2)->text(), gatewayByte);
            }
        }
        Control::clearCalls();
        QCOMPARE(refusal([&] { eth.Next(); }), message);
        QCOMPARE(refusal([&] { rndis.Next(); }), message);
        QCOMPARE(refusal([&] { wifi.Next(); }), message);
        // Every entry is checked before the first write, so a refusal cannot leave the register
        // half set up.
        QVERIFY(writes().isEmpty());
        QVERIFY(Controller().NextPageClass == nullptr);
    }

    void rndisWritesStaticAddress()
    {
        Controller().IsRNDIS = true;
        TfmRNDISParams pg;
        pg.FormShow();
        pg.Controls.ipStatic->setText(QStringLiteral("127.0.0.1"));
        pg.Controls.edtTCPPort->setText(QStringLiteral("7793"));
        Control::clearCalls();
        pg.Next();
        // The same sequence as for a static Ethernet address, but here field 9 of table 21, the
        // RNDIS flag, ends up as 1.
        const QStringList expectedWrites = QStringList({w(21, 3), w(21, 6), w(16, 1)}) + range(16, 3, 18) + QStringList({w(21, 4), w(21, 9)});
        QCOMPARE(writes(), expectedWrites);
        QCOMPARE(Control::tableValue(21, 1, 9).toInt(), 1);
        QCOMPARE(Control::tableValue(16, 1, 1).toInt(), 1);
        QCOMPARE(Controller().IP, QStringLiteral("127.0.0.1"));
        QCOMPARE(Controller().TCPPort, 7793);
        QCOMPARE(Controller().NextPageClass, PageClass<TfmCheckRNDIS>());
        QCOMPARE(boxes->shown.first().text,
                 QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
    }

    void wifi_data()
    {
        QTest::addColumn<bool>("dhcp");
        QTest::newRow("DHCP") << true;
        QTest::newRow("static") << false;
    }
    void wifi()
    {
        QFETCH(bool, dhcp);
        Control::setTableValue(21, 1, 7, QStringLiteral("Shop"));
        TfmWiFiParams pg;
        pg.FormShow();
        QCOMPARE(pg.edtWiFiSSID->text(), QStringLiteral("Shop"));
        QCOMPARE(pg.edtWiFiPass->echoMode(), QLineEdit::Password);
        pg.edtWiFiSSID->setText(QStringLiteral("Cafe"));
        pg.edtWiFiPass->setText(QStringLiteral("pa55-word"));
        pg.Controls.chkDHCP->setChecked(dhcp);
        // Filled in for the DHCP row too. There table 22 must still have nothing in field 2, which
        // shows that these entries are ignored.
        pg.Controls.ipStatic->setText(QStringLiteral("10.0.0.2"));
        pg.Controls.ipMask->setText(QStringLiteral("255.0.0.0"));
        pg.Controls.ipGateway->setText(QStringLiteral("10.0.0.1"));
        pg.Controls.ipDNS->setText(QStringLiteral("10.0.0.3"));
        pg.Controls.edtTCPPort->setText(QStringLiteral("7794"));
        Control::clearCalls();
        pg.Next();
        // Wi-Fi has its own table, 22, which holds each address as one text and not byte by byte:
        // the mode alone for DHCP, and the mode with four addresses, fields 1 to 5, for a static
        // set-up.
        const QStringList table22 = dhcp ? QStringList{w(22, 1)} : range(22, 1, 5);
        const QStringList expectedWrites = QStringList({w(21, 3), w(21, 6), w(21, 7), w(21, 8)}) + table22 + QStringList({w(21, 9), w(21, 4)});
        QCOMPARE(writes(), expectedWrites);
        QCOMPARE(Control::tableValue(21, 1, 6).toInt(), 1);
        QCOMPARE(Control::tableValue(21, 1, 7).toString(), QStringLiteral("Cafe"));
        QCOMPARE(Control::tableValue(21, 1, 8).toString(), QStringLiteral("pa55-word"));
        QCOMPARE(Control::tableValue(22, 1, 1).toInt(), dhcp ? 0 : 1);
        QCOMPARE(Control::tableValue(22, 1, 2).toString(), dhcp ? QString() : QStringLiteral("10.0.0.2"));
        QCOMPARE(Control::tableValue(22, 1, 5).toString(), dhcp ? QString() : QStringLiteral("10.0.0.3"));
        // The page leads on instead of showing itself again.
        QCOMPARE(Controller().NextPageClass, PageClass<TfmOFDExchangeState>());
        // The password reaches the register, never the byte panel.
        const QString hex = QString::fromLatin1(QByteArray("pa55").toHex(' ')).toUpper();
        QVERIFY(!Driver().ECRInput.value().toUpper().contains(hex));
        // The same holds for the call log: the detail of a call, table writes included, must not
        // show the password.
        for (const auto &c : Control::calls())
            QVERIFY(!c.detail.contains(QStringLiteral("pa55")));
    }

    // The tables page shows table 21's link flags by what the link pages use them for: the
    // Wi-Fi page sets field 6, the RNDIS page field 9. The Wi-Fi edits take what their fields hold.
    void linkFieldsNamedByUse_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("Wi-Fi") << 6 << QStringLiteral("Связь по Wi-Fi");
        QTest::newRow("RNDIS") << 9 << QStringLiteral("Связь по RNDIS");
    }
    void linkFieldsNamedByUse()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        TKestrel &drv = Driver();
        drv.TableNumber = 21;
        drv.RowNumber = 1;
        drv.FieldNumber = field;
        // GetFieldStruct works on the table, row and field numbers set just above and returns 0 on
        // success; FieldName is read only after that.
        QCOMPARE(drv.GetFieldStruct(), 0);
        QCOMPARE(QString(drv.FieldName).trimmed(), name);
        TfmWiFiParams pg;
        QCOMPARE(pg.edtWiFiSSID->maxLength(), fieldSize(21, 7));
        QCOMPARE(pg.edtWiFiPass->maxLength(), fieldSize(21, 8));
    }

    void checkPageDuringAndAfterRun()
    {
        Controller().IsRNDIS = true;
        Controller().IP = QStringLiteral("127.0.0.1");
        Controller().TCPPort = kestrel::emu::MainTcpPort;
        // Slow enough to watch the page while the task runs.
        Control::setLatency(150);
        TfmCheckRNDIS pg;
        pg.FormShow();
        QVERIFY(!m_frame.Next && !m_frame.Prev && !m_frame.Home && !m_frame.Settings);
        QVERIFY(!pg.btnStart->isEnabled());
        QVERIFY(pg.btnStop->isEnabled());
        QVERIFY(pg.Timer->isActive());
        QCOMPARE(pg.Timer->interval(), 200);
        // Next being enabled again is the sign that the run is over, and the rest of the page is
        // looked at only then. The 20 seconds allow for the slowed answers.
        QTRY_VERIFY_WITH_TIMEOUT(m_frame.Next, 20000);
        Control::setLatency(0);
        QVERIFY(m_frame.Prev && m_frame.Home && m_frame.Settings);
        QVERIFY(pg.btnStart->isEnabled());
        QVERIFY(!pg.btnStop->isEnabled());
        QVERIFY(!pg.Timer->isActive());
        QCOMPARE(pg.lblStatus->text(), QStringLiteral("Связь успешно установлена: 127.0.0.1:7778\r\nНажмите \"Далее\""));
        pg.Next();
        // After a successful check Next asks nothing; failedCheckAsksBeforeNext shows the other
        // case.
        QVERIFY(boxes->shown.isEmpty());
        QCOMPARE(Controller().NextPageClass, PageClass<TfmOFDExchangeState>());
    }

    void failedCheckAsksBeforeNext()
    {
        Controller().IsRNDIS = true;
        Controller().IP = QStringLiteral("10.200.0.1");
        Controller().TCPPort = 7999;
        TfmCheckRNDIS pg;
        pg.FormShow();
        QTRY_VERIFY_WITH_TIMEOUT(m_frame.Next, 20000);
        QVERIFY(pg.lblStatus->text().startsWith(QStringLiteral("Ошибка подключения к : 10.200.0.1:7999")));
        // The answer has to be in place before the Next() that asks. Cancel ends that call with an
        // abort and names no next page; OK goes on in spite of the failed check.
        boxes->answer(QMessageBox::Cancel);
        QCOMPARE(refusal([&] { pg.Next(); }), QStringLiteral("<abort>"));
        QVERIFY(Controller().NextPageClass == nullptr);
        boxes->answer(QMessageBox::Ok);
        pg.Next();
        QCOMPARE(Controller().NextPageClass, PageClass<TfmOFDExchangeState>());
    }

    void checkPageStop()
    {
        Control::setTableValue(16, 1, 1, 0);
        // Together with DHCP switched on in the table, this leaves the register without an address
        // after the restart, so the check keeps waiting until Stop is pressed.
        net::setDhcp(-1);
        net::reboot();
        TfmCheckEthernet pg;
        // Replaces the task's pauses with 2 ms ones, so the test does not sit through the real
        // waits. It must be set before FormShow() starts the task.
        pg.Task->Sleep = [](int) { QThread::msleep(2); };
        pg.FormShow();
        QTRY_COMPARE_WITH_TIMEOUT(pg.lblStatus->text(), QStringLiteral("Ожидание получения IP адреса..."), 10000);
        pg.btnStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_frame.Next, 10000);
        QCOMPARE(pg.lblStatus->text(), QStringLiteral("Операция отменена"));
        QVERIFY(pg.btnStart->isEnabled());
        // "Повторить" runs the check again.
        pg.btnStart->click();
        // Disabled again by the time the click returns, so the wait below cannot be satisfied by
        // the state the first run left.
        QVERIFY(!m_frame.Next);
        pg.btnStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_frame.Next, 10000);
    }

    void ofdExchangeTexts()
    {
        TfmOFDExchangeState pg;
        pg.FormShow();
        // With nothing waiting to be sent, the page says that all documents have gone out.
        QCOMPARE(pg.lblInfo->text(), QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
        openFnShift();
        // Adds three receipts to the shift opened just above. The page learns of them only through
        // a new query, so the count appears after the refresh button.
        seedUnsentReceipts(3);
        pg.btnRefresh->click();
        QCOMPARE(pg.lblInfo->text(),
                 QStringLiteral("Кол-во неотправленных документов в ОФД: 3\r\nПроверьте настройки соединения с Интернет"));
        QVERIFY(!Driver().Connected.value());
        // A failing query leaves the text.
        Control::injectResult(Op::FNGetInfoExchangeStatus, 1);
        pg.btnRefresh->click();
        QVERIFY(pg.lblInfo->text().startsWith(QStringLiteral("Кол-во неотправленных")));
        QCOMPARE(boxes->shown.size(), 1);
        // Unsent documents and a failed query do not hold the operator here; Next leads on to the
        // final page.
        pg.Next();
        QCOMPARE(Controller().NextPageClass, PageClass<TfmFinalMessage>());
    }
};

QTEST_MAIN(tst_NetPages)
#include "tst_NetPages.moc"
