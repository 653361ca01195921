/*
 * Builds the catalogue of emulated register models and looks models up in it. A standard model is
 * put together from shared tables, fonts and parameters, and the others are copies of it, or of
 * another copy, with some values changed; an edit to the standard parts therefore reaches each
 * model that doesn't override it. Once the list is complete, the adjusters registered with the
 * engine are run over it. The catalogue is built at the first lookup and kept for the life of the
 * process, so an adjuster registered after that has no effect.
 */
#include "kestrel/emulator/EmuProfiles.h"

#include "kestrel/emulator/EmuEngine.h"

#include <mutex>

namespace kestrel::emu {

// A value set for the row wins over the field's common value. In table 6 the rate of row 2 is 1000
// from rowValues, while a row without an entry falls back to the common 0. The row isn't checked
// against the table's row count; an unknown field gives an invalid QVariant.
QVariant TableDef::factoryValue(int row, int fieldNo) const
{
    const FieldDef *f = field(fieldNo);
    if (!f)
        return QVariant();
    const auto it = f->rowValues.constFind(row);
    return it != f->rowValues.cend() ? *it : f->value;
}

// The pointer leads into this profile's own list, so it lives no longer than the profile; null
// means the model has no such font.
const FontDef *ModelProfile::font(int n) const
{
    for (const FontDef &f : fonts)
        if (f.number == n)
            return &f;
    return nullptr;
}

// The size is in bytes, and min and max are the inclusive limits. Nothing here checks that the
// factory value lies between them or that max fits the size, so the caller has to keep the three
// in step.
FieldDef numberField(const QString &name, int size, quint32 min, quint32 max, qint64 value)
{
    FieldDef f;
    f.name = name;
    f.text = false;
    f.size = size;
    f.min = min;
    f.max = max;
    f.value = value;
    return f;
}

// Leaves min and max at the defaults of FieldDef, as the limits belong to number fields.
FieldDef textField(const QString &name, int size, const QString &value)
{
    FieldDef f;
    f.name = name;
    f.text = true;
    f.size = size;
    f.value = value;
    return f;
}

namespace {

// Largest values of fields of one, two and four bytes.
constexpr quint32 U8 = 0xFF, U16 = 0xFFFF, U32 = 0xFFFFFFFF;

FieldDef secretText(const QString &name, int size)
{
    FieldDef f = textField(name, size);
    f.secret = true;
    return f;
}

FieldDef flag(const QString &name, int value = 0) { return numberField(name, 1, 0, 1, value); }
// Mind the order: the factory value comes before the maximum, the reverse of numberField.
// byteField(name, 3, 10) starts at 3 and accepts 0 to 10.
FieldDef byteField(const QString &name, int value = 0, quint32 max = U8) { return numberField(name, 1, 0, max, value); }

// Fields are addressed by their place in the list, so a new one belongs at the end: put in the
// middle, it would renumber those after it.
TableDef makeTable(int number, const QString &name, int rows, QList<FieldDef> fields)
{
    TableDef t;
    t.number = number;
    t.name = name;
    t.rows = rows;
    t.fields = std::move(fields);
    return t;
}

// Named fields first, then generic reserve fields up to count.
QList<FieldDef> padded(QList<FieldDef> fields, int count)
{
    // The name takes the number the new field will have: after four named fields the first filler
    // is number 5. A list that already has count fields or more comes back unchanged.
    while (fields.size() < count)
        fields << byteField(QStringLiteral("Резерв %1").arg(fields.size() + 1));
    return fields;
}

// The tables of the standard model, keyed by table number. Other profiles start from copies of
// this map and then replace, shorten or drop single tables, so the numbers and the field order
// here are relied on in buildProfiles.
QMap<int, TableDef> standardTables()
{
    QMap<int, TableDef> t;
    // The key is taken from the table itself, so the two can't differ; a second table with the
    // same number would replace the first.
    auto add = [&t](TableDef d) { t.insert(d.number, std::move(d)); };

    // All 30 fields are named, so the padding adds nothing for now. It keeps the table at 30
    // fields if one is taken off the end. The font fields stop at 7, the highest number in
    // standardFonts.
    add(makeTable(1, QStringLiteral("Тип и режим кассы"), 1, padded({
        byteField(QStringLiteral("Номер кассы в магазине"), 1, 99),
        flag(QStringLiteral("Автоматическое обнуление денежной наличности"), 1),
        flag(QStringLiteral("Использование весовых датчиков")),
        flag(QStringLiteral("Работа с денежным ящиком"), 1),
        flag(QStringLiteral("Отрезка чека"), 1),
        flag(QStringLiteral("Печать необнуляемой суммы")),
        flag(QStringLiteral("Начисление налогов на операцию")),
        flag(QStringLiteral("Печать налогов")),
        byteField(QStringLiteral("Тип отрезки чека"), 0, 2),
        flag(QStringLiteral("Звуковой сигнал при ошибке"), 1),
        byteField(QStringLiteral("Яркость печати"), 3, 10),
        byteField(QStringLiteral("Количество строк промотки"), 4, 20),
        flag(QStringLiteral("Печать клише"), 1),
        flag(QStringLiteral("Печать рекламного текста")),
        flag(QStringLiteral("Сжатие шрифта на чековой ленте")),
        byteField(QStringLiteral("Шрифт чека"), 1, 7),
        flag(QStringLiteral("Печать заголовка документа"), 1),
        flag(QStringLiteral("Печать номера документа"), 1),
        flag(QStringLiteral("Печать кассира"), 1),
        flag(QStringLiteral("Печать даты и времени"), 1),
        flag(QStringLiteral("Перенос строк"), 1),
        flag(QStringLiteral("Печать реквизитов пользователя"), 1),
        byteField(QStringLiteral("Межстрочный интервал"), 0, 10),
        flag(QStringLiteral("Открытие ящика при закрытии чека"), 1),
        flag(QStringLiteral("Печать штрихкода в чеке")),
        flag(QStringLiteral("Отчет о закрытии смены в буфер")),
        flag(QStringLiteral("Автоматический перевод времени")),
        flag(QStringLiteral("Печать QR-кода"), 1),
        byteField(QStringLiteral("Шрифт отчетов"), 1, 7),
        numberField(QStringLiteral("Положение десятичной точки"), 1, 0, 2, 2),
    }, 30)));

    {
        // Up to eight decimal digits; 99999999 fits into the four bytes.
        FieldDef pass = numberField(QStringLiteral("Пароль"), 4, 0, 99999999, 0);
        FieldDef name = textField(QStringLiteral("Имя"), 21);
        pass.secret = true;
        for (int r = 1; r <= 30; ++r) {
            // The factory password equals the row number. Parameter 37 in standardParams states
            // the administrator's password separately and has to agree with row 30 here.
            pass.rowValues.insert(r, r);
            name.rowValues.insert(r, r == 30 ? QStringLiteral("СИС.АДМИНИСТРАТОР")
                                   : r == 29 ? QStringLiteral("СТАРШИЙ КАССИР")
                                             : QStringLiteral("КАССИР %1").arg(r));
        }
        add(makeTable(2, QStringLiteral("Пароли кассиров и администраторов"), 30, {pass, name}));
    }
    add(makeTable(3, QStringLiteral("Таблица перевода времени"), 1, {
        numberField(QStringLiteral("День"), 1, 0, 31), numberField(QStringLiteral("Месяц"), 1, 0, 12),
        numberField(QStringLiteral("Час"), 1, 0, 23), flag(QStringLiteral("Летнее время"))}));
    {
        // Only the first two of the 14 rows have a text of their own; the others take the field's
        // common value.
        FieldDef line = textField(QStringLiteral("Строка"), 48);
        line.rowValues.insert(1, QStringLiteral("ООО \"ОРВЕЛЛА\""));
        line.rowValues.insert(2, QStringLiteral("Добро пожаловать!"));
        add(makeTable(4, QStringLiteral("Текст в чеке"), 14, {line}));
    }
    {
        FieldDef name = textField(QStringLiteral("Наименование"), 64);
        name.rowValues.insert(1, QStringLiteral("НАЛИЧНЫМИ"));
        name.rowValues.insert(2, QStringLiteral("ЭЛЕКТРОННЫМИ"));
        add(makeTable(5, QStringLiteral("Наименования типов оплаты"), 16, {name}));
    }
    {
        FieldDef rate = numberField(QStringLiteral("Ставка"), 2, 0, 9999, 0);
        FieldDef name = textField(QStringLiteral("Наименование"), 64);
        // Rates are in hundredths of a percent: 2000 is 20%. Both arrays are read at r - 1 and
        // must keep six entries in the same order. Rows 1 and 3 have the same rate and differ only
        // by name, as do rows 5 and 6 with 0, so a tax can't be told from its rate alone.
        const int rates[] = {2000, 1000, 2000, 1000, 0, 0};
        const char *names[] = {"НДС 20%", "НДС 10%", "НДС 20/120", "НДС 10/110", "НДС 0%", "БЕЗ НДС"};
        for (int r = 1; r <= 6; ++r) {
            rate.rowValues.insert(r, rates[r - 1]);
            name.rowValues.insert(r, QString::fromUtf8(names[r - 1]));
        }
        add(makeTable(6, QStringLiteral("Налоговые ставки"), 6, {rate, name}));
    }
    add(makeTable(7, QStringLiteral("Наименования отделов"), 16, {textField(QStringLiteral("Наименование"), 64)}));
    // Four named fields and 20 reserve ones. The factory fonts are numbers from standardFonts.
    add(makeTable(8, QStringLiteral("Настройка шрифтов"), 1, padded({
        byteField(QStringLiteral("Шрифт заголовка"), 2, 7), byteField(QStringLiteral("Шрифт клише"), 1, 7),
        byteField(QStringLiteral("Шрифт наименования"), 1, 7), byteField(QStringLiteral("Шрифт итога"), 2, 7)}, 24)));
    add(makeTable(9, QStringLiteral("Параметры обмена"), 1, {
        byteField(QStringLiteral("Скорость обмена"), 6, 9), numberField(QStringLiteral("Тайм-аут"), 2, 0, U16, 150),
        flag(QStringLiteral("Проверка связи")), flag(QStringLiteral("Протокол"))}));
    // Fifteen named fields, then 17 reserve ones. The reserve flags in between hold their places
    // so that the fields after them keep their numbers; unlike the padding, which takes 0 to 255,
    // they accept only 0 and 1.
    add(makeTable(10, QStringLiteral("Сервисные настройки"), 1, padded({
        flag(QStringLiteral("Режим отладки")), flag(QStringLiteral("Контроль питания"), 1),
        flag(QStringLiteral("Автотест при включении"), 1), byteField(QStringLiteral("Версия ФФД"), 4, 4),
        flag(QStringLiteral("Работа с КМ")), flag(QStringLiteral("Звук")),
        numberField(QStringLiteral("Ширина ленты"), 1, 0, 1, 1), flag(QStringLiteral("Резерв 8")),
        flag(QStringLiteral("Резерв 9")), numberField(QStringLiteral("Тайм-аут ФН"), 1, 0, 255, 2),
        numberField(QStringLiteral("Чувствительность датчика"), 1, 0, 255, 50), flag(QStringLiteral("Резерв 12")),
        flag(QStringLiteral("Резерв 13")), flag(QStringLiteral("Обход ошибки ФН")),
        numberField(QStringLiteral("Логирование"), 1, 0, 3, 0)}, 32)));
    // The server port is also a field of table 21 with the same factory value. The two are
    // separate fields, so changing one default leaves the other as it is.
    add(makeTable(11, QStringLiteral("Настройки сервера ККТ"), 1, {
        flag(QStringLiteral("Включен")), numberField(QStringLiteral("Порт"), 2, 0, U16, 7778)}));
    add(makeTable(12, QStringLiteral("Настройки печати документов"), 1, padded({
        flag(QStringLiteral("Печать документа"), 1), flag(QStringLiteral("Печать копии"))}, 8)));
    add(makeTable(13, QStringLiteral("Настройки SD-карты"), 1, padded({
        flag(QStringLiteral("Журнал на SD-карте"))}, 22)));
    add(makeTable(14, QStringLiteral("Параметры обновления"), 1, {
        numberField(QStringLiteral("Способ обновления"), 1, 0, 3, 0), flag(QStringLiteral("Автообновление")),
        textField(QStringLiteral("Адрес сервера обновления"), 64)}));
    add(makeTable(15, QStringLiteral("Настройки дисплея покупателя"), 1, {
        flag(QStringLiteral("Дисплей подключен")), byteField(QStringLiteral("Яркость"), 4, 8),
        textField(QStringLiteral("Приветствие"), 20, QStringLiteral("ДОБРО ПОЖАЛОВАТЬ")),
        byteField(QStringLiteral("Кодовая страница"), 0, 3)}));
    {
        QList<FieldDef> f;
        f << flag(QStringLiteral("Статический адрес"), 0) << byteField(QStringLiteral("Состояние DHCP"), 10, 10);
        const int ip[4] = {192, 168, 137, 111}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 137, 1},
                  dns[4] = {8, 8, 8, 8};
        // Each byte of an address is a field of its own, and the order of these loops sets the
        // numbers: IP address 3 to 6, gateway 7 to 10, mask 11 to 14, DNS 15 to 18. The arrays
        // above are declared in another order, with the mask before the gateway, which has no
        // effect. The Socks5 fields follow as 19 to 24.
        for (int i = 0; i < 4; ++i) f << byteField(QStringLiteral("IP-адрес, байт %1").arg(i + 1), ip[i]);
        for (int i = 0; i < 4; ++i) f << byteField(QStringLiteral("Шлюз, байт %1").arg(i + 1), gw[i]);
        for (int i = 0; i < 4; ++i) f << byteField(QStringLiteral("Маска, байт %1").arg(i + 1), mask[i]);
        for (int i = 0; i < 4; ++i) f << byteField(QStringLiteral("DNS, байт %1").arg(i + 1), dns[i]);
        f << flag(QStringLiteral("Использовать Socks5"));
        for (int i = 0; i < 4; ++i) f << byteField(QStringLiteral("Socks5 IP, байт %1").arg(i + 1));
        f << numberField(QStringLiteral("Socks5 порт"), 2, 0, U16, 1080);
        add(makeTable(16, QStringLiteral("Сетевые адреса"), 1, f));
    }
    {
        // Filled with 66 reserve fields first, then the known ones are put over them. An index is
        // one less than the field number, so f[2] is field 3 and f[65] is field 66, the last.
        // Assigning past that would be out of range.
        QList<FieldDef> f = padded({}, 66);
        f[2] = byteField(QStringLiteral("Режим ФФД"), 0, 2);
        // A bit mask whose factory value 0x7FFFF has the lowest 19 bits set, 0 to 18.
        f[11] = numberField(QStringLiteral("Печать реквизитов чека"), 4, 0, U32, 0x7FFFF);
        f[16] = numberField(QStringLiteral("Версия ФФД"), 1, 0, 4, 2);
        f[17] = flag(QStringLiteral("Печать QR-кода"), 1);
        f[27] = numberField(QStringLiteral("Минимизация ЭФ"), 2, 0, 0x1FFF, 0); // tag bits 0..12
        f[55] = flag(QStringLiteral("Компактная печать"));
        f[65] = numberField(QStringLiteral("Часовая зона"), 1, 0, 11, 2);
        add(makeTable(17, QStringLiteral("Региональные настройки"), 1, f));
    }
    // The order of these 22 fields is relied on further down: the "legacy" profile keeps the first
    // 13 and "oldfirmware" the first 14, while "kelvory" carries the whole list as table 25. A
    // field inserted before number 15 would shift what those models end with. Parameter 72 tells
    // which table holds this data.
    add(makeTable(18, QStringLiteral("Параметры ФН"), 1, {
        textField(QStringLiteral("Заводской номер ККТ"), 20),
        textField(QStringLiteral("ИНН"), 12),
        textField(QStringLiteral("РНМ"), 20),
        textField(QStringLiteral("Заводской номер ФН"), 16),
        textField(QStringLiteral("Версия ФФД ККТ"), 8),
        textField(QStringLiteral("Версия ФФД ФН"), 8),
        textField(QStringLiteral("Пользователь"), 255),
        textField(QStringLiteral("Кассир"), 64),
        textField(QStringLiteral("Адрес расчетов"), 255),
        textField(QStringLiteral("Наименование ОФД"), 255),
        textField(QStringLiteral("Адрес сайта ОФД"), 64),
        textField(QStringLiteral("ИНН ОФД"), 12),
        textField(QStringLiteral("Адрес сайта ФНС"), 64, QStringLiteral("www.nalog.gov.ru")),
        textField(QStringLiteral("Место расчетов"), 255),
        textField(QStringLiteral("Адрес электронной почты отправителя чека"), 64),
        numberField(QStringLiteral("Признак агента"), 1, 0, U8, 0),
        numberField(QStringLiteral("Система налогообложения"), 1, 0, U8, 0),
        numberField(QStringLiteral("Режим работы"), 1, 0, U8, 0),
        textField(QStringLiteral("Номер автомата"), 20),
        numberField(QStringLiteral("Часовая зона"), 1, 0, 11, 0),
        numberField(QStringLiteral("Дополнительный режим работы"), 1, 0, U8, 0),
        numberField(QStringLiteral("Коды причин перерегистрации"), 4, 0, U32, 0),
    }));
    // Parameter 73 names this table as the place of the OFD settings; the "kelvory" profile has a
    // copy of it under number 26.
    add(makeTable(19, QStringLiteral("Параметры ОФД"), 1, {
        textField(QStringLiteral("Сервер"), 64, QStringLiteral("ofd.example.ru")),
        numberField(QStringLiteral("Порт"), 2, 0, U16, 21101),
        numberField(QStringLiteral("Таймаут чтения ответа"), 2, 0, U16, 1000),
        flag(QStringLiteral("Обмен с ОФД включен"), 1),
        textField(QStringLiteral("Сервер ОИСМ"), 64, QStringLiteral("oism.example.ru")),
        numberField(QStringLiteral("Порт ОИСМ"), 2, 0, U16, 21102),
    }));
    {
        QList<FieldDef> f = {
            flag(QStringLiteral("Транспортное соединение")), byteField(QStringLiteral("Состояние обмена")),
            numberField(QStringLiteral("Количество попыток"), 2, 0, U16), numberField(QStringLiteral("Последний документ"), 4, 0, U32),
            numberField(QStringLiteral("Время последней попытки"), 4, 0, U32),
            flag(QStringLiteral("Наличие ошибки")), byteField(QStringLiteral("Код ошибки ОФД"))};
        for (int i = 1; i <= 10; ++i)
            f << textField(QStringLiteral("Журнал, строка %1").arg(i), 64);
        add(makeTable(20, QStringLiteral("Статус обмена"), 1, f));
    }
    add(makeTable(21, QStringLiteral("Сетевые интерфейсы"), 1, {
        byteField(QStringLiteral("Интерфейс ОФД"), 0, 3), flag(QStringLiteral("Ethernet")),
        byteField(QStringLiteral("Канал связи"), 0, 3), numberField(QStringLiteral("Порт сервера ККТ"), 2, 0, U16, 7778),
        // Field 6 chooses Wi-Fi for the link (the network set-up reads it at a restart); the
        // wizard's RNDIS road sets field 9.
        flag(QStringLiteral("RNDIS")), flag(QStringLiteral("Связь по Wi-Fi")),
        textField(QStringLiteral("Имя сети Wi-Fi"), 32), secretText(QStringLiteral("Пароль Wi-Fi"), 64),
        flag(QStringLiteral("Связь по RNDIS"))}));
    // Addresses are whole texts here, not one field per byte as in table 16; 15 characters are
    // enough for four groups of three digits and the dots between them.
    add(makeTable(22, QStringLiteral("Адрес Wi-Fi"), 1, {
        flag(QStringLiteral("Статический адрес")), textField(QStringLiteral("IP-адрес"), 15),
        textField(QStringLiteral("Маска"), 15), textField(QStringLiteral("Шлюз"), 15), textField(QStringLiteral("DNS"), 15)}));
    add(makeTable(23, QStringLiteral("Удаленный мониторинг"), 1, {
        flag(QStringLiteral("Включен")), textField(QStringLiteral("Сервер"), 64),
        numberField(QStringLiteral("Порт"), 2, 0, U16, 8789), numberField(QStringLiteral("Период, мин"), 2, 0, U16, 60)}));
    add(makeTable(24, QStringLiteral("Встраиваемая и интернет техника"), 1, {
        textField(QStringLiteral("Номер автомата"), 20), textField(QStringLiteral("Адрес сайта"), 64)}));
    return t;
}

// Each entry gives the number, print width, character width and character height. Font 1 holds 576
// / 12 = 48 characters in a line and font 2 holds 576 / 24 = 24, the same figures that parameters
// 24 and 25 report, so a changed width has to be carried over there.
QList<FontDef> standardFonts()
{
    // Font 6 reports no character width: callers fall back to their own line width.
    return {{1, 576, 12, 24}, {2, 576, 24, 45}, {3, 576, 18, 24}, {4, 576, 16, 24},
            {5, 576, 14, 20}, {6, 576, 0, 24}, {7, 576, 10, 16}};
}

// The model parameters by number. Some numbers, such as 33, 43, 56 and 74, get no entry at all,
// which isn't the same as false: a reader has to allow for a missing value.
QMap<int, QVariant> standardParams(int modelId)
{
    QMap<int, QVariant> p;
    const bool b[] = {false, false, false, true, true, false, false, false, true, false, true}; // 1..11
    // The array counts from 0 and the parameters from 1, so b[3] is parameter 4. On are 4, 5, 9
    // and 11.
    for (int i = 1; i <= 11; ++i)
        p.insert(i, b[i - 1]);
    p.insert(12, 0);      // tax calculation field
    // Fills the whole range with false first; the exceptions 14 and 21 come after it because a
    // later insert replaces the earlier value.
    for (int i = 13; i <= 23; ++i)
        p.insert(i, false);
    p.insert(14, true);   // cash drawer sensor
    p.insert(21, true);   // non-fiscal documents
    // The line widths in characters, which must match the figures in standardFonts.
    p.insert(24, 48);     // font 1 width
    p.insert(25, 24);     // font 2 width
    p.insert(26, false);
    p.insert(27, 1);      // first graphics line
    p.insert(28, false);  // Kelvory
    p.insert(29, 12);     // INN digits
    p.insert(30, 16);     // RNM digits
    p.insert(31, 0);
    // The model number once more. A profile copied from the standard one carries 37 here until it
    // inserts its own, so uModel and this parameter are changed together.
    p.insert(32, modelId);
    p.insert(34, false);  // electronic journal
    p.insert(35, true);   // cutter
    p.insert(36, 0);      // tax inspector password
    p.insert(37, 30);     // system administrator password
    p.insert(38, 16);
    p.insert(39, 16);
    p.insert(40, false);
    p.insert(41, true);
    p.insert(42, true);
    p.insert(44, false);
    p.insert(45, true);
    p.insert(46, true);
    p.insert(47, true);
    p.insert(48, true);
    p.insert(49, false);
    p.insert(50, true);
    p.insert(51, true);
    p.insert(52, true);
    p.insert(53, 250);    // longest command
    p.insert(54, true);
    p.insert(55, 72);     // longest printed line in bytes
    p.insert(57, false);
    p.insert(71, true);   // fiscal storage
    // The next three are table numbers, not switches. A profile that moves one of these tables has
    // to change its parameter too, as "kelvory" does with 72 and 73.
    p.insert(72, 18);     // table of the FN registration data
    p.insert(73, 19);     // table of the OFD settings
    p.insert(75, 24);     // table of the automat number
    return p;
}

struct Profiles
{
    QList<ModelProfile> list;
};

// Each profile is appended as a copy, so a later change to the local variable doesn't reach the
// list. std itself stays unchanged after its own entry, because the other profiles are copied from
// it. Steps that touch profiles already in the list have to come after the last one they concern.
Profiles buildProfiles()
{
    Profiles r;
    ModelProfile std;
    std.id = QStringLiteral("standard");
    std.name = QStringLiteral("ОРВЕЛЛА-Ф");
    std.feature = QStringLiteral("базовая модель с ФН, прошивка C.1");
    std.uModel = 37;
    std.serialNumber = QStringLiteral("0000000000123456");
    std.softVersion = QStringLiteral("C.1");
    std.softBuild = 27145;
    std.params = standardParams(37);
    std.tables = standardTables();
    std.fonts = standardFonts();
    // Must stay the first entry: defaultProfile() returns the front of the list.
    r.list << std;

    // A model of the second family: some pages take other roads for it.
    ModelProfile t2 = std;
    t2.id = QStringLiteral("type2");
    t2.name = QStringLiteral("ОРВЕЛЛА-М");
    t2.feature = QStringLiteral("модель второго семейства");
    t2.uModel = 16;
    t2.serialNumber = QStringLiteral("0000000000654321");
    // Replaces the 37 copied from the standard model, in step with uModel.
    t2.params.insert(32, 16);
    r.list << t2;

    // The FN and OFD data live in tables 25/26 on this platform; the automat number in 24.
    ModelProfile kv = std;
    kv.id = QStringLiteral("kelvory");
    kv.name = QStringLiteral("ОРВЕЛЛА-К");
    kv.feature = QStringLiteral("данные ФН и ОФД в таблицах 25 и 26");
    kv.uModel = 45;
    kv.serialNumber = QStringLiteral("0000000000777777");
    kv.params.insert(32, 45);
    kv.params.insert(28, true);
    // Points the readers of the FN and OFD data to tables 25 and 26, filled below. Parameter 75 is
    // inherited, so the automat number stays in table 24.
    kv.params.insert(72, 25);
    kv.params.insert(73, 26);
    // Copied from std, so it doesn't matter that this profile's own tables 18 and 19 are replaced
    // further down. The lookup is dereferenced without a check and relies on standardTables having
    // both numbers. The number inside the copy is changed as well, to agree with its new key.
    TableDef fs = *std.table(18);
    fs.number = 25;
    TableDef ofd = *std.table(19);
    ofd.number = 26;
    kv.tables.insert(25, fs);
    kv.tables.insert(26, ofd);
    // Tables 18 and 19 exist on this platform too, with other content.
    kv.tables.insert(18, makeTable(18, QStringLiteral("Настройки сканера"), 1, {flag(QStringLiteral("Сканер подключен"))}));
    kv.tables.insert(19, makeTable(19, QStringLiteral("Настройки весов"), 1, {flag(QStringLiteral("Весы подключены"))}));
    r.list << kv;

    // Older firmware: no OFD table and fewer FN registration fields.
    ModelProfile old = std;
    old.id = QStringLiteral("legacy");
    old.name = QStringLiteral("ОРВЕЛЛА-01Ф");
    old.feature = QStringLiteral("старая модель без таблицы ОФД");
    old.uModel = 19;
    old.serialNumber = QStringLiteral("0000000000000019");
    old.params.insert(32, 19);
    // Zero stands for no table with OFD settings.
    old.params.insert(73, 0);
    // Keeps fields 1 to 13, up to the tax service's site. The operator[] would create an empty
    // table if 18 were missing. The map was copied by value, so the standard profile keeps its 22
    // fields.
    old.tables[18].fields = old.tables[18].fields.mid(0, 13);
    r.list << old;

    // A register of the time before fiscal storages: fiscal memory, EKLZ and a journal ribbon.
    ModelProfile fm = std;
    fm.id = QStringLiteral("fm");
    fm.name = QStringLiteral("ОРВЕЛЛА-ФР-К");
    fm.feature = QStringLiteral("ФП и ЭКЛЗ вместо ФН");
    fm.uModel = 6;
    fm.serialNumber = QStringLiteral("0000000000060606");
    fm.softVersion = QStringLiteral("A.4");
    fm.softBuild = 9100;
    fm.params.insert(32, 6);
    // From here on the inherited switches are turned round: 71 and 50 were on in the standard
    // parameters, 1, 10 and 22 were off.
    fm.params.insert(71, false);
    fm.params.insert(50, false); // no last print result
    fm.params.insert(1, true);   // journal ribbon sensor
    fm.params.insert(10, true);  // EKLZ overflow sensor
    fm.params.insert(22, true);  // journal
    r.list << fm;

    // The same register locked by a wrong tax-inspector password until the right one comes.
    ModelProfile fmLock = fm;
    // A copy of fm, not of std, so the fiscal memory settings come along. Model number and serial
    // number stay the same too; the two profiles are told apart by id.
    fmLock.id = QStringLiteral("fm-taxlock");
    fmLock.feature = QStringLiteral("ФП и ЭКЛЗ, заблокирована паролем налогового инспектора");
    fmLock.params.insert(40, true);
    r.list << fmLock;

    // A register with an SKNO (tax control unit) instead of an FN.
    ModelProfile skno = std;
    skno.id = QStringLiteral("skno");
    skno.name = QStringLiteral("ОРВЕЛЛА-СКНО");
    skno.feature = QStringLiteral("СКНО вместо ФН");
    skno.uModel = 40;
    skno.serialNumber = QStringLiteral("0000000000404040");
    skno.params.insert(32, 40);
    // These two change together: the control unit is switched on and the fiscal storage off.
    skno.params.insert(57, true);
    skno.params.insert(71, false);
    r.list << skno;

    // The model whose short status carries the key update of the marking-code service.
    ModelProfile m254 = std;
    m254.id = QStringLiteral("model254");
    m254.name = QStringLiteral("ОРВЕЛЛА-Ф 254");
    m254.feature = QStringLiteral("обновление ключей проверки КМ в кратком статусе");
    // The profile holds no switch for the key update; besides its names and serial number, only
    // the model number sets it apart from the standard one.
    m254.uModel = 254;
    m254.serialNumber = QStringLiteral("0000000000254254");
    m254.params.insert(32, 254);
    r.list << m254;

    // Model 152 supports FFD 1.2 whatever its firmware says.
    ModelProfile m152 = std;
    m152.id = QStringLiteral("model152");
    m152.name = QStringLiteral("ОРВЕЛЛА-Ф 152");
    m152.feature = QStringLiteral("ФФД 1.2 при любой прошивке");
    m152.uModel = 152;
    m152.serialNumber = QStringLiteral("0000000000152152");
    m152.softVersion = QStringLiteral("C.5");
    m152.params.insert(32, 152);
    r.list << m152;

    // Graphics loaded line by line only, and no stated width of a printed raster line.
    ModelProfile gb = std;
    gb.id = QStringLiteral("graphics-basic");
    gb.name = QStringLiteral("ОРВЕЛЛА-Ф Г");
    gb.feature = QStringLiteral("графика загружается только построчно");
    // Both values differ from the standard ones, true and 72. The model number stays 37, so this
    // limit can be seen only in the parameters.
    gb.params.insert(51, false);
    gb.params.insert(55, 0);
    r.list << gb;

    // Firmware generations of the standard model ("fw-C.3" ...): FFD 1.2 came with some.
    for (const char *version : {"C.3", "C.4", "C.5", "D.2", "D.3", "E.3"}) {
        // "C.3" becomes the profile "fw-C.3". Only id, version and description change: the build
        // number, model number and serial number are those of the standard model, so code that
        // looks at the build sees no difference between these generations.
        ModelProfile fw = std;
        fw.id = QStringLiteral("fw-") + QLatin1String(version);
        fw.softVersion = QLatin1String(version);
        fw.feature = QStringLiteral("прошивка ") + QLatin1String(version);
        r.list << fw;
    }

    // Firmware older than the sender e-mail: table 18 ends at the place of settlement (14),
    // the OFD table is there.
    ModelProfile oldFw = std;
    oldFw.id = QStringLiteral("oldfirmware");
    oldFw.softVersion = QStringLiteral("B.9");
    oldFw.feature = QStringLiteral("прошивка B.9: таблица 18 без адреса отправителя");
    // Fields 1 to 14 remain; number 15, the sender's e-mail, and those after it go. Unlike
    // "legacy", parameter 73 keeps pointing to table 19.
    oldFw.tables[18].fields = oldFw.tables[18].fields.mid(0, 14);
    r.list << oldFw;

    // Older firmware and older models: no upgrade board, no 100 Mbit switch.
    for (ModelProfile &p : r.list)
        if (p.id == QLatin1String("oldfirmware") || p.id == QLatin1String("legacy") || p.id == QLatin1String("fm")) {
            // The loop goes over the list by reference, so the stored entries themselves change.
            // It has to stand after the point where the three profiles are appended, or it
            // wouldn't find them.
            p.upgradeBoard = false;
            p.fastEthernet = false;
            p.loaderVersion = QStringLiteral("L.1 05.06.17");
        }

    // The register on a USB cable (a virtual COM port), and a main board reached through its
    // host board, whose table 14 names the SD card as the way of updating.
    ModelProfile usb = std;
    usb.id = QStringLiteral("usb");
    usb.usbLink = true;
    usb.feature = QStringLiteral("связь по USB, обновление прошивки в режиме DFU");
    r.list << usb;
    ModelProfile board = std;
    board.id = QStringLiteral("mainboard");
    board.mainBoard = true;
    board.feature = QStringLiteral("основная плата за хост-платой, обновление с SD-карты");
    // Index 0 is field 1 of table 14, whose factory value goes from 0 to 1. No row has a value of
    // its own there, so factoryValue() returns this one.
    board.tables[14].fields[0].value = 1;
    r.list << board;
    // A kiosk model: a receipt presenter with its paper sensors and commands.
    ModelProfile kiosk = std;
    kiosk.id = QStringLiteral("presenter");
    kiosk.name = QStringLiteral("ОРВЕЛЛА-Ф КИОСК");
    kiosk.feature = QStringLiteral("презентер чеков");
    // Parameter 17 is the one the presenter commands test: without it they answer "unsupported".
    for (int n : {15, 16, 17, 18})
        kiosk.params.insert(n, true);
    r.list << kiosk;

    // A model that also works as a printer in IBM printer mode.
    ModelProfile ibm = std;
    ibm.id = QStringLiteral("ibm");
    ibm.name = QStringLiteral("ОРВЕЛЛА-Ф IBM");
    ibm.feature = QStringLiteral("режим принтера IBM");
    ibm.ibmPrinter = true;
    r.list << ibm;
    // A printer whose barcode generator lacks the GS1 DataBar family.
    ModelProfile noDataBar = std;
    noDataBar.id = QStringLiteral("no-databar");
    noDataBar.printerDataBar = false;
    noDataBar.feature = QStringLiteral("принтер без штрихкодов GS1 DataBar");
    r.list << noDataBar;
    // A register whose tables end at 20: table 21 answers "no such table".
    ModelProfile t20 = std;
    t20.id = QStringLiteral("tables20");
    t20.feature = QStringLiteral("таблицы только до 20-й");
    // Erasing gives back the iterator after the removed entry, which is why the loop header has no
    // step of its own; advancing an erased iterator would be invalid. Table 20 stays and 21 to 24
    // go.
    for (auto it = t20.tables.begin(); it != t20.tables.end();)
        it = it.key() > 20 ? t20.tables.erase(it) : std::next(it);
    r.list << t20;

    // Runs last so that the adjusters see finished profiles; one appended below this loop would
    // miss them. For each profile they run in the order the engine lists them. An adjuster must
    // not look up profiles itself: that would enter profiles() again while its static is still
    // being initialised, which C++ leaves undefined.
    for (ModelProfile &p : r.list)
        for (const auto &fn : engine().profileAdjusters())
            fn(p);
    return r;
}

const Profiles &profiles()
{
    // Built by the first caller; C++ makes other threads wait until it is complete. The list is
    // const from then on, so pointers into it stay valid until the process ends.
    static const Profiles p = buildProfiles();
    return p;
}

} // namespace

// The id must match exactly, including letter case. The result belongs to the catalogue and must
// not be deleted; null means an unknown id, which the caller has to handle.
const ModelProfile *findProfile(const QString &id)
{
    for (const ModelProfile &p : profiles().list)
        if (p.id == id)
            return &p;
    return nullptr;
}

// The list is never empty, as buildProfiles always adds the standard model.
const ModelProfile &defaultProfile() { return profiles().list.front(); }

// The three texts are put in with one call, so a "%1" inside a name would stay as it is; chained
// calls would replace it. The result reads like "name (standard): description".
QString profileCaption(const ModelProfile &p) { return QStringLiteral("%1 (%2): %3").arg(p.name, p.id, p.feature); }

// In the order of the catalogue, the default model first; findProfile() accepts each of these ids.
QStringList profileIds()
{
    QStringList ids;
    for (const ModelProfile &p : profiles().list)
        ids << p.id;
    return ids;
}

} // namespace kestrel::emu
