/*
 * Turns a baud-rate code into bits per second by table index: code 6 gives 115200.
 */
#include "shell/core/ComPort.h"

#include <array>

int IntToBaudRate(int Code)
{
    static constexpr std::array<int, 10> rates = {2400, 4800, 9600, 19200, 38400,
                                                  57600, 115200, 230400, 460800, 921600};
    if (Code < 0 || Code >= int(rates.size()))
        return 4800;
    return rates[Code];
}
