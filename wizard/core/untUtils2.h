#pragma once
// The driver's baud-rate codes.

namespace morwen {

class TKestrelBaudrate
{
public:
    // 115200 and any rate the driver has no code for give code 6.
    static int BaudrateToCode(int ABaudrate);
    // Code 6 and any unknown code give 115200.
    static int CodeToBaudrate(int ACode);
};

} // namespace morwen
