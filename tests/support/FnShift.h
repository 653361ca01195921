#pragma once
// Puts the emulated register's FN in the states the status checks look at: a fiscal FN with
// an open shift, and receipts still waiting for the OFD.

#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuOfdExchange.h"

// A fiscal FN with an open shift and nothing waiting for the OFD.
inline void openFnShift()
{
    namespace fiscal = kestrel::emu::fiscal;
    fiscal::updateState([](fiscal::FnState &s) {
        s.life = fiscal::LifeConfigured | fiscal::LifeFiscalOpen;
        s.sessionState = 1;
        s.sessionNumber = 1;
    });
    fiscal::Document d;
    d.type = fiscal::DocOpenSession;
    d.sessionNumber = 1;
    fiscal::seedDocument(d);
    kestrel::emu::ofd::drain();
}

// Receipts of the current shift not yet sent to the OFD.
inline void seedUnsentReceipts(int count)
{
    namespace fiscal = kestrel::emu::fiscal;
    for (int i = 0; i < count; ++i) {
        fiscal::Document d;
        d.type = fiscal::DocReceipt;
        d.sessionNumber = 1;
        fiscal::seedDocument(d);
    }
}
