// A state file the register cannot use: the user learns which file and why, a damaged one is
// kept aside and replaced, and the properties dialog always opens and its reset is the way out.

#include "support/EmulatorFixture.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/dialogs/KestrelDialogs.h"
#include "kestrel/dialogs/PropertiesDialog.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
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

QStringList keptAside() { return QDir(Control::dataFolder()).entryList({QStringLiteral("emulator.sqlite.damaged-*")}); }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDamagedStateFile : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;
    int m_folder = 0;
    QString m_immutable;

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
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
        setPropertiesDialog({});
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
            QFile f(mainFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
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
            const QStringList aside = keptAside();
            QCOMPARE(aside.size(), 1);
            QVERIFY(description.contains(aside.first()));
            QCOMPARE(readAll(Control::dataFolder() + QLatin1Char('/') + aside.first()), original);
            // Said once.
            QCOMPARE(drv.FNGetStatus(), 0);
            QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        } else {
            QCOMPARE(code, rc::StorageFailure);
            QVERIFY(description.startsWith(rc::text(rc::StorageFailure)));
            QVERIFY(keptAside().isEmpty());
        }

        // The dialog opens whatever the file's condition; its reset is the way out.
        installDialogs();
        QString shownReason;
        bool resetAccepted = false;
        QTimer::singleShot(0, this, [&]() {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dlg = qobject_cast<TKestrelPropertiesDialog *>(w)) {
                    auto *state = dlg->findChild<QLabel *>(QStringLiteral("lblEmuState"));
                    shownReason = state->isVisibleTo(dlg) ? state->text() : QString();
                    dlg->findChild<QCheckBox *>(QStringLiteral("chbEmuReset"))->setChecked(true);
                    dlg->accept();
                    resetAccepted = dlg->result() == QDialog::Accepted;
                    if (!resetAccepted) {
                        shownReason = state->text();
                        dlg->reject();
                    }
                }
        });
        QCOMPARE(drv.ShowProperties(), 0);
        QCOMPARE(resetAccepted, resetRecreates);
        if (!startsAfresh)
            QVERIFY2(shownReason.contains(mainFile()), qPrintable(shownReason));

        if (resetRecreates) {
            QCOMPARE(drv.FNGetStatus(), 0);
            QCOMPARE(drv.FNLifeState.value(), 1);
            QVERIFY(QFileInfo(mainFile()).isWritable());
            // A read-only file is kept too: nothing of the user's is deleted.
            QCOMPARE(keptAside().size(), 1);
        } else {
            QCOMPARE(drv.FNGetStatus(), rc::StorageFailure);
        }
    }
};

QTEST_MAIN(TestDamagedStateFile)
#include "tst_DamagedStateFile.moc"
