#pragma once

// The driver's baud-rate code (0..9) in bits per second; an unknown code reads as 4800.
int IntToBaudRate(int Code);
