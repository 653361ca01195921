/*
 * Looks tags up in one fixed, sorted table and decides from the row whether a value fits its tag,
 * which driver type suits it, whether it replaces an earlier value and how it reads as text.
 * valueFits checks a value together with its nested members; tagLines walks an encoded run and
 * turns it into indented lines, falling back to hex where no reading exists. Both walks stop at
 * the same depth. A tag missing from the table is let through: it fits, may repeat and is shown in
 * hex with its number. The tables are constant, so the calls share no changing state and need no
 * particular order.
 */
#include "kestrel/emulator/EmuFnTags.h"

#include "kestrel/DriverCore.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>
#include <optional>

namespace kestrel::emu::fiscal {

namespace {

using K = TagKind;

// Ascending by tag. The 5 % and 7 % sums (1321..1324) are the register's own numbers.
constexpr TagInfo kTags[] = {
    {1001, K::Byte, 1, "АВТОМАТ. РЕЖИМ", "признак автоматического режима"},
    {1002, K::Byte, 1, "АВТОНОМН. РЕЖИМ", "признак автономного режима"},
    {1005, K::Text, 256, "АДР. ОПЕРАТОРА ПЕРЕВОДА", "адрес оператора перевода"},
    {1008, K::Text, 64, "ТЕЛ. ИЛИ ЭЛ. АДР. ПОКУПАТЕЛЯ", "телефон или электронный адрес покупателя"},
    {1009, K::Text, 256, "АДРЕС РАСЧЕТОВ", "адрес расчетов"},
    {1011, K::Byte, 1, "ЧАС. ЗОНА", "часовая зона"},
    {1012, K::UnixTime, 4, "ДАТА, ВРЕМЯ", "дата, время"},
    {1013, K::Text, 20, "ЗН ККТ", "заводской номер ККТ"},
    {1016, K::Text, 12, "ИНН ОПЕРАТОРА ПЕРЕВОДА", "ИНН оператора перевода"},
    {1017, K::Text, 12, "ИНН ОФД", "ИНН ОФД"},
    {1018, K::Text, 12, "ИНН", "ИНН пользователя"},
    {1020, K::Money, 6, "ИТОГ", "сумма расчета, указанного в чеке (БСО)"},
    {1021, K::Text, 64, "КАССИР", "кассир"},
    {1023, K::Quantity, 8, "КОЛИЧЕСТВО", "количество предмета расчета"},
    {1026, K::Text, 64, "ОПЕРАТОР ПЕРЕВОДА", "наименование оператора перевода"},
    {1030, K::Text, 128, "НАИМЕНОВАНИЕ", "наименование предмета расчета"},
    {1031, K::Money, 6, "НАЛИЧНЫМИ", "сумма по чеку (БСО) наличными"},
    {1036, K::Text, 20, "НОМЕР АВТОМАТА", "номер автомата"},
    {1037, K::Text, 20, "РН ККТ", "регистрационный номер ККТ"},
    {1038, K::U32, 4, "СМЕНА", "номер смены"},
    {1040, K::U32, 4, "ФД", "номер ФД"},
    {1041, K::Text, 16, "ФН", "номер ФН"},
    {1042, K::U32, 4, "ЧЕК", "номер чека за смену"},
    {1043, K::Money, 6, "СТОИМОСТЬ", "стоимость предмета расчета с учетом скидок и наценок"},
    {1044, K::Text, 24, "ОПЕРАЦИЯ АГЕНТА", "операция платежного агента"},
    {1046, K::Text, 256, "ОФД", "наименование ОФД"},
    {1048, K::Text, 256, "ПОЛЬЗОВАТЕЛЬ", "наименование пользователя"},
    {1054, K::Byte, 1, "ПРИЗНАК РАСЧЕТА", "признак расчета"},
    {1055, K::Flags, 1, "СНО", "применяемая система налогообложения"},
    {1056, K::Byte, 1, "ШИФРОВАНИЕ", "признак шифрования"},
    {1057, K::Flags, 1, "ПРИЗНАК АГЕНТА", "признак агента"},
    {1059, K::Structure, 1024, "ПРЕДМЕТ РАСЧЕТА", "предмет расчета"},
    {1060, K::Text, 256, "САЙТ ФНС", "адрес сайта ФНС"},
    {1062, K::Flags, 1, "СНО", "системы налогообложения"},
    {1073, K::Text, 19, "ТЕЛ. ПЛАТЕЖНОГО АГЕНТА", "телефон платежного агента"},
    {1074, K::Text, 19, "ТЕЛ. ОПЕРАТОРА ПО ПРИЕМУ ПЛАТЕЖЕЙ", "телефон оператора по приему платежей"},
    {1075, K::Text, 19, "ТЕЛ. ОПЕРАТОРА ПЕРЕВОДА", "телефон оператора перевода"},
    {1077, K::FiscalSign, 6, "ФП", "фискальный признак документа"},
    {1079, K::Money, 6, "ЦЕНА", "цена за единицу предмета расчета с учетом скидок и наценок"},
    {1081, K::Money, 6, "БЕЗНАЛИЧНЫМИ", "сумма по чеку (БСО) безналичными"},
    {1082, K::Money, 6, "СУММА БЕЗНАЛ. ОПЛАТЫ", "сумма оплаты в безналичном порядке"},
    {1084, K::Structure, 320, "ДОП. РЕКВИЗИТ ПОЛЬЗОВАТЕЛЯ", "дополнительный реквизит пользователя"},
    {1085, K::Text, 64, "НАИМ. ДОП. РЕКВИЗИТА", "наименование дополнительного реквизита пользователя"},
    {1086, K::Text, 256, "ЗНАЧ. ДОП. РЕКВИЗИТА", "значение дополнительного реквизита пользователя"},
    {1097, K::U32, 4, "НЕПЕРЕДАННЫХ ФД", "количество непереданных ФД"},
    {1098, K::UnixTime, 4, "ПЕРВЫЙ НЕПЕРЕДАННЫЙ ФД", "дата и время первого из непереданных ФД"},
    {1101, K::Byte, 1, "КОД ПРИЧИНЫ ПЕРЕРЕГ.", "код причины перерегистрации"},
    {1102, K::Money, 6, "СУММА НДС 22%", "сумма НДС чека по ставке 22%"},
    {1103, K::Money, 6, "СУММА НДС 10%", "сумма НДС чека по ставке 10%"},
    {1104, K::Money, 6, "СУММА С НДС 0%", "сумма расчета по чеку с НДС по ставке 0%"},
    {1105, K::Money, 6, "СУММА БЕЗ НДС", "сумма расчета по чеку без НДС"},
    {1106, K::Money, 6, "СУММА НДС 22/122", "сумма НДС чека по расч. ставке 22/122"},
    {1107, K::Money, 6, "СУММА НДС 10/110", "сумма НДС чека по расч. ставке 10/110"},
    {1108, K::Byte, 1, "ИНТЕРНЕТ", "признак ККТ для расчетов только в Интернет"},
    {1109, K::Byte, 1, "УСЛУГИ", "признак расчетов за услуги"},
    {1110, K::Byte, 1, "БСО", "признак АС БСО"},
    {1111, K::U32, 4, "ФД ЗА СМЕНУ", "общее количество ФД за смену"},
    {1117, K::Text, 64, "ЭЛ. АДР. ОТПРАВИТЕЛЯ", "адрес электронной почты отправителя чека"},
    {1118, K::U32, 4, "ЧЕКОВ ЗА СМЕНУ", "количество кассовых чеков (БСО) за смену"},
    {1126, K::Byte, 1, "ЛОТЕРЕИ", "признак проведения лотереи"},
    {1129, K::Structure, 256, "СЧЕТЧИКИ ПРИХОДА", "счетчики операций \"приход\""},
    {1130, K::Structure, 256, "СЧЕТЧИКИ ВОЗВРАТА ПРИХОДА", "счетчики операций \"возврат прихода\""},
    {1131, K::Structure, 256, "СЧЕТЧИКИ РАСХОДА", "счетчики операций \"расход\""},
    {1132, K::Structure, 256, "СЧЕТЧИКИ ВОЗВРАТА РАСХОДА", "счетчики операций \"возврат расхода\""},
    {1133, K::Structure, 1024, "СЧЕТЧИКИ КОРРЕКЦИЙ", "счетчики операций по чекам коррекции (БСО коррекции)"},
    {1134, K::U32, 4, "ЧЕКОВ ВСЕГО", "количество чеков (БСО) и чеков коррекции (БСО коррекции) со всеми признаками расчетов"},
    {1135, K::U32, 4, "КОЛ-ВО ЧЕКОВ", "количество чеков (БСО) по признаку расчетов"},
    {1136, K::Money, 6, "НАЛИЧНЫМИ", "итоговая сумма в чеках (БСО) наличными"},
    {1138, K::Money, 6, "БЕЗНАЛИЧНЫМИ", "итоговая сумма в чеках (БСО) безналичными"},
    {1139, K::Money, 6, "СУММА НДС 22%", "сумма НДС по ставке 22%"},
    {1140, K::Money, 6, "СУММА НДС 10%", "сумма НДС по ставке 10%"},
    {1141, K::Money, 6, "СУММА НДС 22/122", "сумма НДС по расч. ставке 22/122"},
    {1142, K::Money, 6, "СУММА НДС 10/110", "сумма НДС по расч. ставке 10/110"},
    {1143, K::Money, 6, "СУММА С НДС 0%", "сумма расчетов с НДС по ставке 0%"},
    {1144, K::U32, 4, "ЧЕКОВ КОРРЕКЦИИ", "количество чеков коррекции (БСО коррекции)"},
    {1162, K::Bytes, 32, "КОД ТОВАРА", "код товара"},
    {1171, K::Text, 19, "ТЕЛ. ПОСТАВЩИКА", "телефон поставщика"},
    {1173, K::Byte, 1, "ТИП КОРРЕКЦИИ", "тип коррекции"},
    {1174, K::Structure, 292, "ОСНОВАНИЕ ДЛЯ КОРРЕКЦИИ", "основание для коррекции"},
    {1177, K::Text, 256, "ОПИСАНИЕ КОРРЕКЦИИ", "описание коррекции"},
    {1178, K::UnixTime, 4, "ДАТА ИСПРАВЛЯЕМОГО РАСЧЕТА", "дата совершения корректируемого расчета"},
    {1179, K::Text, 32, "НОМЕР ПРЕДПИСАНИЯ", "номер предписания налогового органа"},
    {1183, K::Money, 6, "СУММА БЕЗ НДС", "сумма расчетов без НДС"},
    {1187, K::Text, 256, "МЕСТО РАСЧЕТОВ", "место расчетов"},
    {1191, K::Text, 64, "ДОП. РЕКВИЗИТ ПРЕДМЕТА РАСЧЕТА", "дополнительный реквизит предмета расчета"},
    {1192, K::Text, 16, "ДОП. РЕКВИЗИТ ЧЕКА", "дополнительный реквизит чека (БСО)"},
    {1193, K::Byte, 1, "АЗАРТНЫЕ ИГРЫ", "признак проведения азартных игр"},
    {1194, K::Structure, 2048, "СЧЕТЧИКИ ИТОГОВ СМЕНЫ", "счетчики итогов смены"},
    {1197, K::Text, 16, "ЕД. ИЗМЕРЕНИЯ", "единица измерения предмета расчета"},
    {1199, K::Byte, 1, "СТАВКА НДС", "ставка НДС"},
    {1200, K::Money, 6, "СУММА НДС", "сумма НДС за предмет расчета"},
    {1201, K::Money, 6, "ИТОГ", "общая итоговая сумма в чеках (БСО)"},
    {1203, K::Text, 12, "ИНН КАССИРА", "ИНН кассира"},
    {1205, K::Flags, 4, "КОДЫ ПРИЧИН ИЗМ. СВЕДЕНИЙ", "коды причин изменения сведений о ККТ"},
    {1207, K::Byte, 1, "ПОДАКЦИЗНЫЕ ТОВАРЫ", "признак торговли подакцизными товарами"},
    {1209, K::Byte, 1, "ВЕРСИЯ ФФД", "номер версии ФФД"},
    {1212, K::Byte, 1, "ПРИЗНАК ПРЕДМЕТА РАСЧЕТА", "признак предмета расчета"},
    {1214, K::Byte, 1, "ПРИЗНАК СПОСОБА РАСЧЕТА", "признак способа расчета"},
    {1215, K::Money, 6, "ПРЕДОПЛАТА", "сумма по чеку (БСО) предоплатой (зачетом аванса)"},
    {1216, K::Money, 6, "ПОСТОПЛАТА", "сумма по чеку (БСО) постоплатой (в кредит)"},
    {1217, K::Money, 6, "ВСТРЕЧНОЕ ПРЕДОСТАВЛЕНИЕ", "сумма по чеку (БСО) встречным предоставлением"},
    {1218, K::Money, 6, "ПРЕДОПЛАТОЙ", "итоговая сумма в чеках (БСО) предоплатами (авансами)"},
    {1219, K::Money, 6, "ПОСТОПЛАТОЙ", "итоговая сумма в чеках (БСО) постоплатами (кредитами)"},
    {1220, K::Money, 6, "ВСТРЕЧНЫМ ПРЕДОСТАВЛЕНИЕМ", "итоговая сумма в чеках (БСО) встречными предоставлениями"},
    {1221, K::Byte, 1, "ПРИНТЕР В АВТОМАТЕ", "признак установки принтера в автомате"},
    {1222, K::Flags, 1, "ПРИЗНАК АГЕНТА ПО ПРЕДМЕТУ", "признак агента по предмету расчета"},
    {1223, K::Structure, 512, "ДАННЫЕ АГЕНТА", "данные агента"},
    {1224, K::Structure, 512, "ДАННЫЕ ПОСТАВЩИКА", "данные поставщика"},
    {1225, K::Text, 256, "ПОСТАВЩИК", "наименование поставщика"},
    {1226, K::Text, 12, "ИНН ПОСТАВЩИКА", "ИНН поставщика"},
    {1227, K::Text, 256, "ПОКУПАТЕЛЬ", "покупатель (клиент)"},
    {1228, K::Text, 12, "ИНН ПОКУПАТЕЛЯ", "ИНН покупателя (клиента)"},
    {1229, K::Money, 6, "АКЦИЗ", "акциз"},
    {1230, K::Text, 3, "СТРАНА ПРОИСХОЖДЕНИЯ", "код страны происхождения товара"},
    {1231, K::Text, 32, "НОМЕР ДЕКЛАРАЦИИ", "номер декларации на товар"},
    {1235, K::Structure, 560, "БЕЗНАЛИЧНАЯ ОПЛАТА", "сведения об оплате в безналичном порядке"},
    {1236, K::Byte, 1, "СПОСОБ БЕЗНАЛ. ОПЛАТЫ", "признак способа оплаты в безналичном порядке"},
    {1237, K::Text, 256, "ИДЕНТИФИКАТОРЫ БЕЗНАЛ. ОПЛАТЫ", "идентификаторы безналичной оплаты"},
    {1238, K::Text, 256, "СВЕДЕНИЯ О БЕЗНАЛ. ОПЛАТЕ", "дополнительные сведения о безналичной оплате"},
    {1243, K::Text, 10, "ДАТА РОЖДЕНИЯ ПОКУПАТЕЛЯ", "дата рождения покупателя (клиента)"},
    {1244, K::Text, 3, "ГРАЖДАНСТВО", "гражданство"},
    {1245, K::Text, 2, "КОД ВИДА ДОКУМЕНТА", "код вида документа, удостоверяющего личность"},
    {1246, K::Text, 64, "ДАННЫЕ ДОКУМЕНТА", "данные документа, удостоверяющего личность"},
    {1254, K::Text, 256, "АДРЕС ПОКУПАТЕЛЯ", "адрес покупателя (клиента)"},
    {1256, K::Structure, 1024, "СВЕДЕНИЯ О ПОКУПАТЕЛЕ", "сведения о покупателе (клиенте)"},
    {1260, K::Structure, 330, "ОТРАСЛЕВОЙ РЕКВИЗИТ ПРЕДМЕТА", "отраслевой реквизит предмета расчета"},
    {1261, K::Structure, 330, "ОТРАСЛЕВОЙ РЕКВИЗИТ ЧЕКА", "отраслевой реквизит чека"},
    {1262, K::Text, 3, "ИДЕНТИФИКАТОР ФОИВ", "идентификатор ФОИВ"},
    {1263, K::Text, 10, "ДАТА ДОКУМЕНТА ОСНОВАНИЯ", "дата документа основания"},
    {1264, K::Text, 32, "НОМЕР ДОКУМЕНТА ОСНОВАНИЯ", "номер документа основания"},
    {1265, K::Text, 256, "ЗНАЧ. ОТРАСЛЕВОГО РЕКВИЗИТА", "значение отраслевого реквизита"},
    {1270, K::Structure, 144, "ОПЕРАЦИОННЫЙ РЕКВИЗИТ", "операционный реквизит чека"},
    {1271, K::Byte, 1, "ИДЕНТИФИКАТОР ОПЕРАЦИИ", "идентификатор операции"},
    {1272, K::Text, 64, "ДАННЫЕ ОПЕРАЦИИ", "данные операции"},
    {1273, K::UnixTime, 4, "ДАТА, ВРЕМЯ ОПЕРАЦИИ", "дата, время операции"},
    {1291, K::Structure, 48, "ДРОБНОЕ КОЛИЧЕСТВО", "дробное количество маркированного товара"},
    {1293, K::Count, 8, "ЧИСЛИТЕЛЬ", "числитель"},
    {1294, K::Count, 8, "ЗНАМЕНАТЕЛЬ", "знаменатель"},
    {1321, K::Money, 6, "СУММА НДС 5%", "сумма НДС чека по ставке 5%"},
    {1322, K::Money, 6, "СУММА НДС 7%", "сумма НДС чека по ставке 7%"},
    {1323, K::Money, 6, "СУММА НДС 5/105", "сумма НДС чека по расч. ставке 5/105"},
    {1324, K::Money, 6, "СУММА НДС 7/107", "сумма НДС чека по расч. ставке 7/107"},
    {2000, K::Text, 128, "КМ", "код маркировки"},
    {2106, K::Flags, 1, "РЕЗУЛЬТАТ ПРОВЕРКИ КМ", "результат проверки сведений о товаре"},
    {2108, K::Byte, 1, "МЕРА КОЛИЧЕСТВА", "мера количества предмета расчета"},
    {2110, K::Byte, 1, "ПРИСВОЕННЫЙ СТАТУС", "присвоенный статус товара"},
};
// This catches a row put in the wrong place at build time, but not a repeated tag: two equal tags
// still count as sorted, and the lookup would return only the first of them.
static_assert(std::is_sorted(std::begin(kTags), std::end(kTags),
                             [](const TagInfo &a, const TagInfo &b) { return a.tag < b.tag; }),
              "tagInfo looks tags up by bisection");

// Ascending. The registration's work-mode flags, tax systems and reasons come from its
// properties; an item's own tags from the item operation; the totals from the closing; the
// shift's counts and counters from the FN.
constexpr int kFormedByRegister[] = {
    1001, 1002, 1011, 1012, 1013, 1017, 1018, 1020, 1023, 1030, 1031, 1037, 1038, 1040, 1041, 1042,
    1043, 1054, 1055, 1056, 1059, 1062, 1077, 1079, 1081, 1097, 1098, 1101, 1102, 1103, 1104, 1105,
    1106, 1107, 1108, 1109, 1110, 1111, 1118, 1126, 1129, 1130, 1131, 1132, 1133, 1134, 1135, 1136,
    1138, 1139, 1140, 1141, 1142, 1143, 1144, 1183, 1193, 1194, 1199, 1200, 1201, 1205, 1207, 1209,
    1212, 1214, 1215, 1216, 1217, 1218, 1219, 1220, 1221, 1291, 1321, 1322, 1323, 1324, 2108, 2110,
};
// formedByRegister searches by bisection, so a number added out of order would make lookups miss
// entries; the build stops instead.
static_assert(std::is_sorted(std::begin(kFormedByRegister), std::end(kFormedByRegister)));

// Ascending. The items; phone numbers, which come as lists, one tag a number; the cashless
// payments; the industry requisites of an item and of the receipt.
constexpr int kRepeatable[] = {1059, 1073, 1074, 1075, 1171, 1235, 1260, 1261};
static_assert(std::is_sorted(std::begin(kRepeatable), std::end(kRepeatable)));

// A little-endian number of one to eight bytes.
std::optional<quint64> number(const QByteArray &v)
{
    // Nine bytes or more would not fit in 64 bits, and an empty value has no number. Both give no
    // result rather than 0, so callers can tell them from a real zero.
    if (v.isEmpty() || v.size() > 8)
        return std::nullopt;
    quint64 n = 0;
    // Goes from the last byte to the first because the last is the most significant: the bytes 10
    // 27 (hex) give 0x27, then 0x2710, which is 10000.
    for (int i = v.size() - 1; i >= 0; --i)
        n = (n << 8) | quint8(v[i]);
    return n;
}

QString hex(const QByteArray &v) { return bytesToHexText(v); }

// n with the last `decimals` digits after the point.
QString decimal(quint64 n, int decimals)
{
    QString digits = QString::number(n);
    // Without this a whole number would end in a bare point.
    if (decimals == 0)
        return digits;
    // Padding to one digit more than the decimals leaves at least one digit before the point: 5
    // with two decimals becomes 005 and then 0.05, while 12345 is long enough already and gives
    // 123.45.
    digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
    return digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals);
}

// Text with every control character shown as its code in angle brackets, so one tag stays on
// one line and no reader is cut short by a NUL.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // A line feed becomes <0A>: two hex digits, padded with a zero and put in upper case.
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            out += QStringLiteral("<%1>").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += ch;
    }
    return out;
}

// Turns a value into readable text according to the kind of its tag. An empty result means the
// bytes do not suit that kind or the kind has no plain reading; tagValueText then shows hex. The
// table's length is not checked here, that is the work of fits.
std::optional<QString> valueText(const TagInfo &t, const QByteArray &v)
{
    // Worked out once for all the numeric kinds. It is empty for values of zero or more than eight
    // bytes, which is why the numeric cases test it; the text case does not use it.
    const auto n = number(v);
    switch (t.kind) {
    case K::Byte:
    case K::U16:
    case K::U32:
    case K::Count:
        return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    case K::Money:
        return n ? std::optional<QString>(decimal(*n, 2)) : std::nullopt;
    case K::Quantity: {
        // The first byte is the number of decimals and the rest is the little-endian number: 03 DC
        // 05 is 1500 with three decimals, shown as 1.500. For an empty value `digits` is empty
        // too, so the test below stops before it reads v[0].
        const auto digits = number(v.mid(1));
        if (!digits || quint8(v[0]) > 9)
            return std::nullopt;
        return decimal(*digits, quint8(v[0]));
    }
    case K::Flags:
        // Two hex digits are shown for each byte, so the width of the field stays visible: 5 in
        // one byte reads 05h, and 1 in four bytes reads 00000001h.
        return n ? std::optional<QString>(QString::number(*n, 16).toUpper().rightJustified(2 * v.size(), QLatin1Char('0'))
                                          + QLatin1Char('h'))
                 : std::nullopt;
    case K::UnixTime:
        // With exactly four bytes `n` is sure to hold a number, so it can be read below without a
        // test of its own.
        if (v.size() != 4)
            return std::nullopt;
        // Formatted in UTC, so the text does not depend on the time zone of the computer: 0 reads
        // 01.01.70 00:00.
        return QDateTime::fromSecsSinceEpoch(qint64(*n), Qt::UTC).toString(QStringLiteral("dd.MM.yy HH:mm"));
    case K::Text:
        return printable(fromCp866(v));
    case K::FiscalSign: {
        if (v.size() != 6)
            return std::nullopt;
        quint32 fs = 0;
        // The first two of the six bytes are skipped and the other four are read most significant
        // first, the reverse of number(). A tail of 12 34 56 78 (hex) gives 0x12345678, shown as
        // 305419896.
        for (int i = 2; i < 6; ++i)
            fs = (fs << 8) | quint8(v[i]);
        return QString::number(fs);
    }
    case K::Bytes:
    // A structure has no text on one line. linesOf opens it up itself and comes here only for one
    // at the depth limit.
    case K::Structure:
        return std::nullopt;
    }
    return std::nullopt;
}

// Structures inside structures deeper than this are shown in hex: a value sent from outside
// cannot make the rendering recurse without end.
constexpr int kMaxDepth = 8;

// Declared ahead because tagLines calls it before its definition further down.
QStringList linesOf(const QByteArray &run, bool showTags, const QString &indent, int depth);

} // namespace

// Returns the table's row for the tag, or null when the tag is not in it. The row belongs to the
// constant table, so the pointer stays valid and must not be freed.
const TagInfo *tagInfo(int tag)
{
    const auto it = std::lower_bound(std::begin(kTags), std::end(kTags), tag,
                                     [](const TagInfo &t, int n) { return t.tag < n; });
    // lower_bound stops at the first tag not below the one asked for, which may be a different
    // one: a search for 1003 lands on 1005. Hence the comparison after the end test.
    return it != std::end(kTags) && it->tag == tag ? &*it : nullptr;
}

// Tells whether the register makes this tag itself. fits uses it to refuse such tags inside a
// structure; the outermost tag is not tested there, so a caller that needs that must ask
// separately.
bool formedByRegister(int tag)
{
    return std::binary_search(std::begin(kFormedByRegister), std::end(kFormedByRegister), tag);
}

bool repeatable(int tag)
{
    // An unknown tag counts as repeatable, since nothing tells that it may occur only once; its
    // earlier values are therefore kept.
    return !tagInfo(tag) || std::binary_search(std::begin(kRepeatable), std::end(kRepeatable), tag);
}

// `whole` is the complete encoded tag with its header, not the bare value. The new tag goes to the
// end of the run, so one that replaces an earlier value also moves: with 1008 then 1117 in the
// run, sending 1008 again leaves 1117 first. A repeatable tag is added beside the earlier ones.
QByteArray withTag(const QByteArray &run, int tag, const QByteArray &whole)
{
    return (repeatable(tag) ? run : withoutTag(run, tag)) + whole;
}

// Checks the type number a caller gives against the kind of the tag. The numbers are those of
// driverTagType, with wider choice for quantities and bit fields. Only the kind is compared; the
// size of the value is for valueFits to check.
bool typeFits(int tag, int driverType)
{
    const TagInfo *t = tagInfo(tag);
    if (!t)
        return true;
    switch (t->kind) {
    case K::Quantity: return driverType == 4 || driverType == 11;
    // A bit field of one byte goes as a byte too; a wider one as a 16- or 32-bit number.
    case K::Flags: return driverType == 0 || driverType == 1 || driverType == 2 || driverType == 5;
    // The other kinds take one number only, so a text tag such as 1021 is accepted with 7 and
    // nothing else.
    default: return driverType == driverTagType(t->kind);
    }
}

namespace {

// Checks a value without its header against the table, going down into structures. `depth` is 0
// for the value first asked about and grows by one with each level.
bool fits(int tag, const QByteArray &v, int depth)
{
    const TagInfo *t = tagInfo(tag);
    if (!t)
        return true;
    // The table's length is an upper limit for every kind. The fixed-size kinds are then held to
    // an exact size below, while text may be shorter or even empty.
    if (v.size() > t->length)
        return false;
    switch (t->kind) {
    case K::Byte: return v.size() == 1;
    case K::U16: return v.size() == 2;
    case K::U32:
    case K::UnixTime: return v.size() == 4;
    case K::FiscalSign: return v.size() == 6;
    case K::Count:
    case K::Money:
    // Numbers of these kinds may be sent in fewer bytes than the limit, but need at least one, as
    // number() gives no result for an empty value.
    case K::Flags: return !v.isEmpty();
    // At least one byte of digits must follow the decimals byte, and 9 is the highest number of
    // decimals valueText will show.
    case K::Quantity: return v.size() >= 2 && quint8(v[0]) <= 9;
    case K::Text:
    case K::Bytes: return true;
    case K::Structure: {
        // The same limit as in linesOf, counted the same way, so a structure accepted here is also
        // opened up in full when it is shown.
        if (depth >= kMaxDepth)
            return false;
        QByteArray rest;
        const auto tags = tlvRun(v, &rest);
        // Bytes left over after the last whole tag make the structure unfit. Each member must be
        // one the register does not form itself and must fit its own row: 1084 holding 1085 and
        // 1086 can pass, while the same structure with 1020 inside is refused.
        return rest.isEmpty() && std::all_of(tags.begin(), tags.end(), [depth](const auto &m) {
            // mid(4) cuts off the member's header, because fits expects the bare value.
            return !formedByRegister(m.first) && fits(m.first, m.second.mid(4), depth + 1);
        });
    }
    }
    return false;
}

} // namespace

bool valueFits(int tag, const QByteArray &value) { return fits(tag, value, 0); }

// Gives the driver's type number for a kind. It cannot be turned back into a kind: Count and Money
// share 3, and Bytes and FiscalSign share 9. typeFits compares against these numbers, so a change
// here also changes which types are accepted.
int driverTagType(TagKind kind)
{
    switch (kind) {
    case K::Byte: return 0;
    case K::U16: return 1;
    case K::U32: return 2;
    case K::Count:
    case K::Money: return 3;
    case K::Flags: return 5;
    case K::UnixTime: return 6;
    case K::Text: return 7;
    case K::Structure: return 8;
    case K::Bytes:
    case K::FiscalSign: return 9;
    case K::Quantity: return 11;
    }
    return 9;
}

// Returns the short caption, or one general word for an unknown tag. That word is the same for all
// unknown tags, so linesOf puts the number beside it.
QString tagName(int tag)
{
    const TagInfo *t = tagInfo(tag);
    return t ? QString::fromUtf8(t->caption) : QStringLiteral("ТЕГ");
}

// Gives some text for any value: a readable form where the kind has one and the bytes suit it,
// otherwise hex. Damaged or unknown values are therefore still shown and not dropped.
QString tagValueText(int tag, const QByteArray &value)
{
    if (const TagInfo *t = tagInfo(tag))
        if (const auto text = valueText(*t, value))
            return *text;
    return hex(value);
}

QStringList tagLines(const QByteArray &tlvRun, bool showTags, const QString &indent)
{
    return linesOf(tlvRun, showTags, indent, 0);
}

namespace {

// Makes one line for each tag in the run, and for a structure a heading followed by its members
// two spaces further in. The order of the run is kept.
QStringList linesOf(const QByteArray &run, bool showTags, const QString &indent, int depth)
{
    QStringList lines;
    QByteArray rest;
    for (const auto &[tag, whole] : tlvRun(run, &rest)) {
        const QByteArray value = whole.mid(4);
        const TagInfo *t = tagInfo(tag);
        // The number is added when asked for, and for an unknown tag in any case. Tag 1021 reads
        // КАССИР, or КАССИР (1021) with showTags; a tag not in the table reads ТЕГ and its number
        // either way.
        const QString name = showTags || !t ? QStringLiteral("%1 (%2)").arg(tagName(tag)).arg(tag) : tagName(tag);
        // At the depth limit this test fails and the structure falls through to the plain line
        // below, where its value comes out in hex. This is what ends the recursion.
        if (t && t->kind == K::Structure && depth < kMaxDepth) {
            lines << indent + name + QLatin1Char(':');
            lines += linesOf(value, showTags, indent + QStringLiteral("  "), depth + 1);
            continue;
        }
        lines << indent + name + QStringLiteral(": ") + tagValueText(tag, value);
    }
    // Bytes at the end that do not form a whole tag are shown in hex on a line of their own, at
    // the indent of the level where they were found, so a run cut short can be seen as such.
    if (!rest.isEmpty())
        lines << indent + QStringLiteral("НЕПОЛНЫЙ ТЕГ: ") + hex(rest);
    return lines;
}

} // namespace

} // namespace kestrel::emu::fiscal
