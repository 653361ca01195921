// The OFD exchange page against the emulated register: the exchange-status block, the extended
// report from the device tables, the ticket and count lines, printing and saving the memo.

#include "support/FnShift.h"
#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuOfdExchange.h"
#include "kestrel/emulator/EmuOfdTicket.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/fmuFNOFD.h"
#include "shell/core/untDriver.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace ofd = kestrel::emu::ofd;

namespace {

const QString Separator = QLatin1Char(' ') + QString(40, QLatin1Char('-'));
constexpr int StatusBlockLines = 14;

} // namespace

class tst_fmuFNOFD : public PageTest
{
    Q_OBJECT

    void started() override
    {
        openFnShift();
        ofd::setReachable(false);
        Control::clearCalls();
    }

private Q_SLOTS:
    void statusZero()
    {
        TfmFNOFD page;
        clickButton(page, "btnFNGetInfoExchangeStatus");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), StatusBlockLines);
        QCOMPARE(lines[1], QStringLiteral(" Статус инф. обмена      : 0h"));
        for (int i = 3; i < 9; ++i)
            QVERIFY2(lines[i].endsWith(QStringLiteral("[нет]")), qPrintable(lines[i]));
        QCOMPARE(lines[11], QStringLiteral(" Количество сообщений для ОФД: 0"));
    }

    void statusFromQueueAndLink()
    {
        seedUnsentReceipts(2);
        ofd::setLinkBits(0x08);
        TfmFNOFD page;
        clickButton(page, "btnFNGetInfoExchangeStatus");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines[1], QStringLiteral(" Статус инф. обмена      : ah"));
        QVERIFY(lines[4].endsWith(QStringLiteral("[да]")) && lines[6].endsWith(QStringLiteral("[да]")));
        QCOMPARE(lines[11], QStringLiteral(" Количество сообщений для ОФД: 2"));
    }

    void failedCallClearsTheMemo()
    {
        TfmFNOFD page;
        page.Memo->setPlainText(QStringLiteral("old"));
        Control::injectResult(Op::FNGetInfoExchangeStatus, 2);
        clickButton(page, "btnGetInfoExchangeStatusEx");
        QVERIFY(page.Memo->toPlainText().isEmpty());
        QVERIFY(page.Memo->updatesEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void extendedReport_data()
    {
        QTest::addColumn<int>("answer"); // 0: no error
        QTest::addColumn<int>("staleCode");
        QTest::addColumn<QString>("answerLine");
        QTest::newRow("no error, old code kept") << 0 << 4 << " Код ответа ОФД: 0, Нет ошибок";
        QTest::newRow("code 9") << 9 << 0 << " Код ответа ОФД: 9, Неизвестный код ошибки";
        QTest::newRow("code 3") << 3 << 0 << " Код ответа ОФД: 3, Неверный номер ФД";
    }
    void extendedReport()
    {
        QFETCH(int, answer);
        QFETCH(int, staleCode);
        QFETCH(QString, answerLine);
        ofd::setAnswerCode(answer);
        if (staleCode)
            Control::setTableValue(20, 1, 7, staleCode);
        ofd::setLogLines({QStringLiteral("first"), QString(), QStringLiteral("third")});
        Control::setTableValue(18, 1, 12, QStringLiteral("7704211201"));
        Control::setTableValue(16, 1, 1, 1);
        Control::setTableValue(16, 1, 19, 1);
        Control::setTableValue(16, 1, 20, 10);
        Control::setTableValue(16, 1, 23, 4);
        TfmFNOFD page;
        page.ServiceState = [] { return QStringLiteral("Служба запущена"); };
        clickButton(page, "btnGetInfoExchangeStatusEx");
        QVERIFY(page.Memo->updatesEnabled());
        const QStringList lines = memoLines(page.Memo).mid(StatusBlockLines);
        const QStringList expected = {
            Separator,
            QStringLiteral(" Лог обмена с ОФД"),
            Separator,
            answerLine,
            QStringLiteral(" first"),
            QStringLiteral(" third"),
            Separator,
            QStringLiteral(" Параметры обмена с ОФД"),
            Separator,
            QStringLiteral(" ИНН ОФД    : 7704211201"),
            QStringLiteral(" Сервер ОФД : ofd.example.ru"),
            QStringLiteral(" Порт ОФД   : 21101"),
            QString(),
            QStringLiteral(" IP KKT     : Статический"),
            QStringLiteral(" IP ККТ     : 192.168.137.111"),
            QString(),
            QStringLiteral(" Socks5 клиент: Включен"),
            QStringLiteral(" IP Socks5  : 10.0.0.4"),
            QStringLiteral(" Порт Socks5: 1080"),
            QString(),
            QStringLiteral(" Ravelin    : Служба запущена"),
        };
        QCOMPARE(lines, expected);
    }

    void kelvoryGetsOnlyTheStatusBlock()
    {
        Control::setProfile(QStringLiteral("kelvory"));
        openFnShift();
        ofd::setReachable(false);
        TfmFNOFD page;
        clickButton(page, "btnGetInfoExchangeStatusEx");
        QCOMPARE(memoLines(page.Memo).size(), StatusBlockLines);
        QVERIFY(Control::calls(Op::ReadTable).isEmpty());
    }

    void failedTableReadKeepsTheLinesSoFar()
    {
        TfmFNOFD page;
        Control::injectResult(Op::ReadTable, 93);
        clickButton(page, "btnGetInfoExchangeStatusEx");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), StatusBlockLines + 3);
        QCOMPARE(lines.last(), Separator);
        QVERIFY(page.Memo->updatesEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void ticketLines()
    {
        seedUnsentReceipts(1);
        const int number = int(kestrel::emu::fiscal::state().firstUnconfirmed);
        ofd::drain();
        TfmFNOFD page;
        page.edtDocumentNumber->setText(QString::number(number));
        clickButton(page, "btnFNGetOFDTicketByDocNumber");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], Separator);
        QCOMPARE(lines[1], QStringLiteral("Квитанция"));
        const QByteArray sign = Driver().FiscalSignOFD.value();
        QCOMPARE(sign.size(), 18);
        QCOMPARE(lines[3], QStringLiteral(" Дата и время            : ")
                               + fnreport::DateTimeText(Driver().Date.value() + Driver().Time.value()));
        QCOMPARE(lines[4], QStringLiteral(" Фискальный признак ОФД  : ") + QString::fromLatin1(sign.toHex(' ').toUpper()));
        QCOMPARE(lines[5], QStringLiteral(" Номер ФД                : %1").arg(number));

        // No ticket: the memo is cleared, nothing is shown.
        page.edtDocumentNumber->setText(QString::number(number + 1));
        clickButton(page, "btnFNGetOFDTicketByDocNumber");
        QVERIFY(page.Memo->toPlainText().isEmpty());
    }

    void unconfirmedCount()
    {
        seedUnsentReceipts(3);
        TfmFNOFD page;
        clickButton(page, "btnFNGetUnconfirmedDocCount");
        QCOMPARE(memoLines(page.Memo), QStringList{QStringLiteral(" Кол-во неподтвержденных документов: 3")});
    }

    void operatorConfirmIgnoresTheResult()
    {
        TfmFNOFD page;
        page.Memo->setPlainText(QStringLiteral("kept"));
        page.edtDocumentNumber->setText(QStringLiteral("999"));
        clickButton(page, "btnFNPrintOperatorConfirm");
        QCOMPARE(Control::calls(Op::FNPrintOperatorConfirm).value(0).code, 8);
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("kept"));
        QVERIFY(m_env->boxes->shown.isEmpty());
        page.edtDocumentNumber->setText(QStringLiteral("x1"));
        clickButton(page, "btnFNPrintOperatorConfirm");
        QCOMPARE(m_env->boxes->shown.size(), 1);
    }

    void printAndSaveTheMemo()
    {
        TfmFNOFD page;
        clickButton(page, "btnFNGetInfoExchangeStatus");
        const QStringList lines = memoLines(page.Memo);
        Control::clearPaper();
        clickButton(page, "btnPrint");
        QCOMPARE(memoLines(page.Memo), lines); // not cleared
        const auto paper = Control::paper();
        bool found = false;
        for (const auto &l : paper)
            found = found || (l.font == 5 && l.text.contains(QStringLiteral("Статус инф. обмена")));
        QVERIFY(found);
        QVERIFY(!Control::calls(Op::FinishDocument).isEmpty());

        const QString file = m_env->path() + QStringLiteral("/ofd.txt");
        page.SaveDialog = [file](QWidget *) { return file; };
        clickButton(page, "btnSave");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
};

QTEST_MAIN(tst_fmuFNOFD)
#include "tst_fmuFNOFD.moc"
