#pragma once
// The register's network tables as the set-up pages use them: addresses in table 16 four byte
// fields each, the port checked before anything is written, and the administrator's password
// the register asks for these writes.

#include <QString>
#include <array>

class TKestrel;

namespace morwen {

using TIPBytes = std::array<int, 4>;

// First field of each address in table 16.
enum TAddressField { afIP = 3, afGateway = 7, afMask = 11, afDNS = 15 };

// "a.b.c.d" from the four fields of table 16 starting at AFirstField.
QString ReadTableAddress(TAddressField AFirstField);
// First byte into the lowest field.
void WriteTableAddress(TAddressField AFirstField, const TIPBytes &ABytes);

// 1..65535, else EWizardError.
int ParsePort(const QString &AText);
// The bytes of an address from its four fields (first byte first), else EWizardError naming
// the address (ALabel without ':'): an empty field asks for the value, a byte outside 0 to 255
// says so.
TIPBytes RequireAddress(const std::array<QString, 4> &AFields, const QString &ALabel);

// The shared object sends the system administrator's password while this lives.
class TSysAdminAccess
{
public:
    TSysAdminAccess();
    ~TSysAdminAccess();
    TSysAdminAccess(const TSysAdminAccess &) = delete;
    TSysAdminAccess &operator=(const TSysAdminAccess &) = delete;

private:
    int FPassword;
};

} // namespace morwen
