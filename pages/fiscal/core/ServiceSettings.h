#pragma once
// Program settings the register's service commands carry. Kept out of the source's logic and
// never shown: the defaults are the values the emulated register ships with.

#include <QByteArray>

// The four bytes the key-update command carries after FEh E1h (and the last-document-date
// command after FEh E2h): the setting "FN/OkpKeyUpdateArgs", hex.
QByteArray OkpKeyUpdateArgs();

// The one-digit password the register takes for its service settings: the setting
// "Service/TablePassword".
int ServiceTablePassword();
