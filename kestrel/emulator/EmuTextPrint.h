#pragma once
// The register's text printing beyond single lines: the three stations (receipt, journal,
// slip), non-fiscal documents, document titles, cliché and trailer, print attributes, the
// print buffer, the test run and journal operations.

#include "kestrel/emulator/EmuEngine.h"

namespace kestrel::emu::textprint {

// Stations a print goes to, from the driver's Use* flags.
enum Station { Receipt = 1, Journal = 2, Slip = 4 };

// Lines kept per journal or slip station and in the print buffer (oldest dropped first).
constexpr int StationCapacity = 2000;
constexpr int PrintBufferCapacity = 1000;

// Station set of the call: the Use* flags; none ticked means the receipt station.
int stationsOf(const Call &c);
// Prints one line (a text line, or a raster row) on the stations; Busy while a test run goes on.
int printOnStations(Call &c, int stations, const QString &line, int font,
                    PaperLine::Kind kind = PaperLine::Text);
// Busy while a test run goes on (the register's clock decides when it ends).
bool testRunning(Device &dev);

// Id of the newest line of the receipt station's paper (0 for none).
qint64 lastPaperId(Device &dev);

// Lines printed on the journal or slip station, oldest first.
QStringList stationLines(Device &dev, Station station);

// A print-buffer line in format 0 (unchanged), 1 (text only) or 2 (control codes made visible).
QString bufferLineAs(const QString &raw, int format);

} // namespace kestrel::emu::textprint
