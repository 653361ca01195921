#pragma once
// What the registration result and FN closing pages do on the register: read the
// registration back, work out the report's line width, print the report line by line.

#include "wizard/core/BriskFiles.h"
#include "wizard/core/untRegParams.h"

#include <QStringList>

namespace morwen {

// Characters a line holds for a printable width and a character width; a register that gives
// no usable width gets 40.
int LineWidthOf(int APrintWidth, int ACharWidth);
// The line width of a font of the register.
int GetLineWidth(int AFont);

// Reads the registration the register holds into R (serials, result with its extended work
// modes and the Brisk flags they stand for, table 18 texts) and sets VersionKKT and DocType.
// Every call is checked; the link stays open.
void ReadFiscalizationResult(TRegParams &R);

// Prints the lines; a busy line is sent again (at most five attempts, BusyRetry().PauseMs
// apart), any other failure goes on with the next line. Then feeds and cuts when the register
// has a cutter. Returns the number of lines that did not print.
int PrintReport(const QStringList &ALines);

// The data of the archive-closing report, read after a successful close.
TBriskCloseFNRec ReadCloseFNReport(int ADocNumber, const QString &AFiscalSign);

} // namespace morwen
