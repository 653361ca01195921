#include "shell/core/LangUtils.h"

#include "shell/core/DriverTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <mutex>
#include <optional>

namespace {

constexpr char kDomain[] = "Tarvik";

std::mutex g_mutex;
std::optional<QString> g_language;
QString g_localeOverride;
QString g_boundFolder;

QString readLanguage()
{
    const QString fileName = GetLanguageParamsFileName();
    if (!QFileInfo::exists(fileName))
        return QStringLiteral("RU");
    QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("RU");
    // Exact, case-sensitive comparison: "en" is not English.
    const QVariant v = ini.value(QStringLiteral("Locale/Lang"));
    const QString code = v.typeId() == QMetaType::QString ? v.toString() : QString();
    return code == QLatin1String("EN") ? QStringLiteral("EN") : QStringLiteral("RU");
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

void SetLanguage(const QString &Code)
{
    QSettings ini(GetLanguageParamsFileName(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Locale/Lang"), Code);
    ini.sync();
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
