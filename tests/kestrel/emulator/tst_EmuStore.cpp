#include "support/EmulatorFixture.h"
#include "support/FnFixture.h"
#include "support/KeptAside.h"
#include "support/ReceiptDbFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuStateFile.h"

#include <QDir>
#include <QTest>
#include <sqlite3.h>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

void execOnFile(const QString &path, const char *sql) { EmulatorFixture::execOnFile(path, sql); }

void execOnMain(const char *sql)
{
    Control::withDevice(emu::MainDevice, [sql](emu::Device &d) { emu::execSql(d.db(), sql); });
}

int versionOf(const QString &module)
{
    int v = -1;
    Control::withDevice(emu::MainDevice, [&](emu::Device &d) { v = emu::schemaVersion(d, module); });
    return v;
}

// Closes every register, so the next operation opens its file again.
void closeRegisters() { Control::setDataFolder(Control::dataFolder()); }

QString mainFile() { return Control::dataFolder() + QStringLiteral("/emulator.sqlite"); }

int lastStep(const QString &module)
{
    if (module == QLatin1String("device"))
        return int(emu::Device::deviceSchema().steps.size());
    for (const emu::ModuleSchema &s : emu::engine().schemas())
        if (s.module == module)
            return int(s.steps.size());
    return -1;
}

fiscal::Document receipt()
{
    fiscal::Document d;
    d.type = fiscal::DocReceipt;
    return d;
}

// The calculation-state report's count and first unconfirmed date.
QPair<int, TDateTime> calculationState(TKestrel &drv)
{
    if (drv.FNBeginCalculationStateReport() != 0 || drv.FNBuildCalculationStateReport() != 0)
        return {-1, TDateTime()};
    return {drv.DocumentCount.value(), drv.Date.value()};
}

// What the storage engine says of a file with a bad page.
const emu::StoreError kBadPage(QStringLiteral("database disk image is malformed"), SQLITE_CORRUPT);

// The tables of the register as the first program that kept them wrote them, before
// versions were stored.
const char *const kFirstLayout =
    "CREATE TABLE kv (key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
    "CREATE TABLE model_params (number INTEGER PRIMARY KEY, kind TEXT NOT NULL, value);"
    "CREATE TABLE table_values (tbl INTEGER, row INTEGER, field INTEGER, kind TEXT NOT NULL,"
    "  value, PRIMARY KEY (tbl, row, field)) WITHOUT ROWID;"
    "CREATE TABLE paper (id INTEGER PRIMARY KEY, kind INTEGER, font INTEGER, text TEXT);"
    "CREATE TABLE documents (number INTEGER PRIMARY KEY, type INTEGER NOT NULL,"
    "  open INTEGER NOT NULL, created TEXT, items INTEGER NOT NULL DEFAULT 0, tlv BLOB, item_tlv BLOB);"
    "CREATE TABLE fn_state (id INTEGER PRIMARY KEY CHECK (id = 1), data TEXT NOT NULL);"
    "CREATE TABLE fn_documents (number INTEGER PRIMARY KEY, type INTEGER NOT NULL,"
    " at REAL NOT NULL, fiscal_sign INTEGER NOT NULL, ticket INTEGER NOT NULL DEFAULT 0,"
    " session INTEGER NOT NULL DEFAULT 0, operation INTEGER NOT NULL DEFAULT 0,"
    " sum INTEGER NOT NULL DEFAULT 0, doc_count INTEGER NOT NULL DEFAULT 0,"
    " first_unconfirmed REAL NOT NULL DEFAULT 0, reg INTEGER NOT NULL DEFAULT 0, tlv BLOB);"
    "CREATE INDEX fn_documents_unconfirmed ON fn_documents (number) WHERE ticket = 0;"
    "CREATE TABLE fn_registrations (idx INTEGER PRIMARY KEY, doc INTEGER NOT NULL,"
    " doc_type INTEGER NOT NULL, at REAL NOT NULL, fiscal_sign INTEGER NOT NULL, inn TEXT, inn_ofd TEXT,"
    " rnm TEXT, automat TEXT, tax INTEGER, work_mode INTEGER, work_mode_ex INTEGER, reason INTEGER,"
    " reason_ex INTEGER, time_zone INTEGER, ffd INTEGER);"
    "INSERT INTO kv VALUES ('profile', 's', 'kelvory');"
    "INSERT INTO table_values VALUES (25, 1, 7, 's', 'ООО Старый файл');"
    "INSERT INTO fn_state VALUES (1, '{\"serial\":\"9999078900000042\",\"life\":3,\"lastDocNumber\":3}');"
    // Documents 1..3 of 1, 2 and 3 January 2026; the first acknowledged.
    "INSERT INTO fn_documents (number, type, at, fiscal_sign, ticket) VALUES"
    " (1, 3, 46023.5, 11, 1), (2, 3, 46024.5, 22, 0), (3, 3, 46025.5, 33, 0);";

} // namespace

class TestEmuStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;
    int m_folder = 0;

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    // Every test on a register of its own file.
    void init()
    {
        Control::setDataFolder(m_fx->path() + QStringLiteral("/store-%1").arg(++m_folder));
        EmulatorFixture::reset();
    }

    // ---- schema versions ----

    void newFileHasEveryModulesLastVersion()
    {
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        QVERIFY(lastStep(QStringLiteral("fn")) >= 2);
        QCOMPARE(versionOf(QStringLiteral("device")), lastStep(QStringLiteral("device")));
        QCOMPARE(versionOf(QStringLiteral("fn")), lastStep(QStringLiteral("fn")));
    }

    // A file whose FN tables claim the first version: the later steps run again over what the
    // file holds, and the register keeps working with its archive.
    void loweredVersionIsMigrated()
    {
        TKestrel drv;
        fiscal::updateState([](fiscal::FnState &s) { s.life = fiscal::LifeConfigured | fiscal::LifeFiscalOpen; });
        for (int i = 0; i < 4; ++i)
            fiscal::seedDocument(receipt());
        fiscal::Document opening;
        opening.type = fiscal::DocOpenSession;
        fiscal::seedDocument(opening);
        fiscal::setTicket(1, true);
        fiscal::setTicket(3, true);
        execOnMain("UPDATE schema_versions SET version = 1 WHERE module = 'fn';"
                   "UPDATE schema_versions SET version = 0 WHERE module = 'device';"
                   "UPDATE fn_state SET data = json_remove(data, '$.unconfirmedCount', '$.firstUnconfirmed',"
                   " '$.shiftOpenedBy', '$.unconfirmedBytes');");
        closeRegisters();

        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(drv.DocumentNumber.value(), 5);
        QCOMPARE(int(fiscal::state().shiftOpenedBy), 5);
        QCOMPARE(versionOf(QStringLiteral("fn")), lastStep(QStringLiteral("fn")));
        QCOMPARE(versionOf(QStringLiteral("device")), lastStep(QStringLiteral("device")));
        QCOMPARE(fiscal::state().unconfirmedCount, 3);
        QCOMPARE(int(fiscal::state().firstUnconfirmed), 2);
        qint64 unsent = 0;
        for (quint32 n : {2, 4, 5}) {
            const fiscal::Document doc = storedDocument(n);
            QCOMPARE(doc.number, n);
            unsent += doc.tlv.size();
        }
        QVERIFY(unsent > 0);
        QCOMPARE(fiscal::state().unconfirmedBytes, unsent);
        QCOMPARE(calculationState(drv).first, 3);
    }

    // A file written before versions were kept opens with its data and gains the later steps.
    void firstLayoutFileIsMigrated()
    {
        QDir().mkpath(Control::dataFolder());
        closeRegisters();
        QFile::remove(mainFile());
        execOnFile(mainFile(), kFirstLayout);

        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(drv.FNLifeState.value(), 3);
        QCOMPARE(drv.DocumentNumber.value(), 3);
        QCOMPARE(drv.SerialNumber.value(), QStringLiteral("9999078900000042"));
        QCOMPARE(EmulatorFixture::nameOf(emu::MainDevice), emu::findProfile(QStringLiteral("kelvory"))->name);
        QCOMPARE(Control::tableValue(25, 1, 7).toString(), QStringLiteral("ООО Старый файл"));
        QCOMPARE(versionOf(QStringLiteral("fn")), lastStep(QStringLiteral("fn")));

        const auto [count, first] = calculationState(drv);
        QCOMPARE(count, 2);
        QCOMPARE(first, TDateTime::fromDate(QDate(2026, 1, 2)));
        // The report is document 4 and counts itself from now on.
        QCOMPARE(drv.DocumentNumber.value(), 4);
        QCOMPARE(fiscal::state().unconfirmedCount, 3);
    }

    // Shift totals of a file from before they were kept by operation: the operation register
    // keeps its operation, the rest can only count as sales; a file that has the step already
    // keeps its rows as they are.
    void shiftTotalsGainTheirOperation_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::newRow("before operations")
            << QByteArray("DROP TABLE shift_totals; CREATE TABLE shift_totals (kind INTEGER NOT NULL,"
                          " key INTEGER NOT NULL, count INTEGER NOT NULL DEFAULT 0, sum INTEGER NOT NULL DEFAULT 0,"
                          " PRIMARY KEY (kind, key));"
                          "INSERT INTO shift_totals VALUES (1, 3, 2, 15000), (6, 1, 1, 10000), (6, 2, 1, 5000);");
        QTest::newRow("by operation already")
            << QByteArray("INSERT INTO shift_totals (kind, operation, key, count, sum) VALUES"
                          " (1, 1, 3, 2, 15000), (6, 1, 1, 1, 10000), (6, 2, 2, 1, 5000);");
    }
    void shiftTotalsGainTheirOperation()
    {
        QFETCH(QByteArray, layout);
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        execOnMain((layout + "UPDATE schema_versions SET version = 1 WHERE module = 'reports';").constData());
        closeRegisters();

        QCOMPARE(drv.PrintReportWithoutCleaning(), 0);
        QCOMPARE(versionOf(QStringLiteral("reports")), lastStep(QStringLiteral("reports")));
        const QStringList lines = Control::printedLines();
        const qsizetype sales = lines.indexOf(QStringLiteral("ПРИХОД"));
        QVERIFY2(sales >= 0, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.mid(sales, 4), QStringList({QStringLiteral("ПРИХОД"), QStringLiteral("ОПЕРАЦИЙ: 2"),
                                                   QStringLiteral("ИТОГ: 150.00"), QStringLiteral("ОТДЕЛ 3: 2 / 150.00")}));
        QVERIFY(lines.contains(QStringLiteral("РЕГИСТР 1: 1 / 100.00")));
        QVERIFY(lines.contains(QStringLiteral("РЕГИСТР 2: 1 / 50.00")));
    }

    // A file of a newer program is refused, never downgraded nor moved aside.
    void newerFileIsRefused()
    {
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        execOnMain("UPDATE schema_versions SET version = 99 WHERE module = 'fn'");
        closeRegisters();
        QCOMPARE(drv.FNGetStatus(), rc::StorageFailure);
        const QString description = drv.ResultCodeDescription;
        QVERIFY2(description.contains(mainFile()) && description.contains(QStringLiteral("более новой версией")) &&
                     description.contains(QStringLiteral("версии 99")),
                 qPrintable(description));
        QCOMPARE(QDir(Control::dataFolder()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
        execOnFile(mainFile(), "UPDATE schema_versions SET version = 2 WHERE module = 'fn'");
        QCOMPARE(drv.FNGetStatus(), 0);
    }

    // The steps of all modules run in one transaction: a failing step leaves nothing behind.
    void failingStepChangesNothing()
    {
        const emu::ModuleSchema probe{QStringLiteral("probe"), {
            [](emu::Device &d) { emu::execSql(d.db(), "CREATE TABLE probe_a (x)"); },
            [](emu::Device &d) {
                emu::execSql(d.db(), "CREATE TABLE probe_b (x)");
                throw emu::StoreError(QStringLiteral("step failed"));
            },
        }};
        QVERIFY_THROWS_EXCEPTION(emu::StoreError, Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
            emu::migrate(d, probe);
        }));
        QCOMPARE(versionOf(QStringLiteral("probe")), 0);
        int tables = -1;
        Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
            emu::Stmt q = d.sql("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'probe_%'");
            q.next();
            tables = int(q.integer(0));
        });
        QCOMPARE(tables, 0);
    }

    // ---- transactions ----

    // A model change is the model, its tables, its parameters and its serial number together.
    void failedModelChangeLeavesTheOldModel()
    {
        Control::setTableValue(18, 1, 7, QStringLiteral("ООО Ромашка"));
        Control::setModelParam(24, 40);
        EmulatorFixture::setSerial(QStringLiteral("0000000000001234"));
        const QString before = EmulatorFixture::nameOf(emu::MainDevice);
        // The parameters cannot be cleared: the change fails after the model and tables moved.
        execOnMain("CREATE TRIGGER keep_params BEFORE DELETE ON model_params BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(emu::StoreError, Control::setProfile(QStringLiteral("kelvory")));
        execOnMain("DROP TRIGGER keep_params");

        QCOMPARE(EmulatorFixture::nameOf(emu::MainDevice), before);
        QCOMPARE(Control::tableValue(18, 1, 7).toString(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(EmulatorFixture::serialOf(emu::MainDevice), QStringLiteral("0000000000001234"));
        TKestrel drv;
        drv.ModelParamNumber = 24;
        QCOMPARE(drv.ReadModelParamValue(), 0);
        QCOMPARE(drv.ModelParamValue.value().toInt(), 40);
    }

    // An operation that changed the register before it failed leaves nothing it wrote: here
    // opening a shift drops the open document, prints nothing yet and fails at the archive.
    void failedOperationRollsBack()
    {
        TKestrel drv;
        drv.ReportTypeInt = 0;
        QCOMPARE(drv.FNBeginRegistrationReport(), 0);
        drv.INN = QStringLiteral("123456789012");
        drv.KKTRegistrationNumber = QStringLiteral("0000000001008250");
        drv.TaxType = 1;
        drv.WorkMode = 0;
        EmulatorFixture::setSerial(QStringLiteral("12345"));
        QCOMPARE(drv.FNBuildRegistrationReport(), 0);
        drv.TagNumber = 1008;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("client@example.com");
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.beginDocument(fiscal::DocOpenSession); });
        QCOMPARE(drv.FNSendTag(), 0);
        Control::clearPaper();
        const fiscal::FnState before = fiscal::state();

        execOnMain("CREATE TRIGGER full_archive BEFORE INSERT ON fn_documents BEGIN SELECT RAISE(ABORT, 'archive full'); END");
        QCOMPARE(drv.OpenSession(), rc::StorageFailure);
        QVERIFY2(QString(drv.ResultCodeDescription).contains(QStringLiteral("archive full")),
                 qPrintable(QString(drv.ResultCodeDescription)));
        execOnMain("DROP TRIGGER full_archive");

        const fiscal::FnState after = fiscal::state();
        QCOMPARE(after.sessionState, before.sessionState);
        QCOMPARE(after.sessionNumber, before.sessionNumber);
        QCOMPARE(after.lastDocNumber, before.lastDocNumber);
        QCOMPARE(after.unconfirmedCount, before.unconfirmedCount);
        QCOMPARE(Control::printedLines(), QStringList());
        // The open document and its tag are still there: the next try carries them.
        QByteArray tags;
        Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
            const auto doc = d.openDocument();
            tags = doc ? doc->tlv : QByteArray();
        });
        QVERIFY(tags.contains("client@example.com"));
        QCOMPARE(drv.OpenSession(), 0);
        drv.DocumentNumber = int(before.lastDocNumber) + 1;
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.DocumentType.value(), int(fiscal::DocOpenSession));
    }

    // ---- a file shared with another program ----

    // Another program (a second register on the same file) meets a bad page and keeps the file
    // aside: this program's next operation works on the new file, not on the one kept aside, and
    // says once where that one is.
    void movedFileIsFollowed()
    {
        TKestrel drv;
        registerAndOpenShift(drv);
        QCOMPARE(closeReceipt(drv, 0, Currency::fromUnits(10000)), 0);
        const int last = drv.DocumentNumber;
        {
            emu::Device other(QStringLiteral("other"), mainFile());
            QCOMPARE(other.lastDocumentNumber(), 0); // opens the file
            other.operationFailed(kBadPage);
        }
        const QStringList kept = KeptAside(mainFile());
        QCOMPARE(kept.size(), 1);

        QCOMPARE(drv.FNGetStatus(), 0);
        const QString said = drv.ResultCodeDescription;
        QVERIFY2(said.startsWith(rc::text(0)) && said.count(kept.first()) == 1, qPrintable(said));
        QCOMPARE(drv.FNLifeState.value(), 1);
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        // Nothing reaches the kept file after it moved: the new register is not registered.
        QVERIFY(closeReceipt(drv, 0, Currency::fromUnits(10000)) != 0);
        closeRegisters();
        QCOMPARE(EmulatorFixture::lastDocumentIn(kept.first()), last);
    }

    // Two registers met a bad page in one file: the first keeps it aside and starts a new file;
    // the second finds another file at the path, leaves it there and works on it, telling of
    // the one file kept.
    void onlyTheFileFoundDamagedIsMoved()
    {
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.setValue(QStringLiteral("probe"), 1); });
        closeRegisters();
        emu::Device first(QStringLiteral("first"), mainFile());
        emu::Device second(QStringLiteral("second"), mainFile());
        QCOMPARE(first.value(QStringLiteral("probe")).toInt(), 1);
        QCOMPARE(second.value(QStringLiteral("probe")).toInt(), 1);
        first.operationFailed(kBadPage);
        const auto made = emu::fileIdAt(mainFile());
        QVERIFY(made);
        second.operationFailed(kBadPage);

        QCOMPARE(emu::fileIdAt(mainFile()), made);
        const QStringList kept = KeptAside(mainFile());
        QCOMPARE(kept.size(), 1);
        const emu::StateNotices notices = emu::takeStateNotices();
        emu::stateNoticesShown(notices.records);
        QVERIFY2(notices.text.count(kept.first()) == 1 && notices.text.contains(QStringLiteral("повреждён")),
                 qPrintable(notices.text));
        // Both work on the new file.
        second.setValue(QStringLiteral("probe"), 2);
        QCOMPARE(first.value(QStringLiteral("probe")).toInt(), 2);
    }

    // A program killed half-way through keeping a file aside: its record written, the file not
    // yet renamed (the record goes, nothing is told, the file stays in use), or the file renamed
    // and its log not yet (the log joins the kept file, which the next start tells of, never
    // replayed into the new file).
    void moveCutShort_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("record written") << false;
        QTest::newRow("file renamed") << true;
    }
    void moveCutShort()
    {
        QFETCH(bool, renamed);
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.setValue(QStringLiteral("probe"), 1); });
        closeRegisters();
        const QString kept = mainFile() + QStringLiteral(".damaged-20260101-000000");
        const QString record = mainFile() + QStringLiteral(".notice-moved.damaged-20260101-000000");
        const QByteArray log(4096, 'w');
        QVERIFY(WriteDamagedFile(record, QByteArrayLiteral("Файл состояния сохранён как ") + kept.toUtf8()));
        if (renamed) {
            QVERIFY(QFile::rename(mainFile(), kept));
            QVERIFY(WriteDamagedFile(mainFile() + QStringLiteral("-wal"), log));
        }

        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        const QString said = drv.ResultCodeDescription;
        QVERIFY(!QFileInfo::exists(record));
        QCOMPARE(QDir(Control::dataFolder()).entryList({QStringLiteral("*.notice-*")}), QStringList());
        int probe = 0;
        Control::withDevice(emu::MainDevice, [&probe](emu::Device &d) { probe = d.value(QStringLiteral("probe")).toInt(); });
        if (renamed) {
            QVERIFY2(said.count(kept) == 1, qPrintable(said));
            QCOMPARE(probe, 0);
            QFile wal(kept + QStringLiteral("-wal"));
            QVERIFY(wal.open(QIODevice::ReadOnly));
            QCOMPARE(wal.readAll(), log);
        } else {
            QCOMPARE(said, rc::text(0));
            QCOMPARE(probe, 1);
            QVERIFY(KeptAside(mainFile()).isEmpty());
        }
    }

    // Text reads back as it was stored, a leading U+FEFF (which UTF-8 readers like to drop as a
    // byte-order mark) and a NUL included.
    void textReadsBackWhole()
    {
        const QString text = QStringLiteral("\uFEFF\uFEFFКассир") + QChar(0) + QStringLiteral("x");
        Control::setTableValue(2, 3, 2, text);
        QCOMPARE(Control::tableValue(2, 3, 2).toString(), text);
    }
};

QTEST_GUILESS_MAIN(TestEmuStore)
#include "tst_EmuStore.moc"
