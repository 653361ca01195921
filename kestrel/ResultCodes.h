#pragma once
// Result codes of the driver's operations and their Russian texts. Negative codes are the
// driver's own failures (no link, bad input); positive codes are the register's answers,
// the FN's own error numbers among them.

#include <QString>

enum class UserFileFault;

namespace kestrel::rc {

constexpr int Ok = 0;
// The driver's own failures.
constexpr int NoLink = -1;
constexpr int PortBusy = -2;
constexpr int Timeout = -3; // a wait ended before its condition held
constexpr int BadData = -6;
constexpr int NotAvailable = -12;
constexpr int StorageFailure = -20;
constexpr int FileError = -30; // a file the operation reads or writes cannot be used
constexpr int DbNotFound = -40;      // no document of that number in the receipt database
constexpr int DbNoMoreRecords = -41;
constexpr int DbBadSerial = -42;     // an FN serial number is 16 digits
constexpr int DbNoFolder = -43;      // the receipt database's folder does not exist
constexpr int DbNoQuery = -44;       // a next-document call before the shift's query
// The payment service's refusals: the driver talks to the service, the register takes no part.
constexpr int PayNotFound = -50;        // no payment of that ID
constexpr int PayBadAmount = -51;       // a sum of zero or less
constexpr int PayUnknownLink = -52;     // a cash-register link the service never issued
constexpr int PayNotCancellable = -53;  // paid, failed, cancelled or being refunded
constexpr int PayNotPaid = -54;         // a refund of a payment that was never paid
constexpr int PayRefundAboveRest = -55; // a refund above what is left of the payment
// FN answers.
constexpr int FnUnknownCommand = 1;
constexpr int FnWrongState = 2;
constexpr int FnNoData = 8;
constexpr int FnBadParams = 9;
constexpr int FnTlvTooLarge = 16;
// Register answers.
constexpr int Printing = 50;
constexpr int BadParams = 51;
constexpr int Unsupported = 55;
constexpr int PaymentsBelowTotal = 69;
constexpr int NoCash = 70;
constexpr int NonCashAboveTotal = 71;
constexpr int PrintBufferFull = 75;
constexpr int WrongPassword = 79;
constexpr int Busy = 80;
constexpr int NoTable = 93;
// Registers with a fiscal memory and an EKLZ.
constexpr int FmNoRecord = 101;
constexpr int FmFiscalizationsExhausted = 102;
constexpr int ShiftIsOpen = 103;
constexpr int WrongTaxPassword = 104;
constexpr int TaxPasswordLock = 105;
constexpr int BadRange = 106;
constexpr int EklzNotActivated = 107;
constexpr int FmFull = 108;
constexpr int HostUnreachable = 200; // the register's network cannot reach the host

QString text(int code);
// The answer to a file an operation reads (common/UserFile): FileError when the file cannot be
// used (missing, not a regular file, unreadable), BadData when its data is refused (too large,
// empty), Ok when it was read.
int ofUserFile(UserFileFault fault);
// The code is a refusal of the payment service (its reason is in TolvarProcessingResponse).
bool isPaymentService(int code);

} // namespace kestrel::rc
