// Widget-free parts of the work-type, status-check, serial, FFD and OFD pages: the clock
// difference text, the serial in scanner text, the FFD 1.2 firmware rule and the OFD
// template files.

#include "wizard/core/FFDCheck.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/OFDTemplates.h"
#include "wizard/core/StatusChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace morwen;

namespace {

// Opening with WriteOnly empties the file first, so a test can write one path several times. The
// data reaches the disk when f closes at the end of the function. A failed QVERIFY here returns
// from this helper alone: the test is marked as failed, but its caller runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// Qt Test runs a slot that has a matching _data slot once for each row of it. What these tests
// write to disk goes below a QTemporaryDir, which is removed when the slot ends.
class TestWorkPageChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeDiff_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same second") << qint64(999) << "время совпадает" << true;
        // Below one minute the text starts with a blank, with nothing in place of the minutes.
        QTest::newRow("5 s") << qint64(5000) << " 5 сек." << false;
        // The sign is dropped and the fraction cut, not rounded away from zero: -5400 ms gives 5
        // seconds, not 6.
        QTest::newRow("-5 s") << qint64(-5400) << " 5 сек." << false;
        QTest::newRow("125 s") << qint64(125000) << "2 мин. 5 сек." << false;
        // Minutes are not carried into hours: 3600 s / 60 gives 60 minutes and 0 seconds.
        QTest::newRow("3600 s") << qint64(3600000) << "60 мин. 0 сек." << false;
        QTest::newRow("60 s") << qint64(60000) << "1 мин. 0 сек." << false;
    }
    void timeDiff()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, text);
        QFETCH(bool, equal);
        // One minute before midnight, so that the rows of 60 s and more end on the next day.
        // Comparing the times of day without the dates would fail on them.
        const QDateTime a(QDate(2024, 3, 5), QTime(23, 59, 0));
        // Starts as the opposite of the expected value, so the check passes only if the call
        // really sets it.
        bool isEqual = !equal;
        QCOMPARE(TimeDiffToStr(a, a.addMSecs(msecs), isEqual), text);
        QCOMPARE(isEqual, equal);
        // Swapping the two clocks must not change the text: it tells how far apart they are, not
        // which one is ahead.
        QCOMPARE(TimeDiffToStr(a.addMSecs(msecs), a, isEqual), text);
    }

    // With three or more items the third one is the serial. With fewer the text comes back whole,
    // so a serial typed by hand passes through unchanged.
    void extractSerial_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serial");
        QTest::newRow("scanner line") << "A1;B2;0012345678" << "0012345678";
        QTest::newRow("more items") << "A1;B2;0012345678;X" << "0012345678";
        QTest::newRow("two items") << "A1;0012345678" << "A1;0012345678";
        QTest::newRow("plain number") << "0012345678" << "0012345678";
        QTest::newRow("blank separates") << "A1 B2 0099" << "0099";
        // Quotes keep the semicolon inside the item. The items are A;1 then B2 then 77; a plain
        // split would make four and pick B2.
        QTest::newRow("quoted item") << "\"A;1\";B2;77" << "77";
        // The empty second item keeps its place, so 55 is still the third.
        QTest::newRow("empty item counts") << "A1;;55" << "55";
        QTest::newRow("empty") << "" << "";
    }
    void extractSerial()
    {
        QFETCH(QString, text);
        QFETCH(QString, serial);
        QCOMPARE(ExtractSerial(text), serial);
    }

    // A serial is blank when it holds nothing but zeros. One other character is enough to make it
    // count, be it a digit or a space.
    void blankSerial()
    {
        QVERIFY(IsBlankSerial(QString()));
        QVERIFY(IsBlankSerial(QStringLiteral("0000000000000000")));
        QVERIFY(!IsBlankSerial(QStringLiteral("0000000000000001")));
        QVERIFY(!IsBlankSerial(QStringLiteral("00 0")));
    }

    void ffd12Firmware_data()
    {
        QTest::addColumn<int>("uModel");
        QTest::addColumn<bool>("kelvory");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("supported");
        // The model number alone decides here: the same C.1 is refused for model 37 further down.
        QTest::newRow("model 152, old firmware") << 152 << false << "C.1" << true;
        QTest::newRow("Kelvory") << 45 << true << "C.1" << true;
        QTest::newRow("D.2") << 37 << false << "D.2" << true;
        QTest::newRow("C.3") << 37 << false << "C.3" << true;
        QTest::newRow("C.4") << 37 << false << "C.4" << true;
        QTest::newRow("E.3") << 37 << false << "E.3" << true;
        // C.3 and C.4 pass while C.1 and C.5 do not, so for the letter C the number is bounded on
        // both sides.
        QTest::newRow("C.5") << 37 << false << "C.5" << false;
        QTest::newRow("C.1") << 37 << false << "C.1" << false;
        QTest::newRow("E.4") << 37 << false << "E.4" << false;
        QTest::newRow("lower-case d") << 37 << false << "d.1" << false;
    }
    void ffd12Firmware()
    {
        QFETCH(int, uModel);
        QFETCH(bool, kelvory);
        QFETCH(QString, version);
        QFETCH(bool, supported);
        QCOMPARE(FirmwareSupportsFFD12(uModel, kelvory, version), supported);
    }

    void templateOrder()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/Templates");
        // A missing folder lists as empty.
        QVERIFY(TemplateFiles(folder).isEmpty());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(TemplateFiles(folder).isEmpty());
        // Created out of alphabetical order, with a file of another type among them, so neither
        // creation order nor an unfiltered listing can pass.
        for (const char *name : {"c.xml", "a.xml", "b ЗОЛВЕН (ОФД-Я).xml", "notes.txt"})
            writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), "<OFDParams/>");
        // A folder whose name ends in .xml must not be taken for a template.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("sub.xml")));
        QStringList names;
        for (const QString &path : TemplateFiles(folder))
            names << QFileInfo(path).fileName();
        // The ЗОЛВЕН template comes first although a.xml sorts before it; the others follow by
        // name.
        QCOMPARE(names, (QStringList{QStringLiteral("b ЗОЛВЕН (ОФД-Я).xml"), QStringLiteral("a.xml"), QStringLiteral("c.xml")}));
    }

    void templateRoundTrip()
    {
        QTemporaryDir dir;
        // Saving creates the missing folder.
        const QString path = dir.path() + QStringLiteral("/Morwen/Templates/t.xml");
        // Each value differs from the others, so two fields swapped on saving or loading would
        // show. The quotes and the ampersand in the name have to be escaped to survive the XML.
        const TOFDTemplate t{QStringLiteral("ofd.example.ru"), QStringLiteral("21101"), QStringLiteral("ООО \"ОФД\" & Ко"),
                             QStringLiteral("www.ofd.ru"),     QStringLiteral("7704211201"), QStringLiteral("www.nalog.gov.ru"),
                             QStringLiteral("km.example.ru"),  QStringLiteral("21102"), QStringLiteral("a@b.ru")};
        SaveTemplate(path, t);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // Indented, in the fixed order.
        QVERIFY(xml.contains("\n    <OFDServer>ofd.example.ru</OFDServer>\n    <OFDPort>21101</OFDPort>"));
        QVERIFY(xml.indexOf("<PortKM>") < xml.indexOf("<SenderEmail>"));
        const auto back = LoadTemplate(path);
        QVERIFY(back.has_value());
        QCOMPARE(back->OFDServer, t.OFDServer);
        QCOMPARE(back->OFDPort, t.OFDPort);
        QCOMPARE(back->OFDName, t.OFDName);
        QCOMPARE(back->OFDUrl, t.OFDUrl);
        QCOMPARE(back->INNOFD, t.INNOFD);
        QCOMPARE(back->TaxOfficeURL, t.TaxOfficeURL);
        QCOMPARE(back->ServerKM, t.ServerKM);
        QCOMPARE(back->PortKM, t.PortKM);
        QCOMPARE(back->SenderEmail, t.SenderEmail);
    }

    // The folders the templates go into are the owner's only, whatever the umask.
    void templateFoldersOwnerOnly()
    {
        QTemporaryDir dir;
        // Whether the variable was set is kept apart from its value, so that it can be unset again
        // afterwards instead of being left empty.
        const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
        // With no umask a plain mkdir gives mode 0777. Code that left the rights to the umask
        // would pass under 077 and fail here.
        const mode_t oldMask = ::umask(0);
        const QString folder = MakeTemplatesFolder();
        const QString chosen = dir.path() + QStringLiteral("/chosen/sub");
        SaveTemplate(chosen + QStringLiteral("/t.xml"), TOFDTemplate{});
        ::umask(oldMask);
        // The environment and the umask are put back before the first check, because a failing
        // check leaves the function at once and the later tests would run with the changed values.
        if (hadData)
            qputenv("XDG_DATA_HOME", oldData);
        else
            qunsetenv("XDG_DATA_HOME");

        QCOMPARE(folder, dir.path() + QStringLiteral("/data/TestKestrel/Morwen/Templates"));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // The parents created on the way are checked too, not just the last folder, for both ways
        // in: MakeTemplatesFolder and SaveTemplate to a chosen path.
        for (const QString &level : {dir.path() + QStringLiteral("/data"), dir.path() + QStringLiteral("/data/TestKestrel"),
                                     dir.path() + QStringLiteral("/data/TestKestrel/Morwen"), folder,
                                     dir.path() + QStringLiteral("/chosen"), chosen}) {
            // Checked first, since a path that does not exist has no permission bits and would
            // pass the next check.
            QVERIFY2(QFileInfo(level).isDir(), qPrintable(level));
            QVERIFY2((QFile::permissions(level) & others) == 0, qPrintable(level));
        }
    }

    void templateReading()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/t.xml");
        // Any order, unknown elements ignored, a missing child reads as empty.
        writeFile(path, "<OFDParams><SenderEmail>x@y</SenderEmail><Extra>1</Extra><OFDName>N</OFDName></OFDParams>");
        auto t = LoadTemplate(path);
        QVERIFY(t.has_value());
        QCOMPARE(t->OFDName, QStringLiteral("N"));
        QCOMPARE(t->SenderEmail, QStringLiteral("x@y"));
        QVERIFY(t->OFDServer.isEmpty());

        // Well-formed XML with another root element is not a template: the result is empty and
        // nothing is thrown.
        writeFile(path, "<Other><OFDName>N</OFDName></Other>");
        QVERIFY(!LoadTemplate(path).has_value());

        // OFDName is never closed. Malformed XML and a file that cannot be opened both throw, so a
        // caller has to handle an exception as well as an empty result.
        writeFile(path, "<OFDParams><OFDName>N</OFDParams>");
        QVERIFY_THROWS_EXCEPTION(EWizardError, LoadTemplate(path));
        QVERIFY_THROWS_EXCEPTION(EWizardError, LoadTemplate(dir.path() + QStringLiteral("/missing.xml")));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestWorkPageChecks)
#include "tst_WorkPageChecks.moc"
