/*
 * Reads two service values from the settings key and falls back to the emulator's defaults when
 * the key is not available or a value is absent or out of form.
 */
#include "pages/fiscal/core/ServiceSettings.h"

#include "kestrel/emulator/EmuControl.h"
#include "shell/core/ParamsStore.h"

#include <QSettings>

QByteArray OkpKeyUpdateArgs()
{
    const QByteArray def = kestrel::emu::DefaultServiceKey.toHex().toUpper();
    const auto key = OpenParamsKey(false);
    const QByteArray hex = key ? key->value(QStringLiteral("FN/OkpKeyUpdateArgs"), def).toByteArray() : def;
    // fromHex skips characters that are not hex digits, so the length is tested on the decoded
    // bytes.
    const QByteArray bytes = QByteArray::fromHex(hex);
    return bytes.size() == 4 ? bytes : QByteArray::fromHex(def);
}

int ServiceTablePassword()
{
    const int def = kestrel::emu::DefaultServicePassword;
    const auto key = OpenParamsKey(false);
    bool ok = false;
    const int value = key ? key->value(QStringLiteral("Service/TablePassword"), def).toInt(&ok) : def;
    // One digit, as the register takes it.
    return ok && value >= 0 && value <= 9 ? value : def;
}
