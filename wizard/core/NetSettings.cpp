#include "wizard/core/NetSettings.h"

#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"

namespace morwen {

namespace {
constexpr int kAddressTable = 16;
}

QString ReadTableAddress(TAddressField AFirstField)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(ReadTableInt(kAddressTable, 1, AFirstField + i));
    return parts.join(QLatin1Char('.'));
}

void WriteTableAddress(TAddressField AFirstField, const TIPBytes &ABytes)
{
    for (int i = 0; i < 4; ++i)
        WriteTableInt(kAddressTable, 1, AFirstField + i, ABytes[i]);
}

int ParsePort(const QString &AText)
{
    bool ok = false;
    const int port = AText.trimmed().toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        throw EWizardError(QStringLiteral("Введите порт ККТ (число от 1 до 65535)"));
    return port;
}

TIPBytes RequireAddress(const std::optional<TIPBytes> &ABytes, const QString &ALabel)
{
    if (!ABytes)
        throw EWizardError(QStringLiteral("Введите значение \"%1\"!").arg(ALabel));
    return *ABytes;
}

TSysAdminAccess::TSysAdminAccess()
{
    TKestrel &drv = Driver();
    FPassword = drv.Password;
    drv.Password = drv.SysAdminPassword.value();
}

TSysAdminAccess::~TSysAdminAccess()
{
    if (DriverExists())
        Driver().Password = FPassword;
}

} // namespace morwen
