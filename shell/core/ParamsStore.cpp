#include "shell/core/ParamsStore.h"

#include "common/PrivateFile.h"
#include "common/SettingsFile.h"

namespace {

std::unique_ptr<QSettings> openStore()
{
    // Checked first: a file refused is neither read nor written in this run.
    auto s = OpenSettingsFile(ParamsFileName());
    // A line that is not ini is skipped and every other value read; QSettings reports it only
    // to the first object that reads the file, so it cannot decide whether the store is there.
    if (!s || s->status() == QSettings::AccessError)
        return nullptr;
    s->beginGroup(QString::fromLatin1(ParamsKeyPath));
    return s;
}

bool hasValues(QSettings &s) { return !s.childKeys().isEmpty() || !s.childGroups().isEmpty(); }

} // namespace

QString ParamsFileName()
{
    return UserSettingsFileName(QSettings::IniFormat, QStringLiteral("Tessel"), QStringLiteral("Tarvik"));
}

std::unique_ptr<QSettings> OpenParamsKey(bool Create)
{
    auto s = openStore();
    if (!s || (!Create && !hasValues(*s)))
        return nullptr;
    // Before the first write: the store keeps the dialogs' inputs.
    if (Create)
        PrepareSettingsFile(*s);
    if (Create && !s->isWritable())
        return nullptr;
    return s;
}

std::unique_ptr<QSettings> HoldParamsStore() { return openStore(); }

bool ParamsKeyExists()
{
    auto s = openStore();
    return s && hasValues(*s);
}
