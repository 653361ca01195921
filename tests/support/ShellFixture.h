#pragma once
// Tarvik's shell tests: EmulatorFixture's temporary folders, the catalogues at the build's own
// locale folder.

#include "support/EmulatorFixture.h"

#include "common/SettingsFile.h"
#include "kestrel/DriverSettings.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ParamsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

class ShellFixture : public EmulatorFixture
{
public:
    ShellFixture() { SetLocaleFolderOverride(buildLocaleFolder()); }

    ~ShellFixture() { SetLocaleFolderOverride(QString()); }

    QString configFolder() const { return path() + QStringLiteral("/config"); }

    // The catalogues the build compiled (tests run from <build>/tests).
    static QString buildLocaleFolder()
    {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../locale"));
    }

    // No stored settings, Russian, the registers and the driver's settings as from the factory.
    void reset()
    {
        ForgetSettingsRefusals();
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessel"), QStringLiteral("Tarvik")).clear();
        QFile::remove(GetLanguageParamsFileName());
        kestrel::settingsStore()->clear();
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
};
