/*
 * Moves addresses between the register's table 16 and the set-up pages, and checks what the
 * operator typed. An address fills four consecutive fields from its TAddressField value, so
 * afGateway covers 7 to 10. TSysAdminAccess changes the password of the shared driver object and
 * must live around the writes that need it.
 */
#include "wizard/core/NetSettings.h"

#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"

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
    const auto port = PortNumber(AText);
    if (!port)
        throw EWizardError(QStringLiteral("Введите порт ККТ (число от 1 до 65535)"));
    return *port;
}

TIPBytes RequireAddress(const std::array<QString, 4> &AFields, const QString &ALabel)
{
    TIPBytes bytes{};
    for (int i = 0; i < 4; ++i) {
        const QString text = RequireText(AFields[i], ALabel);
        bool ok = false;
        bytes[i] = text.toInt(&ok, 10);
        // "256", "-1" and "1a" are all refused here.
        if (!ok || bytes[i] < 0 || bytes[i] > 255)
            throw EWizardError(
                QStringLiteral("Неверное значение \"%1\": %2 (байт адреса от 0 до 255)").arg(ALabel, text));
    }
    return bytes;
}

TSysAdminAccess::TSysAdminAccess()
{
    TKestrel &drv = Driver();
    FPassword = drv.Password;
    // Nested objects work as long as they end in reverse order, each restoring the password it
    // found.
    drv.Password = drv.SysAdminPassword.value();
}

TSysAdminAccess::~TSysAdminAccess()
{
    if (DriverExists())
        Driver().Password = FPassword;
}

} // namespace morwen
