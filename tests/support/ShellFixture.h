#pragma once
// Tarvik's shell tests: the user's configuration and data folders and the emulated
// registers point at a temporary folder, the catalogues at the build's own locale folder.
// QStandardPaths' test mode is not used: it would share ~/.qttest between test programs.

#include "kestrel/emulator/EmuControl.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ParamsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class ShellFixture
{
public:
    ShellFixture()
    {
        // Before the first QSettings or QStandardPaths use of the test program.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        kestrel::emu::Control::setDataFolder(m_dir.path() + QStringLiteral("/emulator"));
        kestrel::emu::Control::resetAll();
        SetLocaleFolderOverride(buildLocaleFolder());
    }

    ~ShellFixture() { SetLocaleFolderOverride(QString()); }

    QString path() const { return m_dir.path(); }
    QString configFolder() const { return m_dir.path() + QStringLiteral("/config"); }

    // The catalogues the build compiled (tests run from <build>/tests).
    static QString buildLocaleFolder()
    {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../locale"));
    }

    // No stored settings, Russian, the registers and the driver's settings as from the factory.
    void reset()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessel"), QStringLiteral("Tarvik")).clear();
        QFile::remove(GetLanguageParamsFileName());
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvella"), QStringLiteral("Kestrel")).clear();
        ResetLanguageCache();
        UseLanguage(QStringLiteral("RU"));
        kestrel::emu::Control::resetAll();
    }

    // Writes values into the settings key.
    static void store(const QVariantMap &values)
    {
        auto key = OpenParamsKey(true);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            key->setValue(it.key(), it.value());
        key->sync();
    }

    static void writeLanguageFile(const QByteArray &content)
    {
        QFile f(GetLanguageParamsFileName());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }

private:
    QTemporaryDir m_dir;
};
