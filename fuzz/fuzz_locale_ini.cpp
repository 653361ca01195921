// Tarvik's locale.ini: any file read for the interface's language, and the language written into
// it. The language read is Russian or English; a language written reads back, and the writing
// keeps every other line of the file.

#include "fuzz/FuzzSupport.h"
#include "shell/core/LangUtils.h"

#include <QFile>

namespace {

// The file's lines as the program reads them, without the byte-order marks the first may start
// with (reading drops one, so each rewrite takes one off).
QStringList fileLines(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    return lines;
}

bool isLangLine(const QString &line)
{
    const QString t = line.trimmed();
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    return eq > 0 && t.left(eq).trimmed().compare(QLatin1String("Lang"), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = GetLanguageParamsFileName();
    const QString code = size % 2 ? QStringLiteral("EN") : QStringLiteral("RU");
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzz::writeSettingsFile(path, file);

    ResetLanguageCache();
    const QString before = GetLanguage();
    FUZZ_CHECK(before == QLatin1String("RU") || before == QLatin1String("EN"));
    // Only the exact "EN" reads as English, so a file without those two letters is Russian.
    if (!file.contains("EN"))
        FUZZ_CHECK(before == QLatin1String("RU"));

    const QStringList old = fileLines(path);
    SetLanguage(code);
    ResetLanguageCache();
    FUZZ_CHECK(GetLanguage() == code);

    // The old lines stay, in order: one "Lang" line rewritten, or the entry (and its section)
    // added.
    const QString entry = QStringLiteral("Lang=") + code;
    const QStringList now = fileLines(path);
    if (now.size() == old.size()) {
        qsizetype changed = 0;
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (now[i] != old[i]) {
                FUZZ_CHECK(now[i] == entry && isLangLine(old[i]));
                ++changed;
            }
        }
        FUZZ_CHECK(changed <= 1);
    } else if (now.size() == old.size() + 1) {
        // The first line that differs is the entry.
        qsizetype at = 0;
        while (at < old.size() && now[at] == old[at])
            ++at;
        FUZZ_CHECK(now[at] == entry);
        QStringList without = now;
        without.removeAt(at);
        FUZZ_CHECK(without == old);
    } else {
        FUZZ_CHECK(now.size() == old.size() + 2);
        FUZZ_CHECK(now.mid(0, old.size()) == old);
        FUZZ_CHECK(now.mid(old.size()) == QStringList({QStringLiteral("[Locale]"), entry}));
    }
    return 0;
}
