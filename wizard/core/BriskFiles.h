#pragma once
// The Brisk variant's text files: the register parameters written before a registration, the
// registration parameters read from the customer's file, and the registration and
// archive-closing reports written after. Lines of "name: value" in CP1251 with CR LF.

#include "kestrel/KestrelTypes.h"
#include "wizard/core/untRegParams.h"

#include <QDate>
#include <QStringList>

namespace morwen {

struct TBriskKKTParamsRec
{
    QString FactoryCode;
    QString KKTSerial;
    QString KKTModel;
    QString FNSerial;
    QString FNModel;
    QString KKTModelNumber;
    QString AutomatNumber;
};

struct TBriskCloseFNRec
{
    QString UserName;
    QString Address;
    QString PayPlace;
    QString INN;
    QString RNM;
    QString KKTSerial;
    int FFD = 0;
    int SessionNumber = 0;
    QString Cashier;
    QString CashierINN;
    QString FNSerial;
    TDateTime DateTime;
    int DocNumber = 0;
    QString FiscalSign;
};

// The tax authority's site and the customer's sender address: presets of the registration
// parameters page (the registration report names what was registered).
QString BriskTaxOfficeURL();
QString BriskSenderEmail();

// The value of the first "Name:" line (name compared without case); one blank after the colon
// is dropped. Raises EWizardError when no line has the name.
QString ReadAttribute(const QStringList &ALines, const QString &AName);
// True only for the trimmed value "1".
bool ReadBoolAttribute(const QStringList &ALines, const QString &AName);
int ReadIntAttribute(const QStringList &ALines, const QString &AName);

// A tax-system bit set with only bit ACode (0..5); other codes raise.
quint8 TaxSystemFromCode(int ACode);
// The lowest set bit of 0..5 as one digit; empty when none.
QString TaxSystemToCode(int ABits);
QString BoolToFlag(bool AValue);
QString FNModelToStr(int AIndex);

// "yyyymmdd_TT_factory_serial.txt"; path separators and other characters a file name cannot
// hold are dropped from the factory code and the serial.
QString BriskFileName(const QDate &ADate, int ADocType, const QString &AFactoryCode, const QString &ASerial);

// The largest file read: the longest the wizard writes is some 40 lines of at most a few
// hundred characters (under 30 KB even in UTF-16).
constexpr qint64 MaxBriskFileSize = 64 * 1024;

// Text files as the variant exchanges them: written CP1251, CR LF, atomically; read as CP1251
// unless a byte-order mark names another encoding. Failures raise EWizardError; a file that is
// not a regular file or is larger than MaxBriskFileSize is refused before it is read.
void SaveTextLines(const QStringList &ALines, const QString &AFileName);
QStringList LoadTextLines(const QString &AFileName);

// Reads the registration parameters into R; a missing or bad attribute raises and leaves R
// as it was. Each value passes the checks of the page entry it stands for (lengths, blanks,
// taxpayer numbers; the OFD server and port only where R.OFDEnabled, as on the OFD page), and
// every flag is set or cleared by the file.
void LoadRegParams(TRegParams &R, const QString &AFileName);
void ParseRegParams(TRegParams &R, const QStringList &ALines);

// The extended work modes the file's flags stand for: excise goods, gambling, lottery and a
// printer in an automat (bits 0 to 3); the others clear.
quint8 BriskWorkModeEx(const TRegParams &R);
// The other way: the flags from the extended work modes a registration holds.
void SetBriskFlags(TRegParams &R, int AWorkModeEx);

QStringList KKTParamsLines(const TBriskKKTParamsRec &P);
QStringList RegistrationReportLines(const TRegParams &R);
QStringList CloseFNReportLines(const TBriskCloseFNRec &P);
void SaveKKTParams(const TBriskKKTParamsRec &P, const QString &AFileName);
void SaveRegistrationReport(const TRegParams &R, const QString &AFileName);
void SaveCloseFNReport(const TBriskCloseFNRec &P, const QString &AFileName);

} // namespace morwen
