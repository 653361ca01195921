/*
 * Turns the answers of marking-code checks into display text and converts codes between their raw
 * and typed forms. Plain codes go through switches; bit fields become several quoted lines joined
 * by CR LF, built from literals that Quoted passes to GetRes. Unlisted codes are not treated
 * alike: some functions return the unknown-value text, others an empty string, so a caller must
 * know which to expect.
 */
#include "pages/fiscal/core/MarkingTexts.h"

#include "shell/core/LangUtils.h"

#include <QStringList>

namespace {

QString Unknown() { return GetRes("неизвестное значение"); }

// The two leading spaces indent the line under whatever heading the caller prints. Text must be
// the untranslated literal, because the lookup happens here.
QString Quoted(const char *Text) { return QStringLiteral("  \"") + GetRes(Text) + QLatin1Char('"'); }

const QString CrLf = QStringLiteral("\r\n");

} // namespace

// Bit 0 tells whether the check took place and bit 1 whether it was positive. Value 3 gives the
// checked and positive lines, 1 gives checked and negative, and 0 gives a single line, since a
// negative verdict is written only after a check was made.
QString CheckItemLocalResultToStr(int Value)
{
    QStringList lines;
    const bool checked = Value & 1;
    lines << Quoted(checked ? N_NOOP("код маркировки проверен фискальным накопителем с использованием ключа проверки КП")
                            : N_NOOP("код маркировки не может быть проверен фискальным накопителем с использованием "
                                     "ключа проверки КП"));
    if (Value & 2)
        lines << Quoted(N_NOOP("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный"));
    else if (checked)
        lines << Quoted(N_NOOP("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный"));
    return lines.join(CrLf);
}

QString CheckItemLocalErrorToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("КМ проверен в ФН");
    case 1: return GetRes("КМ данного типа не подлежит проверке в ФН");
    case 2: return GetRes("ФН не содержит ключ проверки кода проверки этого КМ");
    case 3: return GetRes("Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный");
    case 4: return GetRes("Внутренняя ошибка в ФН при проверке этого КМ");
    default: return Unknown();
    }
}

QString MarkingTypeToStr2(int Value)
{
    switch (Value) {
    case 0: return GetRes("Тип КМ не идентифицирован");
    case 1: return GetRes("Короткий КМ");
    case 2: return GetRes("КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН");
    case 3: return GetRes("КМ со значением кода проверки длиной 44 символа, не подлежащим проверке в ФН");
    case 4: return GetRes("КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН");
    case 5: return GetRes("КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН");
    case 255: return GetRes("КМ не подлежит проверке");
    default: return Unknown();
    }
}

// Codes between 1 and 254 give an empty string rather than the unknown-value text, so a caller
// that needs to show them has to print the number itself.
QString KMServerErrorCodeToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("Ошибок нет");
    case 255: return GetRes("Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась");
    default: return QString();
    }
}

QString KMServerCheckingStatusToStr(int Value)
{
    // The row is the bit number; column 0 holds the text for a clear bit and column 1 for a set
    // one. The row order is therefore fixed by the bit layout, and a new row also needs the loop
    // limit raised.
    static const char *const Texts[5][2] = {
        {N_NOOP("код маркировки не был проверен ФН и (или) ОИСМ"), N_NOOP("код маркировки проверен")},
        {N_NOOP("результат проверки КП КМ отрицательный или код маркировки не был проверен"),
         N_NOOP("результат проверки КП КМ положительный")},
        {N_NOOP("сведения о статусе товара от ОИСМ не получены"), N_NOOP("проверка статуса ОИСМ выполнена")},
        {N_NOOP("от ОИСМ получены сведения, что планируемый статус товара некорректен или сведения о статусе товара от "
         "ОИСМ не получены"),
         N_NOOP("от ОИСМ получены сведения, что планируемый статус товара корректен")},
        {N_NOOP("результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных"),
         N_NOOP("результат проверки КП КМ сформирован ККТ, работающей в автономном режиме")},
    };
    QStringList lines;
    // A line is written for clear bits too, so the result has five lines for any value; bits above
    // 4 are ignored. Value 15 takes column 1 for the first four lines and column 0 for the last.
    for (int bit = 0; bit < 5; ++bit)
        lines << Quoted(Texts[bit][(Value >> bit) & 1]);
    return lines.join(CrLf);
}

// Both 0 and 6 lack a case and read as unknown values, so this is to be called only once an error
// is known to exist.
QString ReasonErrorToStr(int Value)
{
    switch (Value) {
    case 1: return GetRes("Неверный фискальный признак");
    case 2: return GetRes("Неверный формат ответа");
    case 3: return GetRes("Неверный номер запроса в ответе");
    case 4: return GetRes("Неверный номер ФН");
    case 5: return GetRes("Неверный CRC блока данных");
    case 7: return GetRes("Неверная длина ответа");
    default: return Unknown();
    }
}

// An unlisted value gives an empty string, which MarkingTypeToStr appends as it is.
QString MarkingTypeexToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("КМ-88");
    case 1: return GetRes("Симметричный");
    case 2: return GetRes("Табачный");
    case 3: return GetRes("КМ-44");
    case 255: return GetRes("GS-1 без маркировки");
    default: return QString();
    }
}

QString MarkingTypeToStr(int MarkingType, int MarkingTypeEx)
{
    switch (MarkingType) {
    case 0: return GetRes("Нераспознанный код");
    // The second argument is read for this kind alone. With an unlisted MarkingTypeEx the text
    // ends after the colon and space.
    case 17485: return GetRes("Код GS1 Data Matrix") + QStringLiteral(": ") + MarkingTypeexToStr(MarkingTypeEx);
    case 17672: return GetRes("Код EAN-8, UPC-E");
    case 17677: return GetRes("Код EAN-13, UPC-A");
    case 18702: return GetRes("Код ITF-14");
    case 20232: return GetRes("ОСУ EAN-8");
    case 20237: return GetRes("ОСУ EAN-13");
    case 20238: return GetRes("ОСУ GTIN ITF14");
    case 21062: return GetRes("Код мехового изделия");
    case 50452: return GetRes("Код EGAIS 2.0 PDF14");
    case 50462: return GetRes("Код EGAIS 3.0 Data Matrix");
    default: return GetRes("Неизвестный тип");
    }
}

// One separator character becomes six visible ones, so lengths and positions taken from the raw
// code do not hold for the result.
QString GsToNotation(const QString &Text)
{
    QString r = Text;
    return r.replace(QChar(0x1D), GsNotation);
}

// The way back from GsToNotation. Letter case is ignored because the operator types the mark by
// hand: <0x1d> and <0X1D> both become one separator. The rest of the text keeps its case, which
// matters in a marking code.
QString NotationToGs(const QString &Text)
{
    QString r = Text;
    return r.replace(GsNotation, QString(QChar(0x1D)), Qt::CaseInsensitive);
}

// CR and LF are removed separately, so a pair or a lone one disappears alike. Nothing is put in
// their place: two lines AB and CD become ABCD. The group separator stays.
QString RemoveLineBreaks(const QString &Text)
{
    QString r = Text;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}
