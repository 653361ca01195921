#pragma once
// How the emulated FN reads a marking code: its kind, the form of its crypto tail and the
// outcome of its local check. Shared by the check and the recognition of codes.

#include <QByteArray>

namespace kestrel::emu::marking {

struct CodeInfo
{
    int markingType = 0;   // 17485, 17672 ... (0 not recognised)
    int markingTypeEx = 0; // Data Matrix form: 0 88-character tail, 1 symmetric, 2 tobacco, 3 44, 255 none
    int markingType2 = 0;  // the check's kind: 1 short, 2 88, 3/4 44, 5 AI 93, 255 not checked, 0 unknown
    int localResult = 0;   // bit 0 checked with the FN's key, bit 1 positive
    int localError = 0;    // 0 checked, 1 not checked for this kind, 3 tail missing or malformed
};

// osuSign: codes of 8, 13 and 14 digits are the OSU forms (20232, 20237, 20238).
CodeInfo classify(const QByteArray &code, bool osuSign = false);

} // namespace kestrel::emu::marking
