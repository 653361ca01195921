#pragma once
// The register's text fields that the wizard writes, and how many characters each takes as the
// register reports it in its field structure (a test holds the sizes against the emulated
// register). The edits that feed a field take no more; the registration sequence also checks
// the register's own structure before its first write.

namespace morwen {

struct TTextField
{
    int Table; // the logical number the pages use (18, 19 and 24 are looked up per model)
    int Field;
    int Size;
};

// The registration number as the INN page takes it (digits only).
inline constexpr int kRNMLength = 20;
inline constexpr TTextField kUserField{18, 7, 255};
inline constexpr TTextField kCashierField{18, 8, 64};
inline constexpr TTextField kAddressField{18, 9, 255};
inline constexpr TTextField kOFDNameField{18, 10, 255};
inline constexpr TTextField kOFDUrlField{18, 11, 64};
inline constexpr TTextField kOFDINNField{18, 12, 12};
inline constexpr TTextField kTaxOfficeURLField{18, 13, 64};
inline constexpr TTextField kPayPlaceField{18, 14, 255};
inline constexpr TTextField kSenderEmailField{18, 15, 64};
inline constexpr TTextField kAutomatNumberField{24, 1, 20};
inline constexpr TTextField kOFDServerField{19, 1, 64};
inline constexpr TTextField kServerKMField{19, 5, 64};
// The name of a cashier or administrator in the table of passwords (every row alike).
inline constexpr TTextField kOperatorNameField{2, 2, 21};
inline constexpr TTextField kWiFiSSIDField{21, 7, 32};
inline constexpr TTextField kWiFiPasswordField{21, 8, 64};

} // namespace morwen
