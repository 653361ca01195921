// The receipt database pages against the driver's database of documents closed on the emulated
// register: finding a receipt closed on "Операции ФН", the control tape's prints and feeds,
// the shift totals, the stop, and when "Нет найденных документов" is (not) shown.

#include "support/CrashVfs.h"
#include "support/FnFixture.h"
#include "support/PageFixture.h"
#include "support/ReceiptDbFixture.h"

#include "kestrel/ReceiptDb.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuFNOperation.h"
#include "pages/service/core/ReceiptDbText.h"
#include "pages/service/fmuDB.h"
#include "pages/service/fmuDBSession.h"
#include "shell/core/LongLoop.h"
#include "shell/core/UserError.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
using kestrel::emu::PaperLine;
namespace fiscal = kestrel::emu::fiscal;
namespace rc = kestrel::rc;

namespace {

Currency rub(double v) { return Currency::fromDouble(v); }

// A registered register with shift 1 opened: the shift holds its opening report (document 2),
// then the receipts the test closes.
void shiftOfReceipts(const QList<QPair<int, double>> &receipts)
{
    TDriver &drv = Driver();
    registerAndOpenShift(drv);
    for (const auto &[checkType, price] : receipts)
        QCOMPARE(closeReceipt(drv, checkType, rub(price)), 0);
}

// The text lines of the paper roll, split into the runs between feeds and cuts.
QList<QStringList> paperRuns()
{
    QList<QStringList> runs{{}};
    for (const PaperLine &l : Control::paper()) {
        if (l.kind == PaperLine::Text)
            runs.last() << l.text;
        else if (!runs.last().isEmpty())
            runs << QStringList();
    }
    if (runs.last().isEmpty())
        runs.removeLast();
    return runs;
}

// The child process of crashBetweenTheTwoCommits: registers the register in Folder, opens a
// shift, then closes a receipt and dies at the first write of the receipt database, after the
// FN committed the receipt.
int crashBetweenCommits(const QString &folder)
{
    crashvfs::install("/ReceiptDB/");
    Control::setDataFolder(folder);
    TKestrel drv;
    if (registerFn(drv) != 0 || drv.OpenSession() != 0)
        return 2;
    crashvfs::arm(1);
    closeReceipt(drv, 0, rub(77));
    return 3; // not reached: the receipt database was written
}

QString storedText(int number)
{
    TDriver &drv = Driver();
    drv.SerialNumber = QString();
    drv.DBFilePath = QString();
    drv.DocumentNumber = number;
    if (drv.DBFindDocument() != 0)
        return QString();
    return drv.StringForPrinting;
}

} // namespace

class tst_fmuDB : public PageTest
{
    Q_OBJECT

    void started() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The registers restart from the factory, so does their database.
        QDir(kestrel::receiptdb::defaultFolder()).removeRecursively();
        Control::clearCalls();
    }
    void finishing() override
    {
        FreeExPayments(); // made by the receipt page
        QLocale::setDefault(QLocale::c());
    }

private Q_SLOTS:
    void placedInThePageTree()
    {
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(9));
        auto *db = fm.Pages()->PageByClass<TfmDB>();
        auto *session = fm.Pages()->PageByClass<TfmDBSession>();
        QVERIFY(group && db && session);
        QVERIFY(group->isAncestorOf(db));
        QVERIFY(group->isAncestorOf(session));
        QCOMPARE(db->windowTitle(), QStringLiteral("БД чеков"));
        QCOMPARE(session->windowTitle(), QStringLiteral("Контрольная лента"));
        QCOMPARE(db->edtDocumentNumber->text(), QStringLiteral("0"));
        QCOMPARE(session->edtSessionNumber->text(), QStringLiteral("1"));
        QVERIFY(db->edtSerialNumber->text().isEmpty() && db->edtDBFilePath->text().isEmpty());
        QVERIFY(db->Memo->isReadOnly() && session->Memo->isReadOnly());
        QCOMPARE(session->Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // The outputs of a receipt closed on "Операции ФН": locale date and time, the sum without
    // trailing zeros, the text as printed; an unknown number leaves them empty.
    void findReceiptClosedOnTheReceiptPage()
    {
        registerAndOpenShift(Driver());
        {
            TfmFNOperation op;
            op.edtPrice->setText(QStringLiteral("12,5"));
            clickButton(op, "btnOpenCheck");
            clickButton(op, "btnFNOperation");
            op.edtSumm1->setText(QStringLiteral("100"));
            clickButton(op, "btnFNCloseCheckEx");
            QCOMPARE(int(Driver().ResultCode), 0);
        }
        const int number = Driver().DocumentNumber;
        const fiscal::Document doc = storedDocument(quint32(number));
        QCOMPARE(doc.number, quint32(number));

        TfmDB page;
        page.edtDocumentNumber->setText(QString::number(number));
        clickButton(page, "btnDBFindDocument");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(page.edtFiscalSign->text(), QString::number(doc.fiscalSign));
        QCOMPARE(page.edtDateTime->text(), doc.when.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        QCOMPARE(page.edtSessionNumber->text(), QStringLiteral("1"));
        QCOMPARE(page.edtSumm->text(), QStringLiteral("12,5"));
        const QStringList text = memoLines(page.Memo);
        QVERIFY2(text.contains(QStringLiteral("ИТОГ = 12.50")), qPrintable(text.join(QLatin1Char('|'))));
        QVERIFY(text.contains(QStringLiteral("ФД: %1 ФП: %2").arg(number).arg(doc.fiscalSign)));

        page.edtDocumentNumber->setText(QString::number(number + 1));
        clickButton(page, "btnDBFindDocument");
        QCOMPARE(int(Driver().ResultCode), rc::DbNotFound);
        for (QLineEdit *e : {page.edtFiscalSign, page.edtDateTime, page.edtSessionNumber, page.edtSumm})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QVERIFY(page.Memo->toPlainText().isEmpty());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // A crash between the FN's commit and the receipt database's: the FN holds the receipt, the
    // database does not. The pages list it all the same: the database catches up from the FN.
    void crashBetweenTheTwoCommits()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-between-commits"), Control::dataFolder()});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const fiscal::FnState fn = fiscal::state();
        QCOMPARE(fn.lastDocNumber, 3u);
        QString path;
        QCOMPARE(kestrel::receiptdb::filePath(QString(), fn.serial, path), 0);
        QVERIFY(kestrel::receiptdb::find(path, 2));
        QVERIFY(!kestrel::receiptdb::find(path, 3));

        TfmDB page;
        page.edtDocumentNumber->setText(QStringLiteral("3"));
        clickButton(page, "btnDBFindDocument");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(page.edtSumm->text(), QStringLiteral("77"));
        QVERIFY2(memoLines(page.Memo).contains(QStringLiteral("ИТОГ = 77.00")), qPrintable(page.Memo->toPlainText()));

        TfmDBSession session;
        clickButton(session, "btn1");
        QVERIFY2(memoLines(session.Memo).contains(QStringLiteral("СМЕНА 1/ФД 3")), qPrintable(session.Memo->toPlainText()));
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void findAndPrint()
    {
        shiftOfReceipts({{0, 4}});
        const QString text = storedText(3);
        QVERIFY(!text.isEmpty());
        Control::clearPaper();
        TfmDB page;
        page.edtSumm->setText(QStringLiteral("old"));
        page.edtDocumentNumber->setText(QStringLiteral("3"));
        clickButton(page, "btnDBFindDocumentDBPrintDocument");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(Control::printedLines(), text.split(QLatin1Char('\n')));
        QVERIFY(!page.edtFiscalSign->text().isEmpty());
        QVERIFY(!page.edtDateTime->text().isEmpty());
        QVERIFY(page.edtSumm->text().isEmpty());
        QVERIFY(page.Memo->toPlainText().isEmpty());
    }

    // A number that is no integer stops the button before any driver call.
    void numberThatIsNoInteger_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("find") << "btnDBFindDocument";
        QTest::newRow("print") << "btnDBFindDocumentDBPrintDocument";
        QTest::newRow("control tape") << "btnDBPrintKL";
        QTest::newRow("totals") << "btn1";
    }
    void numberThatIsNoInteger()
    {
        QFETCH(QString, button);
        TfmDB db;
        TfmDBSession session;
        db.edtDocumentNumber->setText(QStringLiteral("1x"));
        session.edtSessionNumber->setText(QStringLiteral("one"));
        Driver().ResultCode = 77;
        const bool onFind = button.startsWith(QLatin1String("btnDBFind"));
        clickButton(onFind ? static_cast<QWidget &>(db) : static_cast<QWidget &>(session), qPrintable(button));
        QCOMPARE(m_env->boxes->shown.size(), 1);
        const QString text = m_env->boxes->shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Поле \"")) && text.endsWith(QStringLiteral("\" не является целым числом")),
                 qPrintable(text));
        QCOMPARE(int(Driver().ResultCode), 77);
        QVERIFY(Control::calls().isEmpty());
    }

    // A shift without documents: the first next call answers -41, the result is cleared and the
    // message is shown; the tape is not finished.
    void emptyShift_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("control tape") << "btnDBPrintKL";
        QTest::newRow("totals") << "btn1";
    }
    void emptyShift()
    {
        QFETCH(QString, button);
        shiftOfReceipts({});
        TfmDBSession page;
        page.edtSessionNumber->setText(QStringLiteral("7"));
        clickButton(page, qPrintable(button));
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().text, QStringLiteral("Нет найденных документов"));
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(QString(Driver().ResultCodeDescription), rc::text(0));
        QVERIFY(Control::calls(Op::FinishDocument).isEmpty());
        QVERIFY(page.Memo->toPlainText().isEmpty());
    }

    // The opening report and three receipts: four prints, each followed by a feed of two lines,
    // then one finish.
    void controlTapeOfThreeReceipts()
    {
        shiftOfReceipts({{0, 1}, {1, 2}, {2, 3}});
        const QStringList texts = {storedText(2), storedText(3), storedText(4), storedText(5)};
        Control::clearPaper();
        Control::clearCalls();
        TfmDBSession page;
        clickButton(page, "btnDBPrintKL");
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(Control::calls(Op::DBPrintNextDocument).size(), 4);
        QCOMPARE(Control::calls(Op::FeedDocument).size(), 4);
        QCOMPARE(Control::calls(Op::FinishDocument).size(), 1);
        QStringList order;
        for (const auto &call : Control::calls())
            order << call.op;
        QCOMPARE(order, QStringList({"DBPrintNextDocument", "FeedDocument", "DBPrintNextDocument", "FeedDocument",
                                     "DBPrintNextDocument", "FeedDocument", "DBPrintNextDocument", "FeedDocument",
                                     "FinishDocument"}));
        const QList<PaperLine> paper = Control::paper();
        int feedsOfTwo = 0;
        for (const PaperLine &l : paper)
            feedsOfTwo += l.kind == PaperLine::Feed && l.text == QStringLiteral("2");
        QCOMPARE(feedsOfTwo, 4);
        QCOMPARE(paper.last().kind, PaperLine::Cut);
        const QList<QStringList> runs = paperRuns();
        QCOMPARE(runs.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(runs[i], texts[i].split(QLatin1Char('\n')));
        QCOMPARE(int(Driver().ResultCode), 0);
    }

    // Totals: four lines a receipt (type 3 named "ВОЗВРАТ ПРИХОДА", "ИТОГ =" with two decimals
    // and the locale's separator); shift reports count without lines.
    void shiftTotals()
    {
        EmulatorFixture::setClock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
        registerAndOpenShift(Driver());
        QCOMPARE(closeReceipt(Driver(), 2, rub(1234.5)), 0);
        const int number = Driver().DocumentNumber;
        QCOMPARE(Driver().PrintReportWithCleaning(), 0);
        TDriver &drv = Driver();
        drv.SerialNumber = QString();
        drv.DocumentNumber = number;
        QCOMPARE(drv.DBFindDocument(), 0);
        const QString when = receiptdbtext::DocDateTime(drv.Date, drv.Time);

        TfmDBSession page;
        page.Memo->setPlainText(QStringLiteral("old"));
        clickButton(page, "btn1");
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(memoLines(page.Memo), QStringList({QStringLiteral("СМЕНА 1/ФД %1").arg(number),
                                                     when + QStringLiteral("  КАССОВЫЙ ЧЕК/ВОЗВРАТ ПРИХОДА"),
                                                     QStringLiteral("ИТОГ =1234,50"), QString()}));
        QVERIFY2(when.contains(QStringLiteral("05.03.2024")), qPrintable(when));
        QCOMPARE(int(Driver().ResultCode), 0);
    }

    // The totals of a long shift open at its first document, not at the last line the walk
    // appended.
    void shiftTotalsOpenAtTheirStart()
    {
        shiftOfReceipts(QList<QPair<int, double>>(12, {0, 1.0}));
        TfmDBSession page;
        page.resize(500, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        clickButton(page, "btn1");
        QCOMPARE(memoLines(page.Memo).size(), 12 * 4);
        QApplication::processEvents();
        QVERIFY(page.Memo->verticalScrollBar()->maximum() > 0);
        QCOMPARE(page.Memo->verticalScrollBar()->value(), 0);
        QCOMPARE(page.Memo->textCursor().position(), 0);
    }

    // Stopped after the first receipt (the second document): the lines so far stay, no message;
    // a stopped tape is still finished.
    void stopMidWalk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("fromMainWindow");
        QTest::newRow("control tape") << "btnDBPrintKL" << false;
        QTest::newRow("totals") << "btn1" << false;
        // What the main window does when it is closed during a walk.
        QTest::newRow("control tape, window closing") << "btnDBPrintKL" << true;
        QTest::newRow("totals, window closing") << "btn1" << true;
    }
    void stopMidWalk()
    {
        QFETCH(QString, button);
        QFETCH(bool, fromMainWindow);
        shiftOfReceipts({{0, 1}, {0, 2}, {0, 3}});
        Control::clearCalls();
        TfmDBSession page;
        QVERIFY(!page.btnStopPrintKL->isEnabled()); // on only while a walk runs
        bool stopOn = false;
        bool running = false;
        connect(&page, &TfmDBSession::documentDone, &page, [&](int count) {
            stopOn = page.btnStopPrintKL->isEnabled() && !page.btn1->isEnabled();
            running = TLongLoop::Running();
            if (count != 2)
                return;
            if (fromMainWindow)
                TLongLoop::StopAll();
            else
                page.btnStopPrintKL->click();
        });
        clickButton(page, qPrintable(button));
        QVERIFY(stopOn);
        QVERIFY(running);
        QVERIFY(!TLongLoop::Running());
        QVERIFY(m_env->boxes->shown.isEmpty());
        if (button == QLatin1String("btn1")) {
            QCOMPARE(memoLines(page.Memo).size(), 4);
            QCOMPARE(memoLines(page.Memo).first(), QStringLiteral("СМЕНА 1/ФД 3"));
            QCOMPARE(Control::calls(Op::FinishDocument).size(), 0);
        } else {
            QCOMPARE(Control::calls(Op::DBPrintNextDocument).size(), 2);
            QCOMPARE(Control::calls(Op::FinishDocument).size(), 1);
        }
        QVERIFY(page.btn1->isEnabled() && !page.btnStopPrintKL->isEnabled());
    }

    // A next-document call that fails otherwise than -41 is left to the status panel: the shift
    // is not reported as empty and nothing is cleared.
    void failedReadIsNotAnEmptyShift_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("op");
        QTest::newRow("control tape") << "btnDBPrintKL" << int(Op::DBPrintNextDocument);
        QTest::newRow("totals") << "btn1" << int(Op::DBGetNextDocument);
    }
    void failedReadIsNotAnEmptyShift()
    {
        QFETCH(QString, button);
        QFETCH(int, op);
        shiftOfReceipts({{0, 1}});
        Control::injectResult(Op(op), rc::StorageFailure);
        TfmDBSession page;
        clickButton(page, qPrintable(button));
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(int(Driver().ResultCode), rc::StorageFailure);
        QVERIFY(Control::calls(Op::FinishDocument).isEmpty());
    }

    // A failing query ends the walk at once; the status panel shows it.
    void refusedSerialEndsTheWalk()
    {
        TfmDBSession page;
        page.edtSerialNumber->setText(QStringLiteral("../x"));
        clickButton(page, "btn1");
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(int(Driver().ResultCode), rc::DbBadSerial);
    }

    void docTypeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << QStringLiteral("ПРИХОД");
        QTest::newRow("2") << 2 << QStringLiteral("РАСХОД");
        QTest::newRow("3") << 3 << QStringLiteral("ВОЗВРАТ ПРИХОДА");
        QTest::newRow("4") << 4 << QStringLiteral("ВОЗВРАТ РАСХОДА");
        QTest::newRow("5") << 5 << QString();
    }
    void docTypeNames()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(DBDocTypeToStr(type), text);
    }

    void plainMoney_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << qint64(30000) << QStringLiteral("3");
        QTest::newRow("one decimal") << qint64(125000) << QStringLiteral("12,5");
        QTest::newRow("four decimals") << qint64(10001) << QStringLiteral("1,0001");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
        QTest::newRow("negative") << qint64(-5500) << QStringLiteral("-0,55");
        // Beyond a double's exact digits.
        QTest::newRow("large") << qint64(9007199254740993) << QStringLiteral("900719925474,0993");
    }
    void plainMoney()
    {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QCOMPARE(receiptdbtext::PlainMoney(Currency::fromUnits(units)), text);
    }
};

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--crash-between-commits") == 0) {
        QCoreApplication app(argc, argv);
        return crashBetweenCommits(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_fmuDB test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fmuDB.moc"
