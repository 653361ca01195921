#include "shell/core/ParamsStore.h"

#include "common/PrivateFile.h"

namespace {

std::unique_ptr<QSettings> openStore()
{
    auto s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                         QStringLiteral("Tessel"), QStringLiteral("Tarvik"));
    // A line that is not ini is skipped and every other value read; QSettings reports it only
    // to the first object that reads the file, so it cannot decide whether the store is there.
    if (s->status() == QSettings::AccessError)
        return nullptr;
    s->beginGroup(QString::fromLatin1(ParamsKeyPath));
    return s;
}

bool hasValues(QSettings &s) { return !s.childKeys().isEmpty() || !s.childGroups().isEmpty(); }

} // namespace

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

bool ParamsKeyExists()
{
    auto s = openStore();
    return s && hasValues(*s);
}
