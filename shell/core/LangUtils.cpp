#include "shell/core/LangUtils.h"

#include "common/PrivateFile.h"
#include "common/SettingsFile.h"
#include "common/UserFile.h"
#include "shell/core/DriverTypes.h"

#include <QCoreApplication>
#include <QHash>
#include <QtEndian>
#include <QLibraryInfo>
#include <QTranslator>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <libintl.h>
#include <mutex>
#include <optional>

namespace {

constexpr char kDomain[] = "Tarvik";

std::mutex g_mutex;
std::optional<QString> g_language;
QString g_localeOverride;
QString g_boundFolder;

// The value of Key in [Section] of an ini text; empty when absent.
QString iniValue(const QString &Text, const QString &Section, const QString &Key)
{
    bool inSection = false;
    for (QString line : Text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(Key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// Read straight from the file: QSettings keeps a per-process cache of ini files. A file refused
// as a settings file (a pipe, a huge file) counts as absent.
QString readLanguage()
{
    const UserFileRead file = ReadSettingsFile(GetLanguageParamsFileName());
    if (!file.ok())
        return QStringLiteral("RU");
    const QString text = QString::fromUtf8(file.data);
    // Exact, case-sensitive comparison: "en" is not English.
    return iniValue(text, QStringLiteral("Locale"), QStringLiteral("Lang")) == QLatin1String("EN")
               ? QStringLiteral("EN")
               : QStringLiteral("RU");
}

// Far above Tarvik's catalogue (a few hundred kilobytes).
constexpr qint64 kMaxCatalogueSize = 16 * 1024 * 1024;

// The message pairs of a compiled gettext catalogue (a .mo file, either byte order); nothing
// from a file that is not one or points outside itself.
QHash<QString, QString> readCatalogue(const QString &FileName)
{
    const UserFileRead file = ReadUserFile(FileName, kMaxCatalogueSize);
    const QByteArray &data = file.data;
    QHash<QString, QString> pairs;
    if (!file.ok() || data.size() < 20)
        return pairs;
    const auto word = [&](qint64 At, bool Big) -> std::optional<quint32> {
        if (At < 0 || At + 4 > data.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + At);
        return Big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    };
    const bool big = *word(0, true) == 0x950412deu;
    if (!big && *word(0, false) != 0x950412deu)
        return pairs;
    const auto string = [&](quint32 Table, quint32 Index) -> std::optional<QByteArray> {
        const auto length = word(qint64(Table) + 8 * qint64(Index), big);
        const auto offset = word(qint64(Table) + 8 * qint64(Index) + 4, big);
        if (!length || !offset || qint64(*offset) + *length > data.size())
            return std::nullopt;
        return data.mid(*offset, *length);
    };
    const quint32 count = *word(8, big);
    const quint32 originals = *word(12, big);
    const quint32 translations = *word(16, big);
    for (quint32 i = 0; i < count; ++i) {
        const auto original = string(originals, i);
        const auto translation = string(translations, i);
        if (!original || !translation)
            return {};
        // The header (empty id), plural forms and texts with a context are not plain texts.
        if (original->isEmpty() || original->contains('\0') || original->contains('\x04') || translation->isEmpty())
            continue;
        pairs.insert(QString::fromUtf8(*original), QString::fromUtf8(*translation));
    }
    return pairs;
}

} // namespace

QString GetLanguageParamsFileName()
{
    return GetUserOrvellaPath() + QLatin1Char('/') + QStringLiteral("locale.ini");
}

QString GetLanguage()
{
    std::lock_guard lock(g_mutex);
    if (!g_language)
        g_language = readLanguage();
    return *g_language;
}

QString SetLanguage(const QString &Code)
{
    // Rewrites "Lang" in [Locale] and keeps every other line of the file; a file that cannot be
    // read whole is left as it is.
    const QString fileName = GetLanguageParamsFileName();
    const UserFileRead in = ReadSettingsFile(fileName);
    if (!in.ok() && in.fault != UserFileFault::NotFound)
        return SettingsRefusalText(in, GetRes);
    QStringList lines;
    if (in.ok())
        lines = QString::fromUtf8(in.data).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString entry = QStringLiteral("Lang=") + Code;
    qsizetype section = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (section >= 0) {
                lines.insert(i, entry);
                written = true;
            } else if (line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Locale"), Qt::CaseInsensitive) == 0) {
                section = i;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (section >= 0 && eq > 0 && line.left(eq).trimmed().compare(QLatin1String("Lang"), Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written) {
        if (section < 0)
            lines << QStringLiteral("[Locale]");
        lines << entry;
    }
    PreparePrivateFile(fileName, 2);
    QSaveFile out(fileName);
    const QByteArray data = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return GetRes("Не удалось записать файл %1: %2").arg(fileName, out.errorString());
    return QString();
}

QStringList LocaleFolderCandidates()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_localeOverride.isEmpty())
            return {g_localeOverride};
    }
    // Never the working folder: a catalogue found there would replace every text.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (appDir.isEmpty())
        return {};
    return {QDir::cleanPath(appDir + QStringLiteral("/locale")),
            QDir::cleanPath(appDir + QStringLiteral("/../share/tarvik/locale"))};
}

QString BoundLocaleFolder()
{
    std::lock_guard lock(g_mutex);
    return g_boundFolder;
}

void BindTranslationDomain()
{
    QString folder;
    for (const QString &candidate : LocaleFolderCandidates()) {
        if (QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    }
    {
        std::lock_guard lock(g_mutex);
        g_boundFolder = folder;
    }
    // With no catalogue folder the domain points at an empty path, so texts stay Russian.
    const QByteArray path = folder.isEmpty() ? QByteArray("/nonexistent") : QFile::encodeName(folder);
    bindtextdomain(kDomain, path.constData());
    bind_textdomain_codeset(kDomain, "UTF-8");
    textdomain(kDomain);
}

void UseLanguage(const QString &Code)
{
    // glibc ignores LANGUAGE while the messages locale is "C"; C.UTF-8 behaves the same
    // otherwise and lets the catalogue choice through.
    const char *current = std::setlocale(LC_MESSAGES, nullptr);
    if (!current || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    const QByteArray code = Code.toLatin1();
    setenv("LANGUAGE", code.isEmpty() ? "RU" : code.constData(), 1);
    // Re-setting the domain drops gettext's cached lookups made for the old language.
    const char *domain = textdomain(nullptr);
    textdomain(domain ? domain : kDomain);
}

QString GetRes(const char *text) { return Translate(text); }

QString Translate(const char *text)
{
    // gettext("") is the catalogue header, never a translation.
    if (!text || !*text)
        return QString::fromUtf8(text);
    return QString::fromUtf8(dgettext(kDomain, text));
}

QString Translate(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QByteArray utf8 = text.toUtf8();
    const char *result = dgettext(kDomain, utf8.constData());
    return result == utf8.constData() ? text : QString::fromUtf8(result);
}

QString TranslateInto(const QString &Code, const QString &text)
{
    if (text.isEmpty() || Code == QLatin1String("RU"))
        return text;
    static std::mutex mutex;
    static QHash<QString, QHash<QString, QString>> catalogues; // by file
    const QString folder = BoundLocaleFolder();
    if (folder.isEmpty())
        return text;
    // Where gettext finds it: <folder>/<code>/LC_MESSAGES/<domain>.mo, read once.
    const QString path = QStringLiteral("%1/%2/LC_MESSAGES/%3.mo").arg(folder, Code, QLatin1String(kDomain));
    std::lock_guard lock(mutex);
    auto it = catalogues.constFind(path);
    if (it == catalogues.cend())
        it = catalogues.insert(path, readCatalogue(path));
    return it->value(text, text);
}

void ResetLanguageCache()
{
    std::lock_guard lock(g_mutex);
    g_language.reset();
}

void SetLocaleFolderOverride(const QString &folder)
{
    std::lock_guard lock(g_mutex);
    g_localeOverride = folder;
}

bool LoadQtTranslations(const QString &Code)
{
    static QTranslator *translator = nullptr;
    if (!QCoreApplication::instance())
        return false;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (Code.compare(QLatin1String("RU"), Qt::CaseInsensitive) != 0)
        return true;
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator = loaded.release();
    QCoreApplication::installTranslator(translator);
    return true;
}
