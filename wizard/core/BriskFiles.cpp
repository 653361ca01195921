/*
 * Converts the wizard's records to and from text files of "name: value" lines. Reading goes from
 * LoadTextLines, which decodes and splits the file, to ParseRegParams, which picks lines by name
 * through the attribute readers, checks them and replaces the caller's record last. Writing goes
 * the other way: a function builds the lines from a record and SaveTextLines encodes them. A
 * missing attribute, a malformed integer or a failed read or write raises EWizardError. The
 * Russian labels are part of the file format, so changing one that is read here makes existing
 * files unreadable.
 */
#include "wizard/core/BriskFiles.h"

#include "common/UserFile.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untUtils.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <functional>

namespace morwen {

namespace {

// SaveTextLines writes in this code page, and LoadTextLines assumes it for a file without a
// byte-order mark.
const char *const kAnsiCodePage = "windows-1251";

QString fromCode(int ACode) { return QString::number(ACode); }

QString dateTimeText(const TDateTime &AValue)
{
    // Without an am/pm part in the format, hh counts 24 hours.
    return AValue.toQDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Drops what would make a file name part leave its folder or fail to be created.
QString fileNamePart(const QString &APart)
{
    // Dots are kept: with both slashes gone they cannot lead to another folder.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString part = APart;
    part.remove(unsafe);
    return part;
}

} // namespace

QString BriskTaxOfficeURL() { return QStringLiteral("www.nalog.gov.ru"); }

QString BriskSenderEmail() { return QStringLiteral("noreply@brisk-retail.ru"); }

// The first line that starts with the name and a colon wins, whatever its letter case. One space
// after the colon is dropped and all other blanks stay, so callers that want trimmed text must
// trim it themselves. A missing attribute raises, while one with nothing after the colon returns
// an empty string.
QString ReadAttribute(const QStringList &ALines, const QString &AName)
{
    const QLocale locale;
    // The colon belongs to the key, so that "Адрес" finds "адрес: ..." but not "адрес сайта ФНС:
    // ...".
    const QString key = locale.toUpper(AName) + QLatin1Char(':');
    for (const QString &line : ALines) {
        if (!locale.toUpper(line.left(key.size())).startsWith(key))
            continue;
        QString value = line.mid(line.indexOf(QLatin1Char(':')) + 1);
        if (value.startsWith(QLatin1Char(' ')))
            value.remove(0, 1);
        return value;
    }
    throw EWizardError(QStringLiteral("Не найден атрибут файла: ") + AName);
}

bool ReadBoolAttribute(const QStringList &ALines, const QString &AName)
{
    // Any value other than "1", an empty one included, reads as false; only a missing line raises.
    return ReadAttribute(ALines, AName).trimmed() == QLatin1String("1");
}

// Blanks around the number are allowed, but an empty value or one like "12a" raises. A sign is
// accepted, so "-1" gets through here and range checks are left to the caller.
int ReadIntAttribute(const QStringList &ALines, const QString &AName)
{
    const QString value = ReadAttribute(ALines, AName).trimmed();
    bool ok = false;
    const int result = value.toInt(&ok, 10);
    if (!ok)
        throw EWizardError(QStringLiteral("Некорректное значение атрибута файла\"") + AName + QStringLiteral("\": ")
                           + value);
    return result;
}

// Turns a code from 0 to 5 into a mask with that one bit set: code 2 gives 4. The range check
// comes before the shift, so a negative count is never shifted by.
quint8 TaxSystemFromCode(int ACode)
{
    if (ACode < 0 || ACode > 5)
        throw EWizardError(QStringLiteral("Некорректная система налогообложения: ") + fromCode(ACode));
    return quint8(1u << ACode);
}

// Gives the number of the lowest set bit among bits 0 to 5: 4 gives "2", and 6 gives "1" because
// bit 1 is met first. With none of these bits set the result is empty.
QString TaxSystemToCode(int ABits)
{
    for (int bit = 0; bit <= 5; ++bit)
        if (ABits & (1 << bit))
            return fromCode(bit);
    return QString();
}

// Writes the form that ReadBoolAttribute reads back.
QString BoolToFlag(bool AValue) { return AValue ? QStringLiteral("1") : QStringLiteral("0"); }

QString FNModelToStr(int AIndex)
{
    static const char *const kVersions[] = {"1", "1.05", "1.1"};
    QString text = QStringLiteral(
        "ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный накопитель ФН-");
    // Index 1 ends the text in "ФН-1.05"; an index outside the table leaves it ending in "ФН-"
    // without a version.
    if (AIndex >= 0 && AIndex < 3)
        text += QLatin1String(kVersions[AIndex]);
    return text;
}

// Document type 3 becomes "03", and a factory code "AB/12" becomes "AB12". Both device texts go in
// through a single arg call, so a "%4" inside the factory code is not taken for the place of the
// serial number.
QString BriskFileName(const QDate &ADate, int ADocType, const QString &AFactoryCode, const QString &ASerial)
{
    return QStringLiteral("%1_%2_%3_%4.txt")
        .arg(ADate.toString(QStringLiteral("yyyyMMdd")))
        .arg(ADocType, 2, 10, QLatin1Char('0'))
        .arg(fileNamePart(AFactoryCode), fileNamePart(ASerial));
}

// Every line, the last included, ends in CR LF, so an empty list writes an empty file.
void SaveTextLines(const QStringList &ALines, const QString &AFileName)
{
    QStringEncoder encoder(kAnsiCodePage);
    QByteArray data;
    for (const QString &line : ALines) {
        data += encoder.encode(line);
        data += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an earlier file of that name intact.
    QSaveFile file(AFileName);
    // The steps run in this order and stop at the first failure; comparing the written size also
    // catches a partial write.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EWizardError(QStringLiteral("Не удалось записать файл ") + AFileName + QStringLiteral(": ")
                           + file.errorString());
}

// Reads at most MaxBriskFileSize through ReadUserFile, whose message becomes the error text when
// it fails.
QStringList LoadTextLines(const QString &AFileName)
{
    const UserFileRead file = ReadUserFile(AFileName, MaxBriskFileSize);
    if (!file.ok())
        throw EWizardError(file.message());
    const QByteArray &data = file.data;
    // A byte-order mark decides the encoding, so a Unicode file that carries one is read correctly
    // too.
    const auto bom = QStringDecoder::encodingForData(data);
    // The decoder drops the byte-order mark itself.
    QStringDecoder decoder = bom ? QStringDecoder(*bom) : QStringDecoder(kAnsiCodePage);
    const QString text = decoder.decode(data);
    // The pair must come first among the alternatives: if a lone CR were tried before it, each CR
    // LF would count as two breaks and add an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // "a", CR LF, "b", CR LF splits into "a", "b" and an empty string, which is dropped here. Just
    // one is removed, so blank lines before it survive, and an empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Fields that no line of the file sets keep the values R came in with. OFDEnabled is one of them
// and decides how the server and port are treated, so the caller must have set it beforehand.
void ParseRegParams(TRegParams &R, const QStringList &L)
{
    // Into a copy: a file missing an attribute must not leave a half-loaded record. Every value
    // passes the checks its page entry passes before the record takes any of them.
    TRegParams P = R;
    // Keeps the value untrimmed, so blanks around it count towards the length limit.
    auto text = [&L](const char *AName, int AMaxLength) {
        const QString name = QString::fromUtf8(AName);
        const QString value = ReadAttribute(L, name);
        CheckLength(value, AMaxLength, name);
        return value;
    };
    // Numbers are trimmed, as the flags and integers are.
    auto number = [&L](const char *AName, const std::function<bool(const QString &)> &AValid) {
        const QString name = QString::fromUtf8(AName);
        const QString value = RequireText(ReadAttribute(L, name), name);
        if (!AValid(value))
            RefuseValue(name, value);
        return value;
    };
    // As the user page keeps it: whole, blanks alone refused.
    P.User = text("наименование пользователя", kUserField.Size);
    RequireText(P.User, QStringLiteral("наименование пользователя"));
    P.Address = text("Адрес", kAddressField.Size);
    P.INN = number("ИНН пользователя", IsValidINN);
    // The INN page takes digits only.
    P.RNM = number("рег. номер ККТ", [](const QString &AValue) { return AValue.size() <= kRNMLength && IsDigits(AValue); });
    // The file holds a single code, so the record ends up with exactly one tax system bit: "2" is
    // stored as 4.
    P.TaxSystem = TaxSystemFromCode(ReadIntAttribute(L, QStringLiteral("системы налогообложения")));
    // ABit is a bit position, not a mask. A flag of "0" gives 0, which the |= below leaves without
    // effect.
    auto bit = [&L](const char *AName, int ABit) {
        return ReadBoolAttribute(L, QString::fromUtf8(AName)) ? quint8(1u << ABit) : quint8(0);
    };
    // Cleared first because |= can only add bits, and P starts with those of the incoming record.
    // Bits that have no line in the file therefore end up as 0.
    P.Agent = 0;
    P.Agent |= bit("Признак банковского агента", agBankAgent);
    P.Agent |= bit("Признак банковского субагента", agBankSubagent);
    P.Agent |= bit("признак платежного агента", agPayAgent);
    P.Agent |= bit("Признак платежного субагента", agPaySubagent);
    P.WorkMode = 0;
    P.WorkMode |= bit("автономный режим", wmAutonomous);
    P.WorkMode |= bit("признак АС БСО", wmBSO);
    P.WorkMode |= bit("признак шифрования", wmEncryption);
    P.WorkMode |= bit("автоматический режим", wmAutomatic);
    P.WorkMode |= bit("признак услуги", wmServices);
    P.WorkMode |= bit("признак расчетов в интернете", wmInternet);
    // Each file says every flag: one left from an earlier file would be claimed again.
    auto flag = [&L](const char *AName) { return ReadBoolAttribute(L, QString::fromUtf8(AName)); };
    P.LotterySign = flag("признак лотереи");
    P.DeliveryTradeSign = flag("признак развозной торговли");
    P.ExciseSign = flag("признак продажи подакцизных товаров");
    P.GameSign = flag("признак проведения игр");
    P.PayTerminalSign = flag("признак платежный терминал");
    P.PrinterInAutomat = flag("признак установки принтера в автомате");
    P.PayPlace = text("место расчетов", kPayPlaceField.Size);
    // Needs both texts, so it has to follow the reading of the place.
    CheckAddress(P.Address, P.PayPlace, QStringLiteral("Адрес"));
    // As the OFD page keeps them: trimmed, and the trimmed text must fit the register's field.
    P.OFDName = RequireText(ReadAttribute(L, QStringLiteral("наименование ОФД")), QStringLiteral("наименование ОФД"),
                            kOFDNameField.Size);
    P.OFDINN = number("ИНН ОФД", IsValidINN);
    // Both lines are read before OFDEnabled is looked at: a file without them, or with a port that
    // is not a number, is refused either way. Their contents are checked further only when the
    // values are used.
    const QString server = ReadAttribute(L, QStringLiteral("Сервер ОФД"));
    const int port = ReadIntAttribute(L, QStringLiteral("Порт"));
    // As on the OFD page: only a register with an OFD table takes a server and a port, and
    // the record holds none for one without.
    P.OFDServer.clear();
    P.OFDPort = 0;
    if (P.OFDEnabled) {
        P.OFDServer = RequireText(server, QStringLiteral("Сервер ОФД"), kOFDServerField.Size);
        if (!IsPort(port))
            RefuseValue(QStringLiteral("Порт"), QString::number(port));
        P.OFDPort = port;
    }
    // R is first written here, so an exception from any line above leaves it as it was.
    R = P;
}

// Reading the file comes first, so an unreadable file leaves R untouched as well.
void LoadRegParams(TRegParams &R, const QString &AFileName)
{
    ParseRegParams(R, LoadTextLines(AFileName));
}

// Packs four of the flags into one byte, each at its wmx bit position. DeliveryTradeSign and
// PayTerminalSign have no bit here and have to be carried separately.
quint8 BriskWorkModeEx(const TRegParams &R)
{
    quint8 bits = 0;
    bits |= R.ExciseSign ? quint8(1u << wmxExcise) : quint8(0);
    bits |= R.GameSign ? quint8(1u << wmxGambling) : quint8(0);
    bits |= R.LotterySign ? quint8(1u << wmxLottery) : quint8(0);
    bits |= R.PrinterInAutomat ? quint8(1u << wmxPrinterInAutomat) : quint8(0);
    return bits;
}

// The reverse of BriskWorkModeEx. All four flags are assigned, so a missing bit clears its flag;
// other bits of AWorkModeEx are ignored.
void SetBriskFlags(TRegParams &R, int AWorkModeEx)
{
    R.ExciseSign = AWorkModeEx & (1 << wmxExcise);
    R.GameSign = AWorkModeEx & (1 << wmxGambling);
    R.LotterySign = AWorkModeEx & (1 << wmxLottery);
    R.PrinterInAutomat = AWorkModeEx & (1 << wmxPrinterInAutomat);
}

// Only formats: values go in as they stand, without checks or trimming.
QStringList KKTParamsLines(const TBriskKKTParamsRec &P)
{
    return {QStringLiteral("Параметры ФР"),
            QString(36, QLatin1Char('=')),
            QStringLiteral("Код завода: ") + P.FactoryCode,
            QStringLiteral("зав. номер ККТ: ") + P.KKTSerial,
            QStringLiteral("Модель ККТ: ") + P.KKTModel,
            QStringLiteral("зав. номер ФН: ") + P.FNSerial,
            QStringLiteral("Модель ФН: ") + P.FNModel,
            QStringLiteral("Версия модели: ") + P.KKTModelNumber,
            QStringLiteral("Номер автомата: ") + P.AutomatNumber,
            QStringLiteral("Производитель: Orvella")};
}

// Several labels differ from those in ParseRegParams by letter case alone, which ReadAttribute
// ignores. The report is still no substitute for a parameter file, since it has no lines for the
// server and the port, which ParseRegParams requires.
QStringList RegistrationReportLines(const TRegParams &R)
{
    // ABit is a bit position: a WorkMode of 1 << wmBSO gives "1" for wmBSO and "0" for the others.
    auto bitFlag = [](int AValue, int ABit) { return BoolToFlag(AValue & (1 << ABit)); };
    QStringList L;
    L << QStringLiteral("Отчёт о регистрации") << QString(36, QLatin1Char('='));
    L << QStringLiteral("наименование пользователя: ") + R.User << QStringLiteral("адрес: ") + R.Address
      << QStringLiteral("ИНН пользователя: ") + R.INN << QStringLiteral("рег. номер ККТ: ") + R.RNM
      << QStringLiteral("зав. номер ККТ: ") + R.KKTSerial;
    L << QStringLiteral("системы налогообложения: ") + TaxSystemToCode(R.TaxSystem);
    L << QStringLiteral("признак лотереи: ") + BoolToFlag(R.LotterySign)
      << QStringLiteral("признак проведения игр: ") + BoolToFlag(R.GameSign)
      << QStringLiteral("признак банковского агента: ") + bitFlag(R.Agent, agBankAgent)
      << QStringLiteral("признак банковского субагента: ") + bitFlag(R.Agent, agBankSubagent)
      << QStringLiteral("признак платежного агента: ") + bitFlag(R.Agent, agPayAgent)
      << QStringLiteral("признак платежного субагента: ") + bitFlag(R.Agent, agPaySubagent)
      << QStringLiteral("признак развозной торговли: ") + BoolToFlag(R.DeliveryTradeSign)
      << QStringLiteral("признак платежный терминал: ") + BoolToFlag(R.PayTerminalSign)
      << QStringLiteral("признак продажи подакцизных товаров: ") + BoolToFlag(R.ExciseSign);
    L << QStringLiteral("Тип документа: ") + fromCode(R.DocType);
    L << QStringLiteral("автономный режим: ") + bitFlag(R.WorkMode, wmAutonomous)
      << QStringLiteral("признак услуги: ") + bitFlag(R.WorkMode, wmServices)
      << QStringLiteral("признак шифрования: ") + bitFlag(R.WorkMode, wmEncryption)
      << QStringLiteral("признак расчетов в интернете: ") + bitFlag(R.WorkMode, wmInternet)
      << QStringLiteral("автоматический режим: ") + bitFlag(R.WorkMode, wmAutomatic);
    L << QStringLiteral("номер автомата: ") + R.AutomatNumber << QStringLiteral("ИНН ОФД: ") + R.OFDINN;
    // The line is left out only when FirstTime is set and NewFN is not; a new FN brings it in even
    // with FirstTime set.
    if (R.NewFN || !R.FirstTime)
        L << QStringLiteral("Код причины перерегистрации: ") + fromCode(R.ReasonCode);
    L << QStringLiteral("признак установки принтера в автомате: ") + BoolToFlag(R.PrinterInAutomat)
      << QStringLiteral("признак АС БСО: ") + bitFlag(R.WorkMode, wmBSO)
      << QStringLiteral("место расчетов: ") + R.PayPlace;
    // What was registered, not the page's presets: the operator may have changed them.
    L << QStringLiteral("адрес сайта ФНС: ") + R.TaxOfficeURL
      << QStringLiteral("адрес электронной почты отправителя чека: ") + R.SenderEmail;
    L << QStringLiteral("наименование ОФД: ") + R.OFDName << QStringLiteral("версия ККТ: ") + R.VersionKKT
      << QStringLiteral("версия ФФД ККТ: ") + fromCode(R.FFD) << QStringLiteral("версия ФФД: ") + fromCode(R.FFD)
      << QStringLiteral("зав. номер ФН: ") + R.FNSerial << QStringLiteral("дата, время: ") + dateTimeText(R.DateTime)
      << QStringLiteral("порядковый номер ФД: ") + fromCode(R.DocNumber)
      << QStringLiteral("ФП документа: ") + R.FiscalSign << QStringLiteral("кассир: ") + R.Cashier;
    return L;
}

// The document type is fixed text here, not taken from P; numbers and the date go through the same
// helpers as in the registration report.
QStringList CloseFNReportLines(const TBriskCloseFNRec &P)
{
    return {QStringLiteral("Отчёт о закрытии архива"),
            QString(37, QLatin1Char('=')),
            QStringLiteral("Тип документа: 3"),
            QStringLiteral("наименование пользователя: ") + P.UserName,
            QStringLiteral("адрес: ") + P.Address,
            QStringLiteral("место расчетов: ") + P.PayPlace,
            QStringLiteral("ИНН пользователя: ") + P.INN,
            QStringLiteral("рег. номер ККТ: ") + P.RNM,
            QStringLiteral("зав. номер ККТ: ") + P.KKTSerial,
            QStringLiteral("версия ФФД: ") + fromCode(P.FFD),
            QStringLiteral("номер смены: ") + fromCode(P.SessionNumber),
            QStringLiteral("кассир: ") + P.Cashier,
            QStringLiteral("ИНН кассира: ") + P.CashierINN,
            QStringLiteral("зав. номер ФН: ") + P.FNSerial,
            QStringLiteral("дата, время: ") + dateTimeText(P.DateTime),
            QStringLiteral("порядковый номер ФД: ") + fromCode(P.DocNumber),
            QStringLiteral("ФП документа: ") + P.FiscalSign};
}

void SaveKKTParams(const TBriskKKTParamsRec &P, const QString &AFileName)
{
    // The lines are complete before the file is opened, and a write failure reaches the caller as
    // EWizardError.
    SaveTextLines(KKTParamsLines(P), AFileName);
}

void SaveRegistrationReport(const TRegParams &R, const QString &AFileName)
{
    SaveTextLines(RegistrationReportLines(R), AFileName);
}

void SaveCloseFNReport(const TBriskCloseFNRec &P, const QString &AFileName)
{
    SaveTextLines(CloseFNReportLines(P), AFileName);
}

} // namespace morwen
