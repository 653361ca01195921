#pragma once
// Points the emulated registers and the driver's stored settings at a temporary folder and
// brings every register to its factory state, so tests never touch the user's data.

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDevice.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QPair>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

class EmulatorFixture
{
public:
    EmulatorFixture()
    {
        // Before the first QSettings or QStandardPaths use of the test program. Not Qt's test
        // mode: it puts every test program in one shared folder, and the tests run in parallel.
        qputenv("XDG_CONFIG_HOME", QByteArray(m_dir.path().toLocal8Bit() + "/config"));
        qputenv("XDG_DATA_HOME", QByteArray(m_dir.path().toLocal8Bit() + "/data"));
        kestrel::emu::Control::setDataFolder(emulatorFolder());
        kestrel::emu::Control::resetAll();
    }

    QString path() const { return m_dir.path(); }
    QString emulatorFolder() const { return m_dir.path() + QStringLiteral("/emulator"); }

    // Factory state between test functions.
    static void reset() { kestrel::emu::Control::resetAll(); }

    // The register's clock at At, running on from there: the dates a test reads do not
    // depend on the day it runs, nor on midnight passing while it runs.
    static void setClock(const QDateTime &At, const QString &id = kestrel::emu::MainDevice)
    {
        kestrel::emu::Control::setClockOffset(QDateTime::currentDateTime().secsTo(At), id);
    }

    // The code of the last call that reached a register (-999: none). The port's unlocking
    // does not reach one, so a test holding the port still sees the code it ended with.
    static int lastCallCode()
    {
        const auto calls = kestrel::emu::Control::calls();
        return calls.isEmpty() ? -999 : calls.last().code;
    }

    // The register's serial number as it stands in its answers.
    static void setSerial(const QString &serial, const QString &id = kestrel::emu::MainDevice)
    {
        kestrel::emu::Control::withDevice(id,
                                          [&](kestrel::emu::Device &d) { d.setValue(QStringLiteral("serial"), serial); });
    }
    static QString serialOf(const QString &id)
    {
        QString serial;
        kestrel::emu::Control::withDevice(id, [&serial](kestrel::emu::Device &d) { serial = d.serialNumber(); });
        return serial;
    }
    // The model name of the register's profile.
    static QString nameOf(const QString &id)
    {
        QString name;
        kestrel::emu::Control::withDevice(id, [&name](kestrel::emu::Device &d) { name = d.profile().name; });
        return name;
    }

    // Runs SQL on a state file no register has open (close them first).
    static void execOnFile(const QString &path, const char *sql)
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        const QString msg = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(msg));
    }

    // The last FN document of a state file no register has open (-1: none could be read).
    static int lastDocumentIn(const QString &path)
    {
        sqlite3 *db = nullptr;
        int last = -1;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "SELECT COALESCE(MAX(number), 0) FROM fn_documents",
                         [](void *n, int, char **values, char **) { *static_cast<int *>(n) = atoi(values[0]); return 0; },
                         &last, nullptr);
        sqlite3_close(db);
        return last;
    }

    // Overwrites with 0xFF bytes the page in the middle of the FN archive's leaves of a state
    // file no register has open: a bad page inside a whole file, which the check at open does not
    // read. The page's number and the page size; {0, 0} when it could not be done.
    static QPair<int, int> spoilArchivePage(const QString &path)
    {
        sqlite3 *db = nullptr;
        QList<int> pages;
        int pageSize = 0;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_exec(db, "SELECT pageno FROM dbstat WHERE name = 'fn_documents' AND pagetype = 'leaf' ORDER BY pageno",
                         [](void *p, int, char **values, char **) { static_cast<QList<int> *>(p)->append(atoi(values[0])); return 0; },
                         &pages, nullptr);
            sqlite3_exec(db, "PRAGMA page_size",
                         [](void *n, int, char **values, char **) { *static_cast<int *>(n) = atoi(values[0]); return 0; },
                         &pageSize, nullptr);
        }
        sqlite3_close(db);
        const int page = pages.value(pages.size() / 2);
        QFile f(path);
        // Inside: the file stays whole.
        if (page <= 1 || pageSize <= 0 || !f.open(QIODevice::ReadWrite) || qint64(page) * pageSize >= f.size()
            || !f.seek(qint64(page - 1) * pageSize) || f.write(QByteArray(pageSize, '\xFF')) != pageSize)
            return {0, 0};
        return {page, pageSize};
    }

    // The register's state file may not grow (a full disk, to the storage engine) until the
    // registers are closed, which the guard does.
    [[nodiscard]] static auto stateFileCannotGrow(const QString &id = kestrel::emu::MainDevice)
    {
        kestrel::emu::Control::withDevice(id, [](kestrel::emu::Device &d) {
            kestrel::emu::Stmt pages = d.sql("PRAGMA page_count");
            pages.next();
            kestrel::emu::execSql(d.db(), QByteArray("PRAGMA max_page_count = " + QByteArray::number(pages.integer(0))).constData());
        });
        return qScopeGuard([] { kestrel::emu::Control::setDataFolder(kestrel::emu::Control::dataFolder()); });
    }

private:
    QTemporaryDir m_dir;
};
