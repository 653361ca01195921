// The emulated register's raw command input: any text sent through ExchangeBytes, as hex or
// one character a byte. The first byte chooses: bit 0 hex, bit 1 keep the firmware update mode
// an earlier input may have left (no link until a power cycle), otherwise the register is
// switched off and on first so the fuzzer goes on reaching it.

#include "common/BinUtils.h"
#include "fuzz/FuzzSupport.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"

static void exchange(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    const bool hex = data[0] & 1;
    if (!(data[0] & 2))
        kestrel::emu::Control::powerCycle();
    const QByteArray raw(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = hex ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    TKestrel drv;
    drv.BinaryConversion = hex ? 1 : 0;
    drv.TransferBytes = text;
    const int code = drv.ExchangeBytes();
    const QString answerText = drv.TransferBytes;
    if (code < 0) {
        // Refused by the driver (bad text, no link): no answer.
        FUZZ_CHECK(answerText.isEmpty());
        return;
    }
    // Every answer starts with the command byte sent; a refused command answers its error byte.
    QByteArray command;
    FUZZ_CHECK(hex ? TryHexToStr(text, command) : (command = text.toLatin1(), true));
    const QByteArray answer = hex ? HexToStr(answerText) : answerText.toLatin1();
    FUZZ_CHECK(!answer.isEmpty() && answer[0] == command[0]);
    if (code > 0)
        FUZZ_CHECK(answer.size() == 2 && quint8(answer[1]) == code);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::onEmulator(exchange, data, size);
}
