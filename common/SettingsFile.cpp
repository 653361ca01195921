#include "common/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStandardPaths>
#include <QtDebug>
#include <mutex>

namespace {

// Marks a text for Tarvik's catalogue; the caller's translator looks it up.
constexpr const char *N_NOOP(const char *text) { return text; }

struct Refusals
{
    std::mutex mutex;
    QHash<QString, UserFileRead> byFile;
    QList<UserFileRead> untold;
    SettingsRefusalNotice notice;
};

Refusals &refusals()
{
    static Refusals r;
    return r;
}

QString keyOf(const QString &FileName) { return QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()); }

// A missing file reads as no values; anything else that is not a usable file is a refusal.
bool refused(const UserFileRead &Check) { return !Check.ok() && Check.fault != UserFileFault::NotFound; }

// Notes the refusal once and tells it; later checks of the file refuse it without looking.
void note(const UserFileRead &Refusal)
{
    Refusals &r = refusals();
    SettingsRefusalNotice notice;
    {
        std::lock_guard lock(r.mutex);
        const QString key = keyOf(Refusal.fileName);
        if (r.byFile.contains(key))
            return;
        r.byFile.insert(key, Refusal);
        if (r.notice)
            notice = r.notice;
        else
            r.untold.append(Refusal);
    }
    qWarning("%s", qPrintable(SettingsRefusalText(Refusal)));
    if (notice)
        notice(Refusal);
}

} // namespace

QString UserSettingsFileName(QSettings::Format Format, const QString &Organization, const QString &Application)
{
    // As QSettings finds it on this platform: the user's configuration folder, a folder of the
    // organisation, the application's name; ".conf" for the native format.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString suffix = Format == QSettings::NativeFormat ? QStringLiteral(".conf") : QStringLiteral(".ini");
    return folder + QLatin1Char('/') + Organization + QLatin1Char('/') + Application + suffix;
}

UserFileRead SettingsFileRefusal(const QString &FileName)
{
    Refusals &r = refusals();
    std::lock_guard lock(r.mutex);
    return r.byFile.value(keyOf(FileName));
}

bool SettingsFileUsable(const QString &FileName)
{
    if (!SettingsFileRefusal(FileName).ok())
        return false;
    const UserFileRead check = CheckUserFile(FileName, MaxSettingsFileSize);
    if (!refused(check))
        return true;
    note(check);
    return false;
}

std::unique_ptr<QSettings> OpenSettingsFile(const QString &FileName, QSettings::Format Format)
{
    // QSettings reads the file as it is made, and again whenever it changed: each store is
    // made right after the check.
    if (!SettingsFileUsable(FileName))
        return nullptr;
    return std::make_unique<QSettings>(FileName, Format);
}

UserFileRead ReadSettingsFile(const QString &FileName)
{
    if (UserFileRead before = SettingsFileRefusal(FileName); !before.ok())
        return before;
    UserFileRead read = ReadUserFile(FileName, MaxSettingsFileSize);
    if (refused(read))
        note(read);
    return read;
}

QString SettingsRefusalText(const UserFileRead &Refusal, UserFileTranslate Translate)
{
    return TranslateWith(Translate,
                         N_NOOP("Файл настроек не прочитан. %1\nПрограмма работает с настройками по умолчанию "
                                "и до следующего запуска не записывает в этот файл."))
        .arg(Refusal.message(Translate));
}

void SetSettingsRefusalNotice(SettingsRefusalNotice Notice)
{
    Refusals &r = refusals();
    QList<UserFileRead> untold;
    {
        std::lock_guard lock(r.mutex);
        r.notice = Notice;
        if (Notice)
            untold.swap(r.untold);
    }
    for (const UserFileRead &refusal : std::as_const(untold))
        Notice(refusal);
}

void ForgetSettingsRefusals()
{
    Refusals &r = refusals();
    std::lock_guard lock(r.mutex);
    r.byFile.clear();
    r.untold.clear();
}
