// The FN document page against the emulated register: the list read on the worker, the
// range dialog, one document's text, print-out and TLV, and the faults the page guards against.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "pages/fiscal/fmuFNData.h"
#include "pages/fiscal/fmuSelectFNDocumentRange.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untPages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// Puts a document straight into the emulated archive, without a registration or an open shift. The
// sum is held in ten-thousandths, so 12345 kopecks become 1234500 units, which is 123.45. Numbers
// follow the order of seeding from 1, and the tests rely on that.
void seed(int type, int session = 1, int operation = 0, qint64 kopecks = 0)
{
    fiscal::Document d;
    d.type = type;
    d.sessionNumber = session;
    d.operationType = operation;
    d.sum = Currency::fromUnits(kopecks * 100);
    fiscal::seedDocument(d);
}

QStringList column(const QTreeWidget *list, int col)
{
    QStringList r;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        r << list->topLevelItem(i)->text(col);
    return r;
}

} // namespace

// The list button asks for a range, starts a worker and returns. The worker reads one document
// after another and announces each with ReadEvent, while the rows and labels change on the page's
// own thread. Tests therefore have to keep events running until InReadingState() turns false
// before they look at the page.
class tst_fmuFNData : public PageTest
{
    Q_OBJECT

    // Runs the list with the range the dialog answers; waits for the worker's end.
    void readList(TfmFNData &page, int first, int last, bool ok = true)
    {
        // Captured by copy because the page keeps the function after this helper has returned;
        // references to the parameters would dangle at a later press of the button.
        page.SelectRange = [=](QWidget *, int &f, int &l) {
            f = first;
            l = last;
            return ok;
        };
        clickButton(page, "btnUpdateDocuments");
        // Polls while processing events, which is what lets the worker's queued results reach the
        // page. For a cancelled or refused range the state is already false and the wait ends at
        // once.
        QTRY_VERIFY(!page.InReadingState());
    }

    // Used after successful, refused, failed and stopped runs alike, to see that no path leaves a
    // button disabled. The names must exist on the page, as the found pointer is used without a
    // check.
    bool buttonsEnabled(TfmFNData &page)
    {
        for (const char *name : {"btnUpdateDocuments", "btnReadTLVDoc", "btnPrintText", "btnFNSendTLV"})
            if (!page.findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled())
                return false;
        return true;
    }

    void started() override { Control::clearCalls(); }

private Q_SLOTS:
    void typeTexts()
    {
        seed(2, 3);                // 1
        // Operation 2 makes this a refund and 12345 kopecks appear as "123.45"; the other rows
        // show "-" because they carry no sum. Type 99 is one the page has no text for.
        seed(3, 3, 2, 12345);      // 2: refund receipt, 123.45
        seed(5, 3);                // 3
        seed(99);                  // 4
        TfmFNData page;
        readList(page, 1, 4);
        QCOMPARE(column(page.lvDocuments, 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(page.lvDocuments, 2),
                 (QStringList{"откр. смены №3", "чек возвр. прихода", "закр. смены №3", "неизв."}));
        QCOMPARE(column(page.lvDocuments, 3), (QStringList{"-", "123.45", "-", "-"}));
        QVERIFY(!page.lvDocuments->topLevelItem(0)->text(4).isEmpty());
        QCOMPARE(page.lblDocs->text(), QStringLiteral("Документы ФН:"));
        // The first row is selected and its text shown.
        QCOMPARE(page.edtDocumentNumber->text(), QStringLiteral("1"));
        // The text is waited for separately, since the end of the list reading does not promise
        // that it is already there.
        QTRY_VERIFY(page.Memo->toPlainText().startsWith(QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ")));
        QVERIFY(buttonsEnabled(page));
    }

    // In the last row documents 2, 3 and 4 are read and 5 fails, which makes four reads and three
    // rows; 6 is not tried. A first number above the last is refused without a read even though
    // the dialog was accepted.
    void ranges_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("rows");
        QTest::newRow("one document") << 2 << 2 << true << 1 << 1;
        QTest::newRow("first above last") << 3 << 2 << true << 0 << 0;
        QTest::newRow("cancel") << 1 << 3 << false << 0 << 0;
        QTest::newRow("failure at the fourth") << 2 << 6 << true << 4 << 3; // documents end at 4
    }
    void ranges()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, ok);
        QFETCH(int, reads);
        QFETCH(int, rows);
        for (int i = 0; i < 4; ++i)
            seed(2, i + 1);
        TfmFNData page;
        readList(page, first, last, ok);
        QCOMPARE(Control::calls(Op::FNFindDocument).size(), reads);
        QCOMPARE(page.lvDocuments->topLevelItemCount(), rows);
        // A single row is selected automatically, so its number must have reached the edit.
        if (rows == 1)
            QCOMPARE(page.edtDocumentNumber->text(), QString::number(first));
        QVERIFY(buttonsEnabled(page));
    }

    void failureAtFirst()
    {
        seed(2, 1);
        // The document exists, so the empty list comes from the injected result 3 and not from a
        // missing number.
        Control::injectResult(Op::FNFindDocument, 3);
        TfmFNData page;
        readList(page, 1, 1);
        QCOMPARE(page.lvDocuments->topLevelItemCount(), 0);
        QVERIFY(buttonsEnabled(page));
    }

    // The status read before the range is a request: a failing one reaches the status panel,
    // and no range is asked nor list read.
    void failedStatusReadReachesTheStatusPanel()
    {
        seed(2, 1);
        Control::injectResult(Op::FNGetStatus, 3);
        TfmFNData page;
        QList<int> panel;
        // The notifier outlives this test and the lambda refers to the local list, so the guard
        // below has to detach it. The guard also runs when a failing QCOMPARE leaves the function
        // early.
        PageNotifier()->OnChange = [&panel](TPageNotifier *, TChangeType c) {
            if (c == ctStop)
                panel << Driver().ResultCode;
        };
        const auto restore = qScopeGuard([] { PageNotifier()->OnChange = nullptr; });
        bool asked = false;
        // The assignment is also the return value: it records the question and accepts the range
        // in one go.
        page.SelectRange = [&asked](QWidget *, int &, int &) { return asked = true; };
        clickButton(page, "btnUpdateDocuments");
        QCOMPARE(panel, QList<int>{3});
        QVERIFY(!asked);
        QVERIFY(!page.InReadingState());
        QVERIFY(Control::calls(Op::FNFindDocument).isEmpty());
        QVERIFY(buttonsEnabled(page));
    }

    // Stop during a run: the worker ends after the document it is at; the rows read so far stay.
    void stopMidRun()
    {
        for (int i = 0; i < 20; ++i)
            seed(2, i + 1);
        TfmFNData page;
        // On the worker, as it posts the third document: the stop as the button sets it.
        connect(&page, &TfmFNData::ReadEvent, &page, [&](const QString &n) {
            // The direct connection runs this on the worker in the middle of its signal, so the
            // stop is set before document 4 can be started. A queued call would arrive later,
            // after an unknown number of further rows. The same button method starts a run and
            // stops one in progress.
            if (n == QStringLiteral("3"))
                page.btnUpdateDocumentsClick();
        }, Qt::DirectConnection);
        QStringList progress;
        connect(&page, &TfmFNData::ReadEvent, &page, [&] {
            // The labels are read through a queued connection, on the page's thread where widgets
            // may be touched. Three entries are expected: the third document is still shown before
            // the run ends.
            progress << page.btnUpdateDocuments->text() + QLatin1Char(' ') + page.lblDocs->text();
        }, Qt::QueuedConnection);
        readList(page, 1, 20);
        QCOMPARE(page.lvDocuments->topLevelItemCount(), 3);
        QCOMPARE(progress, (QStringList{"Прервать Чтение 1/20", "Прервать Чтение 2/20", "Прервать Чтение 3/20"}));
        QCOMPARE(page.btnUpdateDocuments->text(), QStringLiteral("Обновить список"));
        QVERIFY(buttonsEnabled(page));
    }

    // Another page's calls during the run never put their values into a row: each document is
    // read under the driver's lock.
    void otherCallsDuringRun()
    {
        for (int i = 0; i < 120; ++i)
            seed(2, i + 1);
        seed(3, 1, 1, 100); // 121: the other page's receipt
        TfmFNData page;
        QTimer other;
        int calls = 0;
        connect(&other, &QTimer::timeout, &page, [&] {
            TDriver &drv = Driver();
            // The number and the search belong together: both go through fields of the shared
            // driver, so the lock is held from setting the one until the other is done. It is
            // released at the end of the lambda.
            const auto lock = drv.Lock();
            drv.DocumentNumber = 121;
            QCOMPARE(drv.FNFindDocument(), 0);
            ++calls;
        });
        // A zero interval fires on each pass of the event loop, so these calls fall between the
        // worker's reads for as long as readList waits.
        other.start(0);
        readList(page, 1, 120);
        other.stop();
        QCOMPARE(page.lvDocuments->topLevelItemCount(), 120);
        const QStringList types = column(page.lvDocuments, 2);
        // Document 121 is a receipt, so a value leaking from the other calls would show as a
        // different type or shift number in one of the 120 rows.
        for (int i = 0; i < 120; ++i)
            QCOMPARE(types[i], QStringLiteral("откр. смены №%1").arg(i + 1));
        // Without at least one competing call the comparison above would prove nothing.
        QVERIFY(calls > 0);
    }

    // A failed text request shows nothing, never the text another call left behind.
    void textOnlyOnSuccess()
    {
        seed(2, 1);
        TfmFNData page;
        // Plants a text in the property the page reads its result from. Document 7 does not exist,
        // so the request fails and the memo must stay empty.
        Driver().StringForPrinting = QStringLiteral("чужой текст");
        page.edtDocumentNumber->setText(QStringLiteral("7"));
        clickButton(page, "btnReadTLVDoc");
        QCOMPARE(page.Memo->toPlainText(), QString());
        page.edtDocumentNumber->setText(QStringLiteral("1"));
        // With the box off the line reads "СМЕНА: 1"; printAndLast expects the form with the tag
        // number, "СМЕНА (1038): 1". The leading line break ties the match to the start of a line.
        page.chbShowTag->setChecked(false);
        clickButton(page, "btnReadTLVDoc");
        QVERIFY(page.Memo->toPlainText().contains(QStringLiteral("\nСМЕНА: 1")));
    }

    void printAndLast()
    {
        seed(2, 1);
        seed(5, 1);
        TfmFNData page;
        page.edtDocumentNumber->setText(QStringLiteral("1"));
        Control::clearPaper();
        clickButton(page, "btnPrintText");
        QCOMPARE(Control::printedLines().first(), QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"));
        QVERIFY(page.Memo->toPlainText().contains(QStringLiteral("СМЕНА (1038): 1")));
        // The two buttons for the last document differ: this one moves the edit to 2, while the
        // printing one further down prints document 2 and leaves the edit at 1.
        clickButton(page, "btnReadLastDocument");
        QCOMPARE(page.edtDocumentNumber->text(), QStringLiteral("2"));
        QVERIFY(page.Memo->toPlainText().startsWith(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ")));
        page.edtDocumentNumber->setText(QStringLiteral("1"));
        // The paper is cleared again so that its first line belongs to the next print-out.
        Control::clearPaper();
        clickButton(page, "btnReadAndPrintLastDocument");
        QCOMPARE(page.edtDocumentNumber->text(), QStringLiteral("1"));
        QCOMPARE(Control::printedLines().first(), QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"));
    }

    // The request comes first and reports type and length; the read then fetches the bytes. Both
    // buttons write to the same memo, so the length is taken out before the second press.
    void documentTlv()
    {
        seed(2, 1);
        TfmFNData page;
        page.edtDocumentNumber->setText(QStringLiteral("1"));
        clickButton(page, "btnFNRequestFiscalDocumentTLV");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Тип документа: 2"));
        const int length = lines[1].section(QStringLiteral(": "), 1).toInt();
        QVERIFY(lines[1].startsWith(QStringLiteral("Длина док-та: ")));
        clickButton(page, "btnReadFiscalDocumentTLV");
        const QString hex = page.Memo->toPlainText();
        // F4 03 is 0x03F4 = 1012 with the low byte first, and 04 00 is the length 4 in the same
        // order.
        QVERIFY(hex.startsWith(QStringLiteral("F4 03 04 00 "))); // tag 1012 first
        QVERIFY(hex.endsWith(QLatin1Char(' ')));
        // simplified() removes the trailing space, which would otherwise count as one more, empty,
        // item.
        QCOMPARE(hex.simplified().split(QLatin1Char(' ')).size(), length);
    }

    // Result 8 is treated as the end of the data and not as an error. Coming at the first read it
    // clears the old memo and shows no box.
    void tlvAnswering8AtOnce()
    {
        seed(2, 1);
        TfmFNData page;
        page.Memo->setPlainText(QStringLiteral("old"));
        Control::injectResult(Op::FNReadFiscalDocumentTLV, 8);
        clickButton(page, "btnReadFiscalDocumentTLV");
        QCOMPARE(page.Memo->toPlainText(), QString());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // A register that never ends the document: the read stops with an error line.
    void endlessTlvIsBounded()
    {
        TfmFNData page;
        // Each answer repeats the same 100 bytes with result 0, so the page has to end the loop by
        // its own limit. That takes about MaxDocumentBytes / 100 reads, and the check below allows
        // two more.
        Driver().TLVData = QByteArray(100, 'x');
        Control::injectResult(Op::FNReadFiscalDocumentTLV, 0, 100000);
        clickButton(page, "btnReadFiscalDocumentTLV");
        // The injections outnumber the reads made, so the rest is removed before going on.
        Control::clearInjections();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].startsWith(QStringLiteral("Чтение прервано")));
        QVERIFY(Control::calls(Op::FNReadFiscalDocumentTLV).size() <= TfmFNData::MaxDocumentBytes / 100 + 2);
    }

    void sendTlv()
    {
        registerAndOpenShift(Driver());
        TfmFNData page;
        // Tag 0x03FD = 1021 with length 3 and the bytes of "ABC". Sending needs an open shift and
        // an open receipt, which is why both are set up before the button is pressed.
        page.Memo->setPlainText(QStringLiteral("FD 03 03 00 41 42 43"));
        Driver().CheckType = 0;
        QCOMPARE(Driver().OpenCheck(), 0);
        clickButton(page, "btnFNSendTLV");
        QCOMPARE(Control::calls(Op::FNSendTLV).size(), 1);
        QCOMPARE(Control::calls(Op::FNSendTLV).first().code, 0);
    }

    void saveMemo()
    {
        TfmFNData page;
        page.edtDocumentNumber->setText(QStringLiteral("12"));
        page.Memo->setPlainText(QStringLiteral("01 02\nстрока"));
        QString proposed;
        const QString file = m_env->path() + QStringLiteral("/d.hex");
        page.SaveDialog = [&](QWidget *, const QString &def) {
            proposed = def;
            return file;
        };
        clickButton(page, "btnSave");
        QCOMPARE(proposed, QStringLiteral("Doc12.hex"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is written in Windows-1251, one byte for each Cyrillic letter. The line break
        // becomes CR LF, and a closing CR LF is added that the memo does not have.
        QCOMPARE(f.readAll(), QByteArray("01 02\r\n\xF1\xF2\xF0\xEE\xEA\xE0\r\n"));
    }

    // Arrow steps never put the first number above the last; typed numbers are taken as they are.
    void rangeDialog()
    {
        TfmSelectFNDocumentRange dlg(5);
        QVERIFY(dlg.lblFNInfo->text().contains(QStringLiteral("В ФН доступно 5 документов")));
        QCOMPARE(dlg.edtFirstDocumentNumber->value(), 1);
        QCOMPARE(dlg.edtLastDocumentNumber->value(), 5);
        // With the last number at 2, one step takes the first from 1 to 2 and the next is held
        // there, as is a step of the last number down towards 1. setValue(4) stands for typing and
        // passes although 4 is above 2; such a range is refused later, when the list is read.
        dlg.edtLastDocumentNumber->setValue(2);
        dlg.edtFirstDocumentNumber->stepBy(1);
        QCOMPARE(dlg.edtFirstDocumentNumber->value(), 2);
        dlg.edtFirstDocumentNumber->stepBy(1);
        QCOMPARE(dlg.edtFirstDocumentNumber->value(), 2);
        dlg.edtLastDocumentNumber->stepBy(-1);
        QCOMPARE(dlg.edtLastDocumentNumber->value(), 2);
        dlg.edtFirstDocumentNumber->setValue(4);
        QCOMPARE(dlg.edtFirstDocumentNumber->value(), 4);
    }
};

QTEST_MAIN(tst_fmuFNData)
#include "tst_fmuFNData.moc"
