/*
 * Checks that the version strings are built from the TESSEL_VERSION numbers, and that the
 * program's path and folder come out right both without and with a QCoreApplication. The appless
 * main creates no application object, so the last test makes its own, which lives only until that
 * test returns.
 */
#include "common/VersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtTest>

// Runs without an application object first: the file name must still be found.
class tst_VersionInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionShowsTheBuildPart();
    void fileNameWithoutApplication();
    void fileNameWithApplication();
};

void tst_VersionInfo::versionShowsTheBuildPart()
{
    const TVersionInfo info = GetFileVersionInfo();
    QCOMPARE(info.MajorVersion, TESSEL_VERSION_MAJOR);
    QCOMPARE(info.ProductBuild, TESSEL_VERSION_BUILD);
    const QString expected = QStringLiteral("%1.%2.%3").arg(TESSEL_VERSION_MAJOR).arg(TESSEL_VERSION_MINOR).arg(TESSEL_VERSION_BUILD);
    QCOMPARE(GetFileVersionInfoStr(), expected);
    QCOMPARE(GetModuleVersion(), expected);
}

void tst_VersionInfo::fileNameWithoutApplication()
{
    // With an instance alive this would only repeat the next test.
    QVERIFY(!QCoreApplication::instance());
    const QString fileName = GetModFileName();
    QVERIFY(QFileInfo(fileName).isAbsolute());
    QVERIFY(QFileInfo(fileName).isExecutable());
    QVERIFY(fileName.endsWith(QStringLiteral("tst_VersionInfo")));
    const QString folder = GetModuleFolder();
    QVERIFY(folder.endsWith(QLatin1Char('/')));
    // The folder keeps its trailing slash, so a file name can be appended directly.
    QCOMPARE(folder + QFileInfo(fileName).fileName(), fileName);
}

void tst_VersionInfo::fileNameWithApplication()
{
    // QCoreApplication refers to argc and argv for as long as it lives, so they are declared
    // before it and outlive it.
    int argc = 1;
    char name[] = "tst_VersionInfo";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCOMPARE(GetModFileName(), QCoreApplication::applicationFilePath());
    QCOMPARE(GetModuleFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

QTEST_APPLESS_MAIN(tst_VersionInfo)
#include "tst_VersionInfo.moc"
