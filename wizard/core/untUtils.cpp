/*
 * Checks and builds the values an operator enters for a registration. The functions share no
 * state: the checks that refuse throw EWizardError, while the plain tests answer true or false.
 * RequireText does the trimming and length check for the e-mail and address checks, and CheckPort
 * builds on PortNumber. The INN functions rest on digitAt, whose EConvertError passes through
 * CheckINN and is turned into false by IsValidINN.
 */
#include "wizard/core/untUtils.h"

#include "common/Checksums.h"
#include "wizard/core/MorwenErrors.h"

namespace morwen {

namespace {

// Digit at 1-based position APos.
int digitAt(const QString &AText, int APos)
{
    const QChar c = AText.at(APos - 1);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EConvertError(QStringLiteral("'%1' не является целым числом").arg(c));
    return c.unicode() - '0';
}

const int kINNWeights[11] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};

} // namespace

// Sums the digits before position N times their weights, then takes the remainder by 11 and by 10,
// so a remainder of 10 becomes 0. With N = 10, "123456789" sums to 279, and 279 % 11 gives 4.
int GetINNCheckDigit(int N, const QString &AINN)
{
    int sum = 0;
    for (int p = 1; p <= N - 1 && p <= AINN.size(); ++p) {
        // Aligns the weights at their right end, so the digit just before N takes 8. The first
        // digit takes 2 for N = 10 (w = 3) and 3 for N = 12 (w = 1).
        const int w = p - N + 12;
        if (w >= 1 && w <= 11)
            sum += digitAt(AINN, p) * kINNWeights[w - 1];
    }
    return (sum % 11) % 10;
}

bool CheckINN(const QString &AINN)
{
    switch (AINN.size()) {
    case 10:
        return digitAt(AINN, 10) == GetINNCheckDigit(10, AINN);
    case 12:
        // Digit 11 is itself weighted into the check of digit 12, so both must match.
        return digitAt(AINN, 11) == GetINNCheckDigit(11, AINN)
               && digitAt(AINN, 12) == GetINNCheckDigit(12, AINN);
    default:
        return false;
    }
}

QString AddLeadingZeros(const QString &AText, int AWidth)
{
    return AText.rightJustified(AWidth, QLatin1Char('0'), false);
}

quint16 CRCCITT16(const QString &AText)
{
    // Only the low byte of each character counts.
    QByteArray bytes;
    bytes.reserve(AText.size());
    for (const QChar c : AText)
        bytes.append(char(c.unicode() & 0xFF));
    return Crc16Msb(bytes);
}

// The CRC has at most five digits, so padding to 6 keeps a fixed width: 4660 becomes "004660". The
// INN and serial enter only the CRC, padded to 12 and 20 so that leading zeros make no difference.
QString GenerateRNM(const QString &ANumber, const QString &AINN, const QString &ASerial)
{
    const QString number = AddLeadingZeros(ANumber, 10);
    const quint16 crc = CRCCITT16(number + AddLeadingZeros(AINN, 12) + AddLeadingZeros(ASerial, 20));
    return number + AddLeadingZeros(QString::number(crc), 6);
}

// Rebuilds the whole number from its first 10 characters, so a wrong length fails as well as a
// wrong CRC.
bool CheckRNM(const QString &ARNM, const QString &AINN, const QString &ASerial)
{
    return GenerateRNM(ARNM.left(10), AINN, ASerial) == ARNM;
}

int CompareVersion(quint32 AMajor1, quint32 AMinor1, quint32 ARelease1, quint32 ABuild1,
                   quint32 AMajor2, quint32 AMinor2, quint32 ARelease2, quint32 ABuild2)
{
    const quint32 first[4] = {AMajor1, AMinor1, ARelease1, ABuild1};
    const quint32 second[4] = {AMajor2, AMinor2, ARelease2, ABuild2};
    for (int i = 0; i < 4; ++i) {
        if (first[i] < second[i])
            return -1;
        if (first[i] > second[i])
            return 1;
    }
    return 0;
}

QString CheckSenderEmail(const QString &AEmail, const QString &AName, int AMaxLength)
{
    const QString email = RequireText(AEmail, AName, AMaxLength);
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // indexOf gives -1 without an at sign, so at <= 0 covers both a missing and a leading one.
    if (at <= 0 || at == email.size() - 1)
        throw EWizardError(QStringLiteral("Введен некорректный E-mail отправителя"));
    return email;
}

QString TaxpayerLockedText()
{
    return QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!");
}

void CheckTaxpayerKept(const QString &AINN, const QString &ARNM, const QString &ARegisteredINN,
                       const QString &ARegisteredRNM)
{
    if (AINN.trimmed() != ARegisteredINN.trimmed() || ARNM.trimmed() != ARegisteredRNM.trimmed())
        throw EWizardError(TaxpayerLockedText());
}

void CheckLength(const QString &AText, int AMaxLength, const QString &AName)
{
    if (AText.size() > AMaxLength)
        throw EWizardError(QStringLiteral("Значение \"%1\" слишком длинное. Максимальная длина: %2")
                               .arg(AName)
                               .arg(AMaxLength));
}

QString RequireText(const QString &AText, const QString &AName, int AMaxLength)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        throw EWizardError(QStringLiteral("Введите значение \"%1\"!").arg(AName));
    if (AMaxLength > 0)
        CheckLength(text, AMaxLength, AName);
    return text;
}

void CheckAddress(const QString &AAddress, const QString &APlace, const QString &AName)
{
    if (!AAddress.trimmed().isEmpty() || !APlace.trimmed().isEmpty())
        RequireText(AAddress, AName);
}

void RefuseValue(const QString &AName, const QString &AText)
{
    // The two-argument arg fills both places at once, so a "%2" inside the name stays as typed.
    throw EWizardError(QStringLiteral("Неверное значение \"%1\": %2").arg(AName, AText));
}

bool IsPort(int AValue) { return AValue >= 1 && AValue <= 65535; }

std::optional<int> PortNumber(const QString &AText)
{
    bool ok = false;
    const int port = AText.trimmed().toInt(&ok, 10);
    if (!ok || !IsPort(port))
        return std::nullopt;
    return port;
}

int CheckPort(const QString &AText, const QString &AName)
{
    const auto port = PortNumber(AText);
    if (!port)
        RefuseValue(AName, AText);
    // Reached only with a value, since RefuseValue never returns.
    return *port;
}

bool IsDigits(const QString &AText)
{
    for (const QChar c : AText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsValidINN(const QString &AINN)
{
    try {
        return CheckINN(AINN);
    } catch (const EConvertError &) {
        return false;
    }
}

} // namespace morwen
