#pragma once
// The faces pages are measured with, loaded from Debian's files (scripts/setup-debian.sh installs
// their packages) beside the installed fonts, so a fit test does not depend on what else the
// machine has or which face "monospace" turns out to be.

#include "shell/forms/FixedFont.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtTest>

// The fixed-pitch faces "monospace" or "Courier New" commonly turn out to be on a desktop.
inline QStringList CommonFixedFaces()
{
    return {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"), QStringLiteral("Liberation Mono")};
}

// The face at 9 points; a face's first file found is loaded, once. Fails the running test when
// the face is missing: callers check QTest::currentTestFailed() before using the font.
inline QFont PinnedFont(const QString &Family)
{
    static const QHash<QString, QStringList> files = {
        {QStringLiteral("DejaVu Sans"), {QStringLiteral("dejavu/DejaVuSans.ttf")}},
        {QStringLiteral("DejaVu Sans Mono"), {QStringLiteral("dejavu/DejaVuSansMono.ttf")}},
        {QStringLiteral("Noto Sans Mono"), {QStringLiteral("noto/NotoSansMono-Regular.ttf")}},
        {QStringLiteral("Liberation Mono"),
         {QStringLiteral("liberation2/LiberationMono-Regular.ttf"), QStringLiteral("liberation/LiberationMono-Regular.ttf")}},
    };
    static QSet<QString> loaded;
    const QStringList candidates = files.value(Family);
    for (const QString &file : candidates) {
        if (loaded.contains(Family))
            break;
        const QString path = QStringLiteral("/usr/share/fonts/truetype/") + file;
        if (QFile::exists(path) && QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path)).contains(Family))
            loaded << Family;
    }
    QFont font(Family, 9);
    [&] {
        QVERIFY2(loaded.contains(Family), qPrintable(QStringLiteral("%1 is not installed (/usr/share/fonts/truetype/%2): "
                                                                     "run scripts/setup-debian.sh")
                                                          .arg(Family, candidates.value(0))));
        QCOMPARE(QFontInfo(font).family(), Family);
    }();
    return font;
}

// A desktop session's fonts until the returned guard ends: DejaVu Sans (what "Sans Serif" at 9
// points is without settings of its own) for the application, FixedFace for the fixed-pitch
// views. When a face is missing the running test has failed and nothing is pinned.
inline auto PinDesktopFonts(const QString &FixedFace)
{
    const QFont oldFont = QApplication::font();
    const QFont proportional = PinnedFont(QStringLiteral("DejaVu Sans"));
    const QFont fixed = PinnedFont(FixedFace);
    if (!QTest::currentTestFailed()) {
        QApplication::setFont(proportional);
        SetFixedPitchFont(fixed);
    }
    return qScopeGuard([oldFont] {
        QApplication::setFont(oldFont);
        ResetFixedPitchFont();
    });
}
