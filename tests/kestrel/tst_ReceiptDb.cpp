// The driver's receipt database: documents closed on the register are appended with their
// printed text and read back by number and by shift; serial numbers that are not 16 digits
// never reach a path; the folder and the serial default to the setting and the register; a
// second process reads what this one wrote; a gap anywhere below the newest document is filled
// at the next open, reading only where the counts differ; a file that cannot be used (damaged,
// also where only a query reads, of a newer layout, of an earlier life of the FN) is kept aside
// and built anew from the FN's archive, and the user is told; what is no regular file is
// refused without waiting on it.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "support/KeptAside.h"
#include "support/ReceiptDbFixture.h"

#include "kestrel/DriverDialogs.h"
#include "kestrel/ReceiptDb.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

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

QString dbFile(const QString &folder) { return QDir(folder).filePath(fnSerial() + QStringLiteral(".db")); }

// The numbers of the FN's documents, from the register itself.
QList<int> fnNumbers()
{
    QList<int> r;
    Control::withDevice(emu::MainDevice, [&r](emu::Device &d) {
        emu::Stmt q = d.sql("SELECT number FROM fn_documents ORDER BY number");
        while (q.next())
            r << int(q.integer(0));
    });
    return r;
}

// What the file of an FN holds of the FN's documents: fiscal sign and text by number.
QMap<int, QPair<QString, QString>> held(const QString &path)
{
    QMap<int, QPair<QString, QString>> r;
    for (const int n : fnNumbers())
        if (const auto d = receiptdb::find(path, n))
            r.insert(n, {d->fiscalSign, d->text});
    return r;
}

// The copies kept beside Path under Tag, without the engine's side files of a copy read since.
QStringList keptCopies(const QString &path, const QString &tag = QStringLiteral("*"))
{
    QStringList r;
    for (const QString &file : KeptAside(path, tag))
        if (!file.endsWith(QLatin1String("-wal")) && !file.endsWith(QLatin1String("-shm")))
            r << file;
    return r;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive of given numbers for the catch-up alone, counting the documents it hands out.
class NumbersArchive final : public receiptdb::Archive
{
public:
    explicit NumbersArchive(QList<int> numbers) : m_numbers(std::move(numbers)) { std::sort(m_numbers.begin(), m_numbers.end()); }
    int visits = 0;
    int life = 0; // another life of the FN: the same numbers, other fiscal signs

    std::optional<std::pair<int, int>> range(int from, int to) override
    {
        const auto lo = std::lower_bound(m_numbers.cbegin(), m_numbers.cend(), from);
        const auto hi = std::upper_bound(m_numbers.cbegin(), m_numbers.cend(), to);
        if (lo == hi)
            return std::nullopt;
        return std::make_pair(*lo, *(hi - 1));
    }
    void walk(int from, int to, const std::function<bool(const receiptdb::Record &)> &visit) override
    {
        for (auto it = m_numbers.crbegin(); it != m_numbers.crend(); ++it) {
            if (*it < from || *it > to)
                continue;
            ++visits;
            receiptdb::Record r;
            r.number = *it;
            r.session = 1;
            r.docType = receiptdb::Income;
            r.when = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
            r.fiscalSign = QString::number(*it * 7 + life);
            r.text = QStringLiteral("ЧЕК %1").arg(*it);
            if (!visit(r))
                return;
        }
    }

private:
    QList<int> m_numbers;
};

// A catch-up's result code and the detail it gives with it.
struct CatchUpResult
{
    int code = 0;
    QString detail;
    QString text() const { return QStringLiteral("%1: %2").arg(code).arg(detail); }
};

CatchUpResult reconcile(const QString &serial, receiptdb::Archive &archive)
{
    receiptdb::CatchUp c(serial);
    c.reconcile(archive);
    CatchUpResult r;
    r.code = c.finish(r.detail);
    return r;
}

// The second process: finds the document through its own driver object and prints the result,
// its sum and its text.
int readerMain(const QStringList &args)
{
    TKestrel drv;
    drv.DBFilePath = args.value(0);
    drv.SerialNumber = args.value(1);
    drv.DocumentNumber = args.value(2).toInt();
    const int code = drv.DBFindDocument();
    std::cout << code << '\n' << QString(drv.ResultCodeDescription).toStdString() << '\n'
              << QString(drv.Summ1.value().toString(2)).toStdString() << '\n'
              << QString(drv.StringForPrinting).toStdString() << std::flush;
    return 0;
}

// The reader's lines, or none when it did not end: a reader that waits is released (a FIFO at
// Fifo gets a writer) and stopped.
QStringList readInAnotherProcess(const QStringList &args, const QString &fifo = QString())
{
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--read")} + args);
    if (!reader.waitForFinished(60000)) {
        if (!fifo.isEmpty())
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
        reader.kill();
        reader.waitForFinished();
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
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

    // Rows gone from the file anywhere below the newest document (a crash of an older version,
    // rows deleted by hand) are back, as they were, once the link opens again: in the block of
    // the newest, in an older block, the first documents, and in a file of the earlier layout,
    // which kept no counts.
    void gapsBelowTheNewestAreFilled_data()
    {
        QTest::addColumn<quint32>("jump");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<bool>("olderLayout");
        QTest::newRow("one receipt") << 0u << QList<int>{4} << false;
        QTest::newRow("the first documents") << 0u << QList<int>{1, 2} << false;
        QTest::newRow("two blocks") << 1020u << QList<int>{1022, 1024} << false;
        QTest::newRow("earlier layout") << 0u << QList<int>{3, 5} << true;
    }
    void gapsBelowTheNewestAreFilled()
    {
        QFETCH(quint32, jump);
        QFETCH(QList<int>, deleted);
        QFETCH(bool, olderLayout);
        openShift();
        if (jump)
            emu::fiscal::updateState([jump](emu::fiscal::FnState &s) { s.lastDocNumber = jump; });
        for (int i = 0; i < 5; ++i)
            QCOMPARE(closeReceipt(*m_drv, 0, rub(10 + i)), 0);
        QString path = dbFile(folder());
        const auto before = held(path);
        QCOMPARE(before.size(), fnNumbers().size());
        QStringList numbers;
        for (const int n : std::as_const(deleted))
            numbers << QString::number(n);
        const QByteArray deleting = QStringLiteral("DELETE FROM documents WHERE number IN (%1)").arg(numbers.join(QLatin1Char(','))).toUtf8();
        if (olderLayout) {
            // A copy in the layout an older version wrote, in a folder of its own.
            const QString older = m_folder->path() + QStringLiteral("/older");
            QVERIFY(QDir().mkpath(older));
            EmulatorFixture::execOnFile(path, QStringLiteral("VACUUM INTO '%1'").arg(dbFile(older)).toUtf8().constData());
            path = dbFile(older);
            EmulatorFixture::execOnFile(path, "DROP TRIGGER IF EXISTS documents_added; DROP TRIGGER IF EXISTS documents_removed;"
                                              " DROP TRIGGER IF EXISTS documents_renumbered; DROP TABLE IF EXISTS blocks;"
                                              " PRAGMA user_version = 1");
            receiptdb::setFolderSetting(older);
        }
        EmulatorFixture::execOnFile(path, deleting.constData());
        for (const int n : std::as_const(deleted))
            QVERIFY(!receiptdb::find(path, n));

        m_drv = std::make_unique<TKestrel>();
        QCOMPARE(m_drv->GetShortECRStatus(), 0);
        QCOMPARE(held(path), before);
    }

    // The link opened by an operation that closes a document: the file still catches up with
    // the whole archive once, not only with the documents just closed.
    void gapFilledWhenTheFirstCallClosesADocument()
    {
        openShift();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(closeReceipt(*m_drv, 0, rub(10 + i)), 0);
        const QString path = dbFile(folder());
        EmulatorFixture::execOnFile(path, "DELETE FROM documents WHERE number = 4");
        QVERIFY(!receiptdb::find(path, 4));

        m_drv = std::make_unique<TKestrel>();
        m_drv->Password = 30;
        QCOMPARE(m_drv->PrintReportWithCleaning(), 0);
        const QList<int> numbers = fnNumbers();
        QCOMPARE(numbers.size(), 6);
        QCOMPARE(held(path).keys(), numbers);
    }

    // After the register's factory reset its FN numbers from 1 again under the same serial. The
    // file of the earlier life is kept whole beside a new one (".previous-"), the user is told
    // once; the new file holds the new life alone, with the texts it printed, and a gap in it is
    // still filled without another move.
    void earlierLifeOfTheFnIsKeptAside()
    {
        openShift();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(closeReceipt(*m_drv, 0, rub(40 + i)), 0);
        const QString path = dbFile(folder());
        const auto old = held(path);
        QCOMPARE(old.size(), 5);
        m_drv.reset();
        EmulatorFixture::reset();
        QStringList notices;
        kestrel::setNoticeHook([&notices](const QString &text) { notices << text; });
        const auto unhook = qScopeGuard([] { kestrel::setNoticeHook({}); });
        m_drv = std::make_unique<TKestrel>();
        openShift();
        QCOMPARE(closeReceipt(*m_drv, 0, rub(50)), 0);
        const QList<int> numbers = fnNumbers();
        QCOMPARE(numbers, QList<int>({1, 2, 3}));

        const QStringList kept = KeptAside(path, QStringLiteral("previous"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QStringLiteral("Файл БД чеков %1 сохранён как %2").arg(path, kept.first()))
                     && notices.first().contains(QStringLiteral("прежнего ФН")),
                 qPrintable(notices.first()));
        QVERIFY(KeptAside(path, QStringLiteral("damaged")).isEmpty());
        for (int n = 1; n <= 5; ++n) {
            const auto earlier = receiptdb::find(kept.first(), n);
            QVERIFY(earlier);
            QCOMPARE(earlier->fiscalSign, old[n].first);
            QCOMPARE(earlier->text, old[n].second);
        }
        const auto now = held(path);
        QCOMPARE(now.keys(), numbers);
        Control::withDevice(emu::MainDevice, [&now](emu::Device &d) {
            emu::Stmt q = d.sql("SELECT number, fiscal_sign FROM fn_documents");
            while (q.next())
                QCOMPARE(now.value(int(q.integer(0))).first, QString::number(q.integer(1)));
        });
        QVERIFY(now.value(3).second.contains(QStringLiteral("ИТОГ = 50.00")));
        for (const int n : {4, 5})
            QVERIFY(!receiptdb::find(path, n));

        // A gap in the new life, below its newest.
        EmulatorFixture::execOnFile(path, "DELETE FROM documents WHERE number = 2");
        m_drv = std::make_unique<TKestrel>();
        QCOMPARE(m_drv->GetShortECRStatus(), 0);
        QCOMPARE(held(path), now);
        QCOMPARE(keptCopies(path), kept);
        QCOMPARE(notices.size(), 1);
    }

    // An earlier life shows in one row, however long either life: the file's document of the
    // archive's first number, read only when the newest is not held, against the archive's.
    void earlierLifeCostsOneRow()
    {
        const QString serial = QStringLiteral("9999000011113333");
        const QString path = QDir(folder()).filePath(serial + QStringLiteral(".db"));
        QList<int> numbers;
        for (int n = 1; n <= 3000; ++n)
            numbers << n;
        NumbersArchive first(numbers);
        QCOMPARE(reconcile(serial, first).code, 0);

        NumbersArchive later(numbers);
        later.life = 1;
        receiptdb::CatchUp moving(serial);
        moving.reconcile(later);
        QString detail;
        QCOMPARE(moving.finish(detail), 0);
        QVERIFY(moving.rebuildDue());
        QCOMPARE(later.visits, 2);
        const QStringList kept = KeptAside(path, QStringLiteral("previous"));
        QCOMPARE(kept.size(), 1);
        QVERIFY2(moving.noticeText().contains(kept.first()), qPrintable(moving.noticeText()));

        NumbersArchive building(numbers);
        building.life = 1;
        QCOMPARE(reconcile(serial, building).code, 0);
        QCOMPARE(building.visits, numbers.size());
        QCOMPARE(receiptdb::find(path, 1)->fiscalSign, QStringLiteral("8"));
        QCOMPARE(receiptdb::find(kept.first(), 1)->fiscalSign, QStringLiteral("7"));
        QCOMPARE(keptCopies(path), kept);
    }

    // The open reads the newest document, then compares counts: only a block whose count falls
    // short is read document by document, and an intact file reads the newest alone, however far
    // apart the numbers lie.
    void reconcileReadsWhereCountsDiffer_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("visits");
        QList<int> contiguous;
        for (int n = 1; n <= 3000; ++n)
            contiguous << n;
        // The newest, then the block of 1024..2047.
        QTest::newRow("contiguous") << contiguous << 1500 << 1 + 1024;
        // The newest, then the three of the first block.
        QTest::newRow("far apart") << QList<int>{1, 2, 3, 50000001, 50000002, 50000003} << 2 << 1 + 3;
    }
    void reconcileReadsWhereCountsDiffer()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, deleted);
        QFETCH(int, visits);
        const QString serial = QStringLiteral("9999000011112222");
        const QString path = QDir(folder()).filePath(serial + QStringLiteral(".db"));
        NumbersArchive filling(numbers);
        const CatchUpResult filled = reconcile(serial, filling);
        QVERIFY2(filled.code == 0, qPrintable(filled.text()));
        QCOMPARE(filling.visits, numbers.size());
        NumbersArchive intact(numbers);
        const CatchUpResult checked = reconcile(serial, intact);
        QVERIFY2(checked.code == 0, qPrintable(checked.text()));
        QCOMPARE(intact.visits, 1);

        EmulatorFixture::execOnFile(path, QByteArray("DELETE FROM documents WHERE number = " + QByteArray::number(deleted)).constData());
        QVERIFY(!receiptdb::find(path, deleted));
        NumbersArchive gap(numbers);
        const CatchUpResult mended = reconcile(serial, gap);
        QVERIFY2(mended.code == 0, qPrintable(mended.text()));
        QCOMPARE(gap.visits, visits);
        const auto found = receiptdb::find(path, deleted);
        QVERIFY(found);
        QCOMPARE(found->text, QStringLiteral("ЧЕК %1").arg(deleted));
        NumbersArchive again(numbers);
        const CatchUpResult rechecked = reconcile(serial, again);
        QVERIFY2(rechecked.code == 0, qPrintable(rechecked.text()));
        QCOMPARE(again.visits, 1);
    }

    // A file the driver cannot use as it is, in the folder it writes, is kept beside under its
    // tag, byte for byte, and a new one is built from the FN's archive: the printed texts the
    // register still keeps, the older documents marked as restored. The user is told once, in
    // Russian; every document after it is recorded.
    void unusableFileIsKeptAsideAndRebuilt_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("why");
        QTest::newRow("junk") << QByteArray(4096, 'x') << "damaged" << QStringLiteral("повреждён");
        QTest::newRow("damaged pages") << QByteArray() << "damaged" << QStringLiteral("повреждён");
        QTest::newRow("newer layout") << QByteArray("newer") << "newer"
                                      << QStringLiteral("записан более новой версией программы");
        QTest::newRow("this layout without its tables") << QByteArray("foreign") << "damaged"
                                                        << QStringLiteral("повреждён: в таблице \"blocks\" нет столбца");
        QTest::newRow("another program's documents")
            << QByteArray("foreign0") << "damaged" << QStringLiteral("повреждён: в таблице \"documents\" нет столбца");
    }
    void unusableFileIsKeptAsideAndRebuilt()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, tag);
        QFETCH(QString, why);
        openShift();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(closeReceipt(*m_drv, 0, rub(20 + i)), 0);
        const auto before = held(dbFile(folder()));
        QCOMPARE(before.size(), 5);
        // The register no longer keeps the texts of the first two documents.
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.sql("DELETE FROM closed_texts WHERE number <= 2").exec(); });

        const QString other = m_folder->path() + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(other));
        const QString path = dbFile(other);
        if (content == "newer") {
            EmulatorFixture::execOnFile(path, "CREATE TABLE documents (number INTEGER PRIMARY KEY, later BLOB);"
                                              " PRAGMA user_version = 7");
        } else if (content == "foreign0") {
            EmulatorFixture::execOnFile(path, "CREATE TABLE documents (id INTEGER PRIMARY KEY, body BLOB)");
        } else if (content == "foreign") {
            // The documents of this layout, the counts missing.
            EmulatorFixture::execOnFile(path, "CREATE TABLE documents (number INTEGER PRIMARY KEY, session INTEGER,"
                                              " doc_type INTEGER, at TEXT, total INTEGER, fiscal_sign TEXT, text TEXT);"
                                              " PRAGMA user_version = 2");
        } else if (content.isEmpty()) {
            // A database whose pages after the header are overwritten.
            EmulatorFixture::execOnFile(path, "CREATE TABLE documents (number INTEGER PRIMARY KEY, text TEXT);"
                                              " INSERT INTO documents VALUES (1, 'x')");
            QByteArray bytes = bytesOf(path);
            QVERIFY(bytes.size() > 200);
            bytes.replace(100, bytes.size() - 100, QByteArray(bytes.size() - 100, '\xA5'));
            QVERIFY(WriteDamagedFile(path, bytes));
        } else {
            QVERIFY(WriteDamagedFile(path, content));
        }
        const QByteArray original = bytesOf(path);
        receiptdb::setFolderSetting(other);

        m_drv = std::make_unique<TKestrel>();
        TKestrel &drv = *m_drv;
        QCOMPARE(drv.GetShortECRStatus(), 0);
        const QString notice = drv.ResultCodeDescription;
        const QStringList aside = KeptAside(path, tag);
        QVERIFY2(aside.size() == 1, qPrintable(notice));
        QCOMPARE(bytesOf(aside.first()), original);
        QVERIFY2(notice.contains(QStringLiteral("Файл БД чеков %1 сохранён как %2").arg(path, aside.first())), qPrintable(notice));
        QVERIFY2(notice.contains(why) && notice.contains(QStringLiteral("новый файл построен по архиву ФН")), qPrintable(notice));

        const auto rebuilt = held(path);
        QCOMPARE(rebuilt.keys(), before.keys());
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(rebuilt[n].first, before[n].first);
            QCOMPARE(rebuilt[n].second, n <= 2 ? receiptdb::restoredText() : before[n].second);
        }
        QCOMPARE(closeReceipt(drv, 0, rub(30)), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QVERIFY(receiptdb::find(path, 6));
        QCOMPARE(KeptAside(path, tag).size(), 1);
    }

    // A file that is no database, met as documents close: the receipt is closed and recorded
    // in a new file, and the operator is told once, as the call that met it ends, where the old
    // one is kept.
    void damagedFileAtAClosingReceipt()
    {
        const QString name = dbFile(folder());
        const QByteArray garbage(4096, 'x');
        QVERIFY(WriteDamagedFile(name, garbage));
        QStringList notices;
        kestrel::setNoticeHook([&notices](const QString &text) { notices << text; });
        const auto unhook = qScopeGuard([] { kestrel::setNoticeHook({}); });
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(3)), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QStringLiteral("Файл БД чеков %1 сохранён как").arg(name))
                     && !notices.first().contains(QStringLiteral("не записан")),
                 qPrintable(notices.first()));
        const QStringList aside = KeptAside(name, QStringLiteral("damaged"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytesOf(aside.first()), garbage);
        drv.SerialNumber = QString();
        for (int n = 1; n <= 3; ++n) {
            drv.DocumentNumber = n;
            QCOMPARE(drv.DBFindDocument(), 0);
        }
        QCOMPARE(drv.Summ1.value(), rub(3));
    }

    // A file of another folder, only read by a query, is not the driver's to move: a damaged one
    // and one of a newer layout are refused in Russian and left as they are.
    void queriedFileIsRefusedAndLeft_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("junk") << QByteArray(4096, 'x') << QStringLiteral("повреждён");
        QTest::newRow("newer layout") << QByteArray() << QStringLiteral("записан более новой версией программы");
    }
    void queriedFileIsRefusedAndLeft()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        openShift();
        const QString other = m_folder->path() + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(other));
        const QString path = dbFile(other);
        if (content.isEmpty()) {
            EmulatorFixture::execOnFile(path, "CREATE TABLE documents (number INTEGER PRIMARY KEY, later BLOB); PRAGMA user_version = 7");
        } else {
            QVERIFY(WriteDamagedFile(path, content));
        }
        const QByteArray original = bytesOf(path);
        TKestrel &drv = *m_drv;
        drv.SerialNumber = QString();
        drv.DBFilePath = other;
        drv.DocumentNumber = 2;
        QCOMPARE(drv.DBFindDocument(), rc::StorageFailure);
        QVERIFY2(QString(drv.ResultCodeDescription).contains(why), qPrintable(QString(drv.ResultCodeDescription)));
        drv.SessionNumber = 1;
        QCOMPARE(drv.DBQueryDocumentsInSession(), 0);
        QCOMPARE(drv.DBGetNextDocument(), rc::StorageFailure);
        QCOMPARE(bytesOf(path), original);
        QVERIFY(KeptAside(path, QStringLiteral("*")).isEmpty());
        // The driver's own file, in the setting's folder, is untouched by it.
        drv.DBFilePath = QString();
        QCOMPARE(drv.DBFindDocument(), 0);
    }

    void secondProcessReads()
    {
        openShift();
        QCOMPARE(closeReceipt(*m_drv, 0, rub(99.9)), 0);
        const QStringList out = readInAnotherProcess({folder(), fnSerial(), QStringLiteral("3")});
        QVERIFY2(out.size() > 4, qPrintable(out.join(QLatin1Char('|'))));
        QCOMPARE(out.at(0), QStringLiteral("0"));
        QCOMPARE(out.at(2), QStringLiteral("99.90"));
        QVERIFY(out.contains(QStringLiteral("ИТОГ = 99.90")));
    }

    // A FIFO where the FN's file should be would hold the query in its open for ever (Tarvik's
    // window froze): it is refused at once, as no file, and left as it is, in the folder a query
    // names and in the driver's own, where the catch-up before the query meets it first. The
    // query runs in another process, which is released if it waits.
    void fifoIsRefusedWithoutWaiting_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("folder of the query") << false;
        QTest::newRow("driver's folder") << true;
    }
    void fifoIsRefusedWithoutWaiting()
    {
        QFETCH(bool, ownFolder);
        openShift();
        QCOMPARE(closeReceipt(*m_drv, 0, rub(5)), 0);
        const QString fifoFolder = m_folder->path() + QStringLiteral("/fifo");
        QVERIFY(QDir().mkpath(fifoFolder));
        const QString fifo = dbFile(fifoFolder);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (ownFolder)
            receiptdb::setFolderSetting(fifoFolder);

        // The driver's folder: the register's own FN, through the link the query opens.
        const QStringList out = readInAnotherProcess(ownFolder ? QStringList{QString(), QString(), QStringLiteral("3")}
                                                               : QStringList{fifoFolder, fnSerial(), QStringLiteral("3")},
                                                     fifo);
        QVERIFY2(!out.isEmpty(), "the query waited on the FIFO");
        QCOMPARE(out.at(0), QString::number(rc::StorageFailure));
        QVERIFY2(out.value(1).contains(fifo) && out.value(1).contains(QStringLiteral("канал или сокет, а не файл")),
                 qPrintable(out.value(1)));
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QVERIFY(KeptAside(fifo, QStringLiteral("*")).isEmpty());
    }

    // A link where the driver's own file should be is not written through (the file is made
    // owner-only and written there): the receipt is closed, the reason it was not recorded told,
    // and what the link leads to is left as it was. A query only reads and follows it.
    void linkInTheDriversFolderIsNotWritten()
    {
        openShift();
        QCOMPARE(closeReceipt(*m_drv, 0, rub(4)), 0);
        const QString elsewhere = m_folder->path() + QStringLiteral("/elsewhere.db");
        EmulatorFixture::execOnFile(dbFile(folder()), QStringLiteral("VACUUM INTO '%1'").arg(elsewhere).toUtf8().constData());
        QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = bytesOf(elsewhere);
        const QString linked = m_folder->path() + QStringLiteral("/linked");
        QVERIFY(QDir().mkpath(linked));
        QVERIFY(QFile::link(elsewhere, dbFile(linked)));
        receiptdb::setFolderSetting(linked);

        TKestrel &drv = *m_drv;
        QCOMPARE(closeReceipt(drv, 0, rub(6)), 0);
        const QString told = drv.ResultCodeDescription;
        QVERIFY2(told.contains(QStringLiteral("документ не записан в БД чеков")) && told.contains(QStringLiteral("символическая ссылка")),
                 qPrintable(told));
        QCOMPARE(bytesOf(elsewhere), before);
        QCOMPARE(QFileInfo(elsewhere).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(QFileInfo(dbFile(linked)).isSymLink());
        drv.SerialNumber = fnSerial();
        drv.DBFilePath = linked;
        drv.DocumentNumber = 3;
        QCOMPARE(drv.DBFindDocument(), 0);
        QCOMPARE(drv.Summ1.value(), rub(4));
    }

    // A bad page inside the driver's own file, where neither the counts nor the newest document
    // lie, is met only by a query for a document on it: the file is kept aside byte for byte, as
    // a damaged one met by a catch-up is, built anew from the FN, and the query (a search, or a
    // shift's walk that reaches the page) answers from the new file; the user is told once. A
    // copy of the file in a folder the query names is only reported, and stays as it is.
    void badPageMetByAQuery_data()
    {
        QTest::addColumn<bool>("walk");
        QTest::addColumn<bool>("namedFolder");
        QTest::newRow("search") << false << false;
        QTest::newRow("shift's walk") << true << false;
        QTest::newRow("search in a folder the query names") << false << true;
    }
    void badPageMetByAQuery()
    {
        QFETCH(bool, walk);
        QFETCH(bool, namedFolder);
        openShift();
        TKestrel &drv = *m_drv;
        // Three pages of documents or more: the counts read the first and the last of them, the
        // newest document the last.
        QStringList signs; // by receipt: documents 3, 4, ...
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(closeReceipt(drv, 0, rub(100 + i)), 0);
            signs << QString(drv.FiscalSignAsString);
        }
        const int spoilt = 21;
        const QString own = dbFile(folder());
        QString path = own;
        if (namedFolder) {
            const QString other = m_folder->path() + QStringLiteral("/other");
            QVERIFY(QDir().mkpath(other));
            path = dbFile(other);
            EmulatorFixture::execOnFile(own, QStringLiteral("VACUUM INTO '%1'").arg(path).toUtf8().constData());
        }
        QVERIFY(SpoilPageHolding(path, QStringLiteral("ИТОГ = %1").arg(rub(100 + spoilt - 3).toString(2)).toUtf8()) > 0);
        const QByteArray spoiltBytes = bytesOf(path);
        QStringList notices;
        kestrel::setNoticeHook([&notices](const QString &text) { notices << text; });
        const auto unhook = qScopeGuard([] { kestrel::setNoticeHook({}); });

        m_drv = std::make_unique<TKestrel>();
        TKestrel &next = *m_drv;
        QCOMPARE(next.GetShortECRStatus(), 0);
        QVERIFY2(KeptAside(path).isEmpty(), "the catch-up met the page: no query needed");
        next.SerialNumber = QString();
        next.DBFilePath = namedFolder ? QFileInfo(path).path() : QString();
        next.DocumentNumber = spoilt;
        next.SessionNumber = 1;
        QList<int> walked;
        const auto ask = [&] {
            if (!walk)
                return next.DBFindDocument();
            walked.clear();
            if (const int code = next.DBQueryDocumentsInSession(); code != 0)
                return code;
            int code = 0;
            while ((code = next.DBGetNextDocument()) == 0)
                walked << next.DocumentNumber;
            return code == rc::DbNoMoreRecords ? 0 : code;
        };
        if (namedFolder) {
            QCOMPARE(ask(), rc::StorageFailure);
            QVERIFY2(QString(next.ResultCodeDescription).contains(QStringLiteral("повреждён")),
                     qPrintable(QString(next.ResultCodeDescription)));
            QCOMPARE(bytesOf(path), spoiltBytes);
            QVERIFY(KeptAside(path, QStringLiteral("*")).isEmpty());
            QVERIFY(notices.isEmpty());
            return;
        }
        QCOMPARE(ask(), 0);
        const QStringList aside = KeptAside(path);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytesOf(aside.first()), spoiltBytes);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QStringLiteral("Файл БД чеков %1 сохранён как %2 (повреждён").arg(path, aside.first())),
                 qPrintable(notices.first()));
        if (walk) {
            QList<int> shift;
            for (int n = 2; n <= 42; ++n)
                shift << n;
            QCOMPARE(walked, shift);
        } else {
            QCOMPARE(next.Summ1.value(), rub(100 + spoilt - 3));
            QCOMPARE(QString(next.FiscalSignAsString), signs.at(spoilt - 3));
            QVERIFY(QString(next.StringForPrinting).contains(QStringLiteral("ИТОГ = ") + rub(100 + spoilt - 3).toString(2)));
        }
        QCOMPARE(ask(), 0);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(KeptAside(path).size(), 1);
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
