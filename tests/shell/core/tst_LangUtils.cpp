// The language file, the per-user folder and the gettext catalogues.

#include "support/ShellFixture.h"
#include "support/SpoiltSettings.h"

#include "shell/core/DriverTypes.h"
#include "shell/core/LangUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>

namespace {

// A compiled catalogue (a .mo file) of its header and one pair, in either byte order.
QByteArray compiledCatalogue(bool BigEndian, const QByteArray &Id, const QByteArray &Text)
{
    const QByteArray header("Content-Type: text/plain; charset=UTF-8\n");
    QByteArray data;
    // Appends one 32-bit field byte by byte, so the result doesn't depend on the machine's own
    // byte order. The cast to char drops the higher bits: for 28 the little-endian form is 1C 00
    // 00 00 and the big-endian form 00 00 00 1C.
    const auto word = [&](quint32 Value) {
        for (int i = 0; i < 4; ++i)
            data.append(char(BigEndian ? Value >> (24 - 8 * i) : Value >> (8 * i)));
    };
    // Seven words make the 28-byte header and each table entry is a length and an offset, 8 bytes,
    // so the texts start at 28 + 32 = 60.
    const quint32 strings = 28 + 2 * 16; // the header, then two tables of two entries
    // The magic number of the gettext format. It is written in the chosen byte order like the
    // other fields, which is how a reader learns the order of the file.
    word(0x950412de);
    word(0);
    word(2);
    // The table of ids starts right behind the header at 28, and the table of translations 16
    // bytes later at 44.
    word(28);
    word(28 + 16);
    // A hash table of size 0, that is none; the offset after it is only a placeholder with nothing
    // to point at.
    word(0);
    word(strings);
    // Entries of the id table. The empty id comes first because the format keeps ids sorted, and
    // its translation is the catalogue's header text.
    word(0); // the empty id
    word(strings);
    word(Id.size());
    // Lengths leave out the closing zero byte but offsets must count it. For the 14-byte id
    // "Закрыть" and the 40-byte header, the id is at 61, the header at 61 + 14 + 1 = 76 and the
    // translation at 76 + 40 + 1 = 117.
    word(strings + 1);
    word(header.size());
    word(strings + 1 + Id.size() + 1);
    word(Text.size());
    word(strings + 1 + Id.size() + 1 + header.size() + 1);
    // The order here must match the offsets above: the empty id is the lone zero byte at 60, then
    // come the id, the header and the translation, each closed by a zero.
    data += '\0' + Id + '\0' + header + '\0' + Text + '\0';
    return data;
}

} // namespace

class tst_LangUtils : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }
    void init() { m_env->reset(); }
    void cleanupTestCase()
    {
        SetLocaleFolderOverride(QString());
        UseLanguage(QStringLiteral("RU"));
    }

    void userFolderIsCreated()
    {
        const QString expected = m_env->configFolder() + QStringLiteral("/Orvella/Kestrel");
        // Removed first, so that the folder found below can only have been made by
        // GetUserOrvellaPath() itself.
        QDir(expected).removeRecursively();
        QCOMPARE(GetUserOrvellaPath(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(GetLanguageParamsFileName(), expected + QStringLiteral("/locale.ini"));
    }

    void languageFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("EN") << QByteArray("[Locale]\nLang=EN\n") << "EN";
        QTest::newRow("RU") << QByteArray("[Locale]\nLang=RU\n") << "RU";
        // The value is matched with its case, and whatever isn't recognised falls back to RU.
        QTest::newRow("lower-case en") << QByteArray("[Locale]\nLang=en\n") << "RU";
        QTest::newRow("DE") << QByteArray("[Locale]\nLang=DE\n") << "RU";
        QTest::newRow("no value") << QByteArray("[Locale]\nOther=EN\n") << "RU";
        QTest::newRow("other section") << QByteArray("[Other]\nLang=EN\n[Locale]\n") << "RU";
        QTest::newRow("blanks") << QByteArray("[Locale]\r\nLang = EN\r\n") << "EN";
        QTest::newRow("not an ini file") << QByteArray("\x01\x02[[[=\n") << "RU";
        QTest::newRow("no file") << QByteArray() << "RU";
        // The whole file is read, not a first part of it.
        QTest::newRow("after 100 KiB of other lines")
            << QByteArray("[Other]\n" + QByteArray("A=1\n").repeated(25600) + "[Locale]\nLang=EN\n") << "EN";
    }

    void languageFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // Empty content stands for no file at all: nothing is written, and the row relies on the
        // state that init() restored.
        if (!content.isEmpty())
            ShellFixture::writeLanguageFile(content);
        QCOMPARE(GetLanguage(), expected);
    }

    void newLanguageTakesEffectAtNextStart()
    {
        // This first call fills the cache. SetLanguage() then changes the file alone, so the
        // running program keeps RU until the cache is dropped.
        QCOMPARE(GetLanguage(), QStringLiteral("RU"));
        SetLanguage(QStringLiteral("EN"));
        QVERIFY(QFile::exists(GetLanguageParamsFileName()));
        QCOMPARE(GetLanguage(), QStringLiteral("RU"));
        ResetLanguageCache(); // the next start
        QCOMPARE(GetLanguage(), QStringLiteral("EN"));
        // The same rule the other way: EN is cached by now, and a file rewritten from outside
        // doesn't change the answer.
        ShellFixture::writeLanguageFile("[Locale]\nLang=RU\n");
        QCOMPARE(GetLanguage(), QStringLiteral("EN"));
    }

    void setLanguageKeepsTheRestOfTheFile()
    {
        // Lang stands between other keys and sections, so a writer that rebuilds the file,
        // reorders it or drops unknown lines fails the byte-for-byte comparison.
        ShellFixture::writeLanguageFile("[Other]\nA=1\n[Locale]\nLang=RU\nB=2\n[Last]\nC=3\n");
        SetLanguage(QStringLiteral("EN"));
        QFile file(GetLanguageParamsFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Other]\nA=1\n[Locale]\nLang=EN\nB=2\n[Last]\nC=3\n"));
        file.close();
        // Without a [Locale] section, the section and its key are added at the end.
        ShellFixture::writeLanguageFile("[Other]\nA=1\n");
        SetLanguage(QStringLiteral("EN"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Other]\nA=1\n[Locale]\nLang=EN\n"));
        ResetLanguageCache();
        QCOMPARE(GetLanguage(), QStringLiteral("EN"));
    }

    // A file longer than any first part keeps all its lines.
    void setLanguageKeepsALongFile()
    {
        // 8 + 25600 * 4 = 102408 bytes come before the section that has to be found and changed.
        const QByteArray other = "[Other]\n" + QByteArray("A=1\n").repeated(25600);
        ShellFixture::writeLanguageFile(other + "[Locale]\nLang=RU\n");
        // SetLanguage() returns an empty string on success and the reason on refusal.
        QCOMPARE(SetLanguage(QStringLiteral("EN")), QString());
        QFile file(GetLanguageParamsFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), other + "[Locale]\nLang=EN\n");
    }

    // A file skipped as a settings file is neither read nor written: the language is Russian,
    // and a new choice is refused with the reason, the file left as it was.
    void skippedFileIsLeftAsItIs_data()
    {
        QTest::addColumn<Spoilt>("how");
        QTest::newRow("FIFO") << Spoilt::Fifo;
        QTest::newRow("over the limit") << Spoilt::OverLimit;
    }
    void skippedFileIsLeftAsItIs()
    {
        QFETCH(Spoilt, how);
        ShellFixture::writeLanguageFile("[Locale]\nLang=EN\n");
        const SpoiltSettingsFile file(how, GetLanguageParamsFileName());
        // Taken after the file was spoilt and before the first call under test, so the last check
        // covers both the read and the refused write.
        const QString before = file.onDisk();
        QCOMPARE(GetLanguage(), QStringLiteral("RU"));
        const QString refusal = SetLanguage(QStringLiteral("EN"));
        // The reason must name the file in double quotes; the empty string of a successful call
        // fails here as well.
        QVERIFY2(refusal.contains(u'"' + file.path() + u'"'), qPrintable(refusal));
        QVERIFY(!file.blocked());
        QCOMPARE(file.onDisk(), before);
    }

    void catalogueLookup()
    {
        // The catalogue must win even under the "C" locale, where glibc ignores LANGUAGE.
        std::setlocale(LC_MESSAGES, "C");
        BindTranslationDomain();
        QCOMPARE(BoundLocaleFolder(), ShellFixture::buildLocaleFolder());
        UseLanguage(QStringLiteral("EN"));
        QCOMPARE(Translate("Закрыть"), QStringLiteral("Close"));
        QCOMPARE(GetRes("мс"), QStringLiteral("ms"));
        QCOMPARE(Translate(QStringLiteral("Тест драйвера")), QStringLiteral("Driver test"));
        QCOMPARE(Translate("Текст, которого нет в каталоге"), QStringLiteral("Текст, которого нет в каталоге"));
        // In gettext the empty id belongs to the catalogue's header, so a plain lookup would
        // return that header instead of an empty text.
        QCOMPARE(Translate(""), QString());
        QCOMPARE(Translate(QString()), QString());
        UseLanguage(QStringLiteral("RU"));
        QCOMPARE(Translate("Закрыть"), QStringLiteral("Закрыть"));
        // Another language than the one in use, from its catalogue; Russian is the source.
        QCOMPARE(TranslateInto(QStringLiteral("EN"), QStringLiteral("Закрыть")), QStringLiteral("Close"));
        QCOMPARE(TranslateInto(QStringLiteral("RU"), QStringLiteral("Закрыть")), QStringLiteral("Закрыть"));
        QCOMPARE(TranslateInto(QStringLiteral("EN"), QStringLiteral("Текст, которого нет в каталоге")),
                 QStringLiteral("Текст, которого нет в каталоге"));
    }

    // A catalogue is read in either byte order; one that is cut short, points past its end or is
    // no catalogue at all translates nothing.
    void catalogueOfAnotherLanguage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        const QByteArray little = compiledCatalogue(false, "Закрыть", "Close");
        QTest::newRow("little-endian") << little << "Close";
        QTest::newRow("big-endian") << compiledCatalogue(true, "Закрыть", "Close") << "Close";
        // 40 bytes end inside the id table: 28 of header, 8 for the empty id and just the length
        // field of the second entry.
        QTest::newRow("cut in its tables") << little.left(40) << "Закрыть";
        // The whole file has 123 bytes. Without the last 4 the translation at 117 keeps 2 of its 5
        // letters, while the tables are still complete.
        QTest::newRow("cut in its texts") << little.chopped(4) << "Закрыть";
        QByteArray past = little;
        // Byte 40 is the low byte of the second id's offset in little-endian order. It turns 61
        // into 240, beyond the 123 bytes of the file.
        past[40] = char(0xF0); // the id's offset, far past the end
        QTest::newRow("offset past the end") << past << "Закрыть";
        QByteArray count = little;
        // The entry count starts at byte 8; setting its two low bytes makes it 65535 instead of 2.
        count[8] = char(0xFF); // more entries than the tables hold
        count[9] = char(0xFF);
        QTest::newRow("count past the tables") << count << "Закрыть";
        QTest::newRow("no catalogue") << QByteArray("msgid \"Закрыть\"\nmsgstr \"Close\"\n") << "Закрыть";
        QTest::newRow("empty") << QByteArray() << "Закрыть";
    }
    void catalogueOfAnotherLanguage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("EN/LC_MESSAGES"))));
        QFile mo(folder.filePath(QStringLiteral("EN/LC_MESSAGES/Tarvik.mo")));
        QVERIFY(mo.open(QIODevice::WriteOnly));
        mo.write(file);
        // Closed before the lookup, so that buffered bytes are on disk when the catalogue is read.
        mo.close();
        // A failed check returns from the function at once, so the restoring is left to a guard.
        // It is declared after the temporary folder and therefore runs before that folder is
        // deleted.
        const auto restore = qScopeGuard([] {
            SetLocaleFolderOverride(ShellFixture::buildLocaleFolder());
            BindTranslationDomain();
        });
        SetLocaleFolderOverride(folder.path());
        BindTranslationDomain();
        QCOMPARE(TranslateInto(QStringLiteral("EN"), QStringLiteral("Закрыть")), expected);
        // An id that isn't in the file comes back unchanged, from the two good catalogues too.
        QCOMPARE(TranslateInto(QStringLiteral("EN"), QStringLiteral("Отмена")), QStringLiteral("Отмена"));
    }

    // Qt's own buttons and menus speak Russian in Russian mode, English otherwise.
    void qtTranslations()
    {
        QVERIFY2(LoadQtTranslations(QStringLiteral("RU")), "qt6-translations-l10n is not installed");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("В&ставить"));
        QVERIFY(LoadQtTranslations(QStringLiteral("EN")));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    void cataloguesAreNotTakenFromTheWorkingFolder()
    {
        // A catalogue in the working folder must not replace the program's texts.
        QTemporaryDir work;
        const QString rogue = work.path() + QStringLiteral("/locale/EN/LC_MESSAGES");
        QVERIFY(QDir().mkpath(rogue));
        QVERIFY(QFile::copy(ShellFixture::buildLocaleFolder() + QStringLiteral("/EN/LC_MESSAGES/Tarvik.mo"),
                            rogue + QStringLiteral("/Tarvik.mo")));
        const QString oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        // Drops the fixture's folder, so that the lookup uses the program's own candidates.
        SetLocaleFolderOverride(QString());
        const QStringList candidates = LocaleFolderCandidates();
        QVERIFY(!candidates.isEmpty());
        // A relative candidate resolves against the working folder, so this has to run before the
        // old folder is restored. The canonical path is used because the temporary folder may be
        // reached through a symbolic link.
        for (const QString &folder : candidates)
            QVERIFY2(!QDir(folder).absolutePath().startsWith(QDir(work.path()).canonicalPath()), qPrintable(folder));
        BindTranslationDomain();
        UseLanguage(QStringLiteral("EN"));
        // Only stored here. The working folder and the catalogue folder are put back before the
        // comparison, which would leave the test on failure.
        const QString text = Translate("Закрыть");
        QDir::setCurrent(oldCwd);
        SetLocaleFolderOverride(ShellFixture::buildLocaleFolder());
        BindTranslationDomain();
        QCOMPARE(text, QStringLiteral("Закрыть"));
    }
};

QTEST_GUILESS_MAIN(tst_LangUtils)
#include "tst_LangUtils.moc"
