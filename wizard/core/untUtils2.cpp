/*
 * Converts between baud rates and driver codes by position in one shared table: 9600 is code 2.
 */
#include "wizard/core/untUtils2.h"

#include <iterator>

namespace morwen {

namespace {
// The index is the code, so inserting or reordering rates changes the codes and what kDefaultCode
// selects.
const int kBaudrates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr int kDefaultCode = 6;
} // namespace

int TKestrelBaudrate::BaudrateToCode(int ABaudrate)
{
    for (int code = 0; code < int(std::size(kBaudrates)); ++code)
        if (kBaudrates[code] == ABaudrate)
            return code;
    return kDefaultCode;
}

int TKestrelBaudrate::CodeToBaudrate(int ACode)
{
    if (ACode < 0 || ACode >= int(std::size(kBaudrates)))
        return kBaudrates[kDefaultCode];
    return kBaudrates[ACode];
}

} // namespace morwen
