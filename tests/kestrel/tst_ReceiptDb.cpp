// The driver's receipt database: documents closed on the register are appended with their
// printed text and read back by number and by shift; serial numbers that are not 16 digits
// never reach a path; the folder and the serial default to the setting and the register; a
// second process reads what this one wrote.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "support/ReceiptDbFixture.h"

#include "kestrel/ReceiptDb.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

using namespace kestrel;
using emu::Control;

namespace {

Currency rub(double v) { return Currency::fromDouble(v); }

QString fnSerial() { return emu::fiscal::state().serial; }

// Every file and folder under Dir, relative to it.
QStringList filesUnder(const QString &dir)
{
    QStringList r;
    QDir d(dir);
    for (const QFileInfo &i : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        r << i.fileName();
        if (i.isDir())
            for (const QString &inner : filesUnder(i.filePath()))
                r << i.fileName() + QLatin1Char('/') + inner;
    }
    return r;
}

// The second process: finds the document through its own driver object and prints its text.
int readerMain(const QStringList &args)
{
    TKestrel drv;
    drv.DBFilePath = args.value(0);
    drv.SerialNumber = args.value(1);
    drv.DocumentNumber = args.value(2).toInt();
    const int code = drv.DBFindDocument();
    std::cout << code << '\n' << QString(drv.Summ1.value().toString(2)).toStdString() << '\n'
              << QString(drv.StringForPrinting).toStdString() << std::flush;
    return 0;
}

} // namespace

class TestReceiptDb : public DriverTest
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_folder;

    QString folder() const { return m_folder->path() + QStringLiteral("/db"); }

    // Registration (document 1), shift 1 opened (2), then receipts 3, 4, ...
    void openShift() { registerAndOpenShift(*m_drv); }

    void prepareRegister() override
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QDir().mkpath(folder());
        receiptdb::setFolderSetting(folder());
    }
    void finishing() override { receiptdb::setFolderSetting(QString()); }

private Q_SLOTS:

    // Every document the driver closed is in the FN's file, typed as the pages name them, and
    // the shift's walk hands them out in order, then -41 (again at the next call).
    void closedDocumentsAreWalkedByShift()
    {
        const QDateTime at(QDate(2024, 3, 5), QTime(12, 0));
        EmulatorFixture::setClock(at);
        openShift();
        TKestrel &drv = *m_drv;
        const double prices[] = {10, 20.5, 30.25, 40};
        QStringList signs;
        for (int checkType = 0; checkType < 4; ++checkType) {
            QCOMPARE(closeReceipt(drv, checkType, rub(prices[checkType])), 0);
            signs << QString(drv.FiscalSignAsString);
        }
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        QVERIFY(QFile::exists(QDir(folder()).filePath(fnSerial() + QStringLiteral(".db"))));

        drv.SessionNumber = 1;
        drv.DBFilePath = QString();
        drv.SerialNumber = fnSerial();
        QCOMPARE(drv.DBQueryDocumentsInSession(), 0);
        // Shift opening, приход, расход, возврат прихода, возврат расхода, shift closing.
        const QList<int> types = {receiptdb::ShiftOpen, 1, 2, 3, 4, receiptdb::ShiftClose};
        for (int i = 0; i < types.size(); ++i) {
            QCOMPARE(drv.DBGetNextDocument(), 0);
            QCOMPARE(int(drv.DocumentNumber), i + 2);
            QCOMPARE(int(drv.SessionNumber), 1);
            QCOMPARE(int(drv.DBDocType), types[i]);
            if (types[i] >= 1 && types[i] <= 4) {
                // CheckType 1 is расход (type 2), CheckType 2 возврат прихода (type 3).
                const int checkType = types[i] == 2 ? 1 : types[i] == 3 ? 2 : types[i] - 1;
                QCOMPARE(drv.Summ1.value(), rub(prices[checkType]));
                QCOMPARE(QString(drv.FiscalSignAsString), signs[checkType]);
                QVERIFY2(QString(drv.StringForPrinting).contains(QStringLiteral("ИТОГ = ") + rub(prices[checkType]).toString(2)),
                         qPrintable(QString(drv.StringForPrinting)));
                QCOMPARE(TDateTime(drv.Date).date(), at.date());
            }
        }
        QCOMPARE(drv.DBGetNextDocument(), rc::DbNoMoreRecords);
        QCOMPARE(drv.DBGetNextDocument(), rc::DbNoMoreRecords);
        QCOMPARE(int(drv.ResultCode), rc::DbNoMoreRecords);
        QCOMPARE(drv.ClearResult(), 0);
        QCOMPARE(int(drv.ResultCode), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
    }

    void findByNumber()
    {
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(12.5)), 0);
        const int number = drv.DocumentNumber;
        drv.DocumentNumber = number;
        drv.SerialNumber = fnSerial();
        QCOMPARE(drv.DBFindDocument(), 0);
        QCOMPARE(drv.Summ1.value(), rub(12.5));
        QCOMPARE(int(drv.DBDocType), 1);
        QVERIFY(QString(drv.StringForPrinting).contains(QStringLiteral("ИТОГ = 12.50")));
        drv.DocumentNumber = number + 1;
        QCOMPARE(drv.DBFindDocument(), rc::DbNotFound);
        QVERIFY(int(drv.ResultCode) < 0);
    }

    // Typed text never reaches the file system: refused before any path is built.
    void refusedSerials_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("escape with digits") << "../../1234567890";
        QTest::newRow("too short") << "12345";
        QTest::newRow("17 digits") << "12345678901234567";
        QTest::newRow("16 with a letter") << "123456789012345a";
        QTest::newRow("16 with a slash") << "12345678/0123456";
        QTest::newRow("other digits") << QString::fromUtf8("١٢٣٤٥٦٧٨٩٠١٢٣٤٥٦");
    }
    void refusedSerials()
    {
        QFETCH(QString, serial);
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(1)), 0);
        const QStringList before = filesUnder(m_folder->path());
        drv.SerialNumber = serial;
        drv.DBFilePath = folder();
        drv.DocumentNumber = 3;
        QCOMPARE(drv.DBFindDocument(), rc::DbBadSerial);
        QCOMPARE(drv.DBPrintDocument(), rc::DbBadSerial);
        drv.SessionNumber = 1;
        QCOMPARE(drv.DBQueryDocumentsInSession(), rc::DbBadSerial);
        QCOMPARE(drv.DBGetNextDocument(), rc::DbNoQuery);
        QCOMPARE(filesUnder(m_folder->path()), before);
    }

    // An empty serial is the connected register's FN, and SerialNumber stays empty.
    void emptySerialTakesTheRegisters()
    {
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(7)), 0);
        drv.SerialNumber = QString();
        drv.DBFilePath = QString();
        drv.DocumentNumber = 3;
        QCOMPARE(drv.DBFindDocument(), 0);
        QCOMPARE(drv.Summ1.value(), rub(7));
        QCOMPARE(QString(drv.SerialNumber), QString());
    }

    // The folder named in DBFilePath is the one read; a missing one is an error, never made.
    void folderOfTheQuery()
    {
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(7)), 0);
        drv.SerialNumber = fnSerial();
        drv.DocumentNumber = 3;
        drv.DBFilePath = m_folder->path(); // exists, holds no file of this FN
        QCOMPARE(drv.DBFindDocument(), rc::DbNotFound);
        drv.DBFilePath = m_folder->path() + QStringLiteral("/missing");
        QCOMPARE(drv.DBFindDocument(), rc::DbNoFolder);
        QVERIFY(!QFileInfo::exists(m_folder->path() + QStringLiteral("/missing")));
        drv.DBFilePath = folder();
        QCOMPARE(drv.DBFindDocument(), 0);
    }

    void shiftWithoutDocuments()
    {
        openShift();
        TKestrel &drv = *m_drv;
        drv.SerialNumber = QString();
        drv.DBFilePath = QString();
        QCOMPARE(drv.DBGetNextDocument(), rc::DbNoQuery);
        drv.SessionNumber = 5;
        QCOMPARE(drv.DBQueryDocumentsInSession(), 0);
        QCOMPARE(drv.DBGetNextDocument(), rc::DbNoMoreRecords);
        QCOMPARE(drv.DBPrintNextDocument(), rc::DbNoMoreRecords);
    }

    // Printing puts the stored text on the paper roll again, line by line.
    void printingPutsTheTextOnPaper()
    {
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 3, rub(5)), 0);
        drv.SerialNumber = QString();
        drv.DocumentNumber = 3;
        QCOMPARE(drv.DBFindDocument(), 0);
        const QStringList text = QString(drv.StringForPrinting).split(QLatin1Char('\n'));
        // The whole receipt, printed over three commands, from its header on.
        QCOMPARE(text.first(), QStringLiteral("КАССОВЫЙ ЧЕК"));
        QVERIFY(text.contains(QStringLiteral("Товар")));
        QVERIFY(text.size() > 3);
        Control::clearPaper();
        QCOMPARE(drv.DBPrintDocument(), 0);
        QCOMPARE(Control::printedLines(), text);
        QCOMPARE(int(drv.DBDocType), 4);

        Control::clearPaper();
        drv.SessionNumber = 1;
        QCOMPARE(drv.DBQueryDocumentsInSession(), 0);
        QCOMPARE(drv.DBPrintNextDocument(), 0); // the shift's opening report
        QCOMPARE(drv.DBPrintNextDocument(), 0);
        QCOMPARE(drv.DBPrintNextDocument(), rc::DbNoMoreRecords);
        const QStringList printed = Control::printedLines();
        QCOMPARE(printed.mid(printed.size() - text.size()), text);
        QCOMPARE(Control::printedLines().first(), QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"));
    }

    // A print the register refuses hands out the same document again at the next call.
    void refusedPrintKeepsTheDocument()
    {
        openShift();
        TKestrel &drv = *m_drv;
        drv.SerialNumber = QString();
        drv.SessionNumber = 1;
        QCOMPARE(drv.DBQueryDocumentsInSession(), 0);
        Control::injectResult(Op::DBPrintNextDocument, rc::Busy);
        QCOMPARE(drv.DBPrintNextDocument(), rc::Busy);
        QCOMPARE(drv.DBPrintNextDocument(), 0);
        QCOMPARE(int(drv.DocumentNumber), 2);
    }

    void filesAreTheOwners()
    {
        openShift();
        QCOMPARE(closeReceipt(*m_drv, 0, rub(1)), 0);
        const QFileInfo file(QDir(folder()).filePath(fnSerial() + QStringLiteral(".db")));
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    // The default folder is made (owner-only) when the setting is empty.
    void defaultFolderIsMade()
    {
        receiptdb::setFolderSetting(QString());
        QCOMPARE(receiptdb::folderSetting(), receiptdb::defaultFolder());
        QVERIFY(receiptdb::defaultFolder().startsWith(m_fx->path()));
        openShift();
        QCOMPARE(closeReceipt(*m_drv, 0, rub(1)), 0);
        QVERIFY(QFile::exists(QDir(receiptdb::defaultFolder()).filePath(fnSerial() + QStringLiteral(".db"))));
    }

    // The receipt is closed on the register whatever happens to the database: success, with
    // the reason it was not recorded in the description.
    void unwritableDatabaseKeepsTheReceipt()
    {
        openShift();
        QVERIFY(QDir(folder()).removeRecursively());
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(3)), 0);
        QVERIFY2(QString(drv.ResultCodeDescription).contains(QStringLiteral("БД чеков")),
                 qPrintable(QString(drv.ResultCodeDescription)));
        QCOMPARE(emu::fiscal::state().lastDocNumber, 3u);
    }

    // Only the documents an operation added are read, however far their numbers lie from
    // the last one before (a jump of fifty million costs nothing).
    void numbersFarApart()
    {
        openShift();
        emu::fiscal::updateState([](emu::fiscal::FnState &s) { s.lastDocNumber = 50000000; });
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(2)), 0);
        QCOMPARE(int(drv.DocumentNumber), 50000001);
        drv.SerialNumber = QString();
        QCOMPARE(drv.DBFindDocument(), 0);
        QCOMPARE(drv.Summ1.value(), rub(2));
    }

    // A file that is no database is reported, never read as empty, and left as it was.
    void damagedFile()
    {
        const QString name = QDir(folder()).filePath(fnSerial() + QStringLiteral(".db"));
        const QByteArray garbage(4096, 'x');
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(3)), 0);
        QVERIFY(QString(drv.ResultCodeDescription).contains(name));
        drv.SerialNumber = QString();
        drv.DocumentNumber = 3;
        QCOMPARE(drv.DBFindDocument(), rc::StorageFailure);
        drv.SessionNumber = 1;
        QCOMPARE(drv.DBQueryDocumentsInSession(), 0);
        QCOMPARE(drv.DBGetNextDocument(), rc::StorageFailure);
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage);
    }

    void secondProcessReads()
    {
        openShift();
        QCOMPARE(closeReceipt(*m_drv, 0, rub(99.9)), 0);
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--read"), folder(), fnSerial(), QStringLiteral("3")});
        QVERIFY(reader.waitForFinished(60000));
        const QStringList out = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY2(out.size() > 3, qPrintable(out.join(QLatin1Char('|'))));
        QCOMPARE(out.at(0), QStringLiteral("0"));
        QCOMPARE(out.at(1), QStringLiteral("99.90"));
        QVERIFY(out.contains(QStringLiteral("ИТОГ = 99.90")));
    }

    void docTypes_data()
    {
        QTest::addColumn<int>("ffdType");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("docType");
        QTest::newRow("приход") << 3 << 1 << 1;
        QTest::newRow("возврат прихода") << 3 << 2 << 3;
        QTest::newRow("расход") << 3 << 3 << 2;
        QTest::newRow("возврат расхода") << 3 << 4 << 4;
        QTest::newRow("БСО расход") << 4 << 3 << 2;
        QTest::newRow("correction") << 31 << 1 << 5;
        QTest::newRow("БСО correction") << 41 << 2 << 5;
        QTest::newRow("shift opened") << 2 << 0 << 6;
        QTest::newRow("shift closed") << 5 << 0 << 7;
        QTest::newRow("registration") << 1 << 0 << 8;
    }
    void docTypes()
    {
        QFETCH(int, ffdType);
        QFETCH(int, operation);
        QFETCH(int, docType);
        QCOMPARE(receiptdb::docTypeOf(ffdType, operation), docType);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--read"))
        return readerMain(args.mid(2));
    TestReceiptDb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ReceiptDb.moc"
