// A state file the register cannot use: the user learns which file and why, a damaged one is
// kept aside and replaced (also when an operation meets a bad page inside it), and the
// properties dialog always opens and its reset is the way out, keeping the file it resets.

#include "support/EmulatorFixture.h"
#include "support/KeptAside.h"
#include "common/widgets/MessageBoxes.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/dialogs/KestrelDialogs.h"
#include "kestrel/dialogs/PropertiesDialog.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sqlite3.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kestrel;
using emu::Control;

namespace {

enum class Damage { RandomBytes, Truncated, ReadOnly, ParentIsFile };

QString mainFile() { return Control::dataFolder() + QStringLiteral("/emulator.sqlite"); }

// Closes every register, so the next operation opens its file again.
void closeRegisters() { Control::setDataFolder(Control::dataFolder()); }

// A file the register wrote, with an archive of several pages.
void writeHealthyFile()
{
    emu::fiscal::updateState([](emu::fiscal::FnState &s) { s.life = 3; });
    for (int i = 0; i < 300; ++i) {
        emu::fiscal::Document d;
        d.type = emu::fiscal::DocReceipt;
        d.sum = Currency::fromUnits(10000 * i);
        emu::fiscal::seedDocument(d);
    }
    closeRegisters();
}

// Root writes through file modes, so the file is made immutable then.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

bool isRoot() { return ::geteuid() == 0; }

int knownVersion(const QString &module)
{
    for (const emu::ModuleSchema &s : emu::engine().schemas())
        if (s.module == module)
            return int(s.steps.size());
    return -1;
}

// Opens the driver's properties dialog through the installed hook, ticks the factory reset and
// presses OK (or only cancels it). The text of the state label as the dialog opened (empty when
// hidden), and whether the dialog closed as accepted; a dialog that stays open is cancelled.
QPair<QString, bool> resetThroughTheDialog(TKestrel &drv, bool reset = true)
{
    installDialogs();
    QString shown;
    bool accepted = false;
    QTimer::singleShot(0, [&]() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<TKestrelPropertiesDialog *>(w)) {
                auto *state = dlg->findChild<QLabel *>(QStringLiteral("lblEmuState"));
                shown = state->isVisibleTo(dlg) ? state->text() : QString();
                if (!reset) {
                    dlg->reject();
                    return;
                }
                dlg->findChild<QCheckBox *>(QStringLiteral("chbEmuReset"))->setChecked(true);
                dlg->accept();
                accepted = dlg->result() == QDialog::Accepted;
                if (!accepted) {
                    shown = state->text();
                    dlg->reject();
                }
            }
    });
    if (drv.ShowProperties() != 0)
        shown = QStringLiteral("ShowProperties failed");
    return {shown, accepted};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of every table of a database file, by table.
QMap<QString, qint64> tableRows(const QString &path)
{
    QMap<QString, qint64> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QStringList tables;
        sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table'",
                     [](void *t, int, char **values, char **) {
                         static_cast<QStringList *>(t)->append(QString::fromUtf8(values[0]));
                         return 0;
                     }, &tables, nullptr);
        for (const QString &table : std::as_const(tables)) {
            const QByteArray count = "SELECT COUNT(*) FROM \"" + table.toUtf8() + "\"";
            sqlite3_exec(db, count.constData(),
                         [](void *n, int, char **values, char **) { *static_cast<qint64 *>(n) = atoll(values[0]); return 0; },
                         &rows[table], nullptr);
        }
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

class TestDamagedStateFile : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes; // the notice boxes the dialogs' hooks show
    int m_folder = 0;
    QString m_immutable;
    QString m_readOnly;

private Q_SLOTS:
    void initTestCase()
    {
        m_fx = std::make_unique<EmulatorFixture>();
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
    }
    void init()
    {
        Control::setDataFolder(m_fx->path() + QStringLiteral("/state-%1").arg(++m_folder));
        EmulatorFixture::reset();
    }
    void cleanup()
    {
        if (!m_immutable.isEmpty())
            setImmutable(m_immutable, false);
        m_immutable.clear();
        if (!m_readOnly.isEmpty())
            QFile::setPermissions(m_readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_readOnly.clear();
        setPropertiesDialog({});
        setTablesDialog({});
        setNoticeHook({});
        QCoreApplication::processEvents(); // boxes still queued go to the scripted boxes
        m_boxes->shown.clear();
    }

    void damagedStates_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("startsAfresh"); // kept aside, the register at factory state
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("resetRecreates");
        QTest::newRow("random bytes") << int(Damage::RandomBytes) << true << "file is not a database" << true;
        QTest::newRow("truncated") << int(Damage::Truncated) << true << "malformed" << true;
        // An immutable file cannot be moved aside either: the reset says why it failed.
        QTest::newRow("read-only") << int(Damage::ReadOnly) << false << "read-only" << !isRoot();
        QTest::newRow("folder under a file") << int(Damage::ParentIsFile) << false << "cannot create the folder" << false;
    }

    void damagedStates()
    {
        QFETCH(int, damage);
        QFETCH(bool, startsAfresh);
        QFETCH(QString, reason);
        QFETCH(bool, resetRecreates);

        QByteArray original;
        switch (Damage(damage)) {
        case Damage::RandomBytes: {
            closeRegisters();
            QDir().mkpath(Control::dataFolder());
            original.resize(8192);
            for (char &ch : original)
                ch = char(QRandomGenerator::global()->bounded(256));
            QVERIFY(WriteDamagedFile(mainFile(), original));
            break;
        }
        case Damage::Truncated: {
            writeHealthyFile();
            QFile f(mainFile());
            QVERIFY(f.resize(f.size() / 2));
            original = readAll(mainFile());
            break;
        }
        case Damage::ReadOnly:
            writeHealthyFile();
            QVERIFY(QFile::setPermissions(mainFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            if (isRoot()) {
                QVERIFY(setImmutable(mainFile(), true));
                m_immutable = mainFile();
            }
            break;
        case Damage::ParentIsFile: {
            QFile blocker(m_fx->path() + QStringLiteral("/blocker-%1").arg(m_folder));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("not a folder");
            blocker.close();
            Control::setDataFolder(blocker.fileName() + QStringLiteral("/emulator"));
            break;
        }
        }

        // One operation: the description names the file and the storage engine's reason.
        TKestrel drv;
        const int code = drv.FNGetStatus();
        const QString description = drv.ResultCodeDescription;
        QVERIFY2(description.contains(mainFile()) && description.contains(reason), qPrintable(description));
        if (startsAfresh) {
            QCOMPARE(code, 0);
            QCOMPARE(drv.FNLifeState.value(), 1);
            QVERIFY2(description.startsWith(rc::text(0)), qPrintable(description));
            const QStringList aside = KeptAside(mainFile());
            QCOMPARE(aside.size(), 1);
            QVERIFY(description.contains(aside.first()));
            QCOMPARE(readAll(aside.first()), original);
            // Said once.
            QCOMPARE(drv.FNGetStatus(), 0);
            QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        } else {
            QCOMPARE(code, rc::StorageFailure);
            QVERIFY(description.startsWith(rc::text(rc::StorageFailure)));
            QVERIFY(KeptAside(mainFile()).isEmpty());
        }

        // The dialog opens whatever the file's condition; its reset is the way out.
        const auto [shownReason, resetAccepted] = resetThroughTheDialog(drv);
        QCOMPARE(resetAccepted, resetRecreates);
        if (!startsAfresh)
            QVERIFY2(shownReason.contains(mainFile()), qPrintable(shownReason));

        if (resetRecreates) {
            QCOMPARE(drv.FNGetStatus(), 0);
            QCOMPARE(drv.FNLifeState.value(), 1);
            QVERIFY(QFileInfo(mainFile()).isWritable());
            // A read-only file is kept too: nothing of the user's is deleted.
            QCOMPARE(KeptAside(mainFile()).size(), 1);
        } else {
            QCOMPARE(drv.FNGetStatus(), rc::StorageFailure);
        }
    }

    // A receipt database query as the first call opens the file outside a register operation:
    // its own result says the file was kept aside, and the box comes once.
    void movedAsideSaidByAReceiptDbQuery()
    {
        closeRegisters();
        QVERIFY(QDir().mkpath(Control::dataFolder()));
        QVERIFY(WriteDamagedFile(mainFile()));
        installDialogs();
        TKestrel drv;
        drv.DocumentNumber = 1;
        drv.DBFindDocument();
        const QString said = drv.ResultCodeDescription;
        const QStringList aside = KeptAside(mainFile());
        QCOMPARE(aside.size(), 1);
        QVERIFY2(said.contains(aside.first()), qPrintable(said));
        QTRY_COMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes->shown.size(), 1);
    }

    // Files SQLite opens but the register cannot use: every operation fails until the factory
    // reset, which always ends with a working register. Lost tables and columns are made anew
    // in place, after the file was copied aside whole; a newer program's file is named with its
    // versions, kept aside untouched and replaced. The next operation says where the old file is,
    // once, in its result and in a box.
    void resetEndsWithAWorkingRegister_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("newer");
        QTest::newRow("fn_documents dropped") << "DROP TABLE fn_documents" << false;
        QTest::newRow("kv dropped") << "DROP TABLE kv" << false;
        QTest::newRow("column dropped from kv") << "ALTER TABLE kv DROP COLUMN kind" << false;
        QTest::newRow("newer version") << "UPDATE schema_versions SET version = 99 WHERE module = 'fn'" << true;
    }

    void resetEndsWithAWorkingRegister()
    {
        QFETCH(QString, damage);
        QFETCH(bool, newer);
        writeHealthyFile();
        EmulatorFixture::execOnFile(mainFile(), damage.toUtf8().constData());
        const QMap<QString, qint64> held = tableRows(mainFile());
        QVERIFY(held.value(QStringLiteral("fn_documents")) == 300 || !held.contains(QStringLiteral("fn_documents")));
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), rc::StorageFailure);
        QCOMPARE(drv.GetShortECRStatus(), rc::StorageFailure);

        const auto [shown, accepted] = resetThroughTheDialog(drv);
        QVERIFY2(accepted, qPrintable(shown));
        QString keptName;
        if (newer) {
            const QString versions = QStringLiteral("версии 99, эта версия программы знает версии до %1").arg(knownVersion(QStringLiteral("fn")));
            QVERIFY2(shown.contains(QStringLiteral("более новой версией программы")) && shown.contains(versions),
                     qPrintable(shown));
            const QStringList kept = KeptAside(mainFile(), QStringLiteral("newer"));
            QCOMPARE(kept.size(), 1);
            // Kept as it was: a newer program still opens it.
            int version = 0;
            const QString keptFile = kept.first();
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(keptFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_exec(db, "SELECT version FROM schema_versions WHERE module = 'fn'",
                         [](void *v, int, char **values, char **) { *static_cast<int *>(v) = atoi(values[0]); return 0; },
                         &version, nullptr);
            sqlite3_close(db);
            QCOMPARE(version, 99);
            keptName = kept.first();
        } else {
            QVERIFY2(shown.isEmpty() || shown.contains(mainFile()), qPrintable(shown));
            // The copy holds every row the file held, the archive among them.
            const QStringList kept = KeptAside(mainFile(), QStringLiteral("*"));
            QCOMPARE(kept, KeptAside(mainFile()));
            QCOMPARE(kept.size(), 1);
            QCOMPARE(tableRows(kept.first()), held);
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                              | QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(QFile::permissions(kept.first()) & others,
                     QFile::Permissions());
            keptName = kept.first();
        }
        // Told by the dialog's own call, once.
        const QString said = drv.ResultCodeDescription;
        QVERIFY2(said.contains(keptName), qPrintable(said));
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCOMPARE(drv.FNLifeState.value(), 1);
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QTRY_COMPARE(m_boxes->shown.size(), 1);
        QVERIFY2(m_boxes->shown.first().text.contains(keptName), qPrintable(m_boxes->shown.first().text));
    }

    // The driver's dialog as the first action (Tarvik's "Свойства драйвера", Morwen's "Настройки
    // драйвера", which closes the link first) opens the register outside a link: a damaged file
    // it meets is kept aside and told by the dialog's own call, once, in a box.
    void dialogAsTheFirstActionTells_data()
    {
        QTest::addColumn<bool>("disconnectFirst");
        QTest::newRow("Tarvik") << false;
        QTest::newRow("Morwen") << true;
    }

    void dialogAsTheFirstActionTells()
    {
        QFETCH(bool, disconnectFirst);
        closeRegisters();
        QVERIFY(QDir().mkpath(Control::dataFolder()));
        QVERIFY(WriteDamagedFile(mainFile()));
        TKestrel drv;
        if (disconnectFirst)
            QCOMPARE(drv.Disconnect(), 0);
        const auto [shown, accepted] = resetThroughTheDialog(drv, false);
        QVERIFY(!accepted);
        const QStringList aside = KeptAside(mainFile());
        QCOMPARE(aside.size(), 1);
        const QString said = drv.ResultCodeDescription;
        QVERIFY2(said.count(aside.first()) == 1 && said.contains(QStringLiteral("повреждён")), qPrintable(said));
        QTRY_COMPARE(m_boxes->shown.size(), 1);
        QVERIFY2(m_boxes->shown.first().text.contains(aside.first()), qPrintable(m_boxes->shown.first().text));
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes->shown.size(), 1);
    }

    // The operator's reset of a working file keeps it first, whole, when it holds anything:
    // told by the dialog's call. A file that holds nothing yet is reset without a copy.
    void resetKeepsACopy_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents") << true;
        QTest::newRow("nothing yet") << false;
    }

    void resetKeepsACopy()
    {
        QFETCH(bool, documents);
        if (documents)
            writeHealthyFile();
        else
            QCOMPARE(TKestrel().FNGetStatus(), 0);
        closeRegisters();
        const QMap<QString, qint64> held = tableRows(mainFile());
        TKestrel drv;
        const auto [shown, accepted] = resetThroughTheDialog(drv);
        QVERIFY2(accepted, qPrintable(shown));
        const QString said = drv.ResultCodeDescription;
        const QStringList kept = KeptAside(mainFile(), QStringLiteral("*"));
        if (documents) {
            QCOMPARE(kept.size(), 1);
            QCOMPARE(kept, KeptAside(mainFile(), QStringLiteral("reset")));
            QCOMPARE(tableRows(kept.first()), held);
            QVERIFY2(said.count(kept.first()) == 1 && said.contains(QStringLiteral("сброшен к заводскому состоянию")),
                     qPrintable(said));
            QTRY_COMPARE(m_boxes->shown.size(), 1);
        } else {
            QCOMPARE(kept, QStringList());
            QCOMPARE(said, rc::text(0));
        }
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCOMPARE(drv.FNLifeState.value(), 1);
    }

    // A page damaged inside the file, which the check at open does not read: operations that
    // do not touch it answer as ever; the first that meets it keeps the file aside as it was and
    // the register starts afresh, as at open, said in its result and once in a box. Met by a
    // document read, or by the receipt database's catch-up walking the archive at the first call.
    void damagedPageInside_data()
    {
        QTest::addColumn<bool>("receiptDbHoldsTheArchive");
        QTest::newRow("met by a document read") << true;
        QTest::newRow("met by the catch-up") << false;
    }

    void damagedPageInside()
    {
        QFETCH(bool, receiptDbHoldsTheArchive);
        writeHealthyFile();
        const QString receipts = m_fx->path() + QStringLiteral("/receipts-%1").arg(m_folder);
        QVERIFY(QDir().mkpath(receipts));
        if (receiptDbHoldsTheArchive) {
            TKestrel drv;
            drv.DBFilePath = receipts;
            QCOMPARE(drv.GetShortECRStatus(), 0);
        }
        closeRegisters();
        const auto [page, pageSize] = EmulatorFixture::spoilArchivePage(mainFile());
        QVERIFY(page > 1 && pageSize > 0);
        installDialogs();

        TKestrel drv;
        drv.DBFilePath = receipts;
        int code = drv.GetShortECRStatus();
        QCOMPARE(code, 0);
        QString said = drv.ResultCodeDescription;
        if (receiptDbHoldsTheArchive) {
            QCOMPARE(said, rc::text(0));
            QVERIFY(KeptAside(mainFile()).isEmpty());
            for (int number = 1; number <= 300 && code == 0; ++number) {
                drv.DocumentNumber = number;
                code = drv.FNRequestFiscalDocumentTLV();
            }
            QCOMPARE(code, rc::StorageFailure);
            said = drv.ResultCodeDescription;
            QVERIFY2(said.contains(QStringLiteral("повреждён")), qPrintable(said));
        }
        const QStringList aside = KeptAside(mainFile());
        QCOMPARE(aside.size(), 1);
        // As the operations left it (committed before the move), the bad page as it was found.
        QCOMPARE(readAll(aside.first()).mid(qint64(page - 1) * pageSize, pageSize),
                 QByteArray(pageSize, '\xFF'));
        const QString notice = QStringLiteral("Файл состояния %1 повреждён").arg(mainFile());
        QVERIFY2(said.contains(notice) && said.contains(aside.first()) && said.contains(QStringLiteral("заводского состояния")),
                 qPrintable(said));
        QTRY_COMPARE(m_boxes->shown.size(), 1);
        QVERIFY2(m_boxes->shown.first().text.contains(notice) && m_boxes->shown.first().text.contains(aside.first()),
                 qPrintable(m_boxes->shown.first().text));

        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCOMPARE(drv.FNLifeState.value(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes->shown.size(), 1);
    }

    // The description of -20 says what failed, in Russian, with the engine's text after it.
    void storageFailureSaysWhat_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("engine");
        QTest::newRow("full disk") << "full" << "нет места на диске" << "database or disk is full";
        QTest::newRow("read-only folder") << "read-only folder" << "только для чтения" << "unable to open";
    }

    void storageFailureSaysWhat()
    {
        QFETCH(QString, condition);
        QFETCH(QString, said);
        QFETCH(QString, engine);
        writeHealthyFile(); // and closed: no journal files left beside it
        TKestrel drv;
        int code = 0;
        if (condition == QLatin1String("full")) {
            QCOMPARE(drv.GetShortECRStatus(), 0);
            const auto unlimited = EmulatorFixture::stateFileCannotGrow();
            drv.StringForPrinting = QString(40, QLatin1Char('x'));
            for (int i = 0; i < 20000 && code == 0; ++i)
                code = drv.PrintString();
        } else {
            const QString folder = Control::dataFolder();
            if (isRoot()) {
                QVERIFY(setImmutable(folder, true));
                m_immutable = folder;
            } else {
                QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
                m_readOnly = folder;
            }
            code = drv.GetShortECRStatus();
        }
        QCOMPARE(code, rc::StorageFailure);
        const QString description = drv.ResultCodeDescription;
        QVERIFY2(description.startsWith(rc::text(rc::StorageFailure) + QStringLiteral(": файл ") + mainFile() + QStringLiteral(": ") + said),
                 qPrintable(description));
        QVERIFY2(description.contains(engine), qPrintable(description));
        QVERIFY(KeptAside(mainFile()).isEmpty());
    }
};

QTEST_MAIN(TestDamagedStateFile)
#include "tst_DamagedStateFile.moc"
