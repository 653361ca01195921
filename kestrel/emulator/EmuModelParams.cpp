// Model parameters (by number and as the model's ordered list), device identity and metrics,
// the serial number and the decimal point.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"

#include <QHash>
#include <algorithm>

namespace kestrel::emu {

namespace {

// Numbers of the parameters the register has: the model's own and those set on the register,
// less the removed ones, in ascending order.
QList<int> paramNumbers(Device &dev)
{
    // Merges both sources first and filters afterwards. Profile numbers 1 and 3 with table rows 3
    // and 2 give 1, 3, 3, 2, which ends as 1, 2, 3 if all of them still have a value.
    QList<int> numbers = dev.profile().params.keys();
    Stmt st = dev.sql("SELECT number FROM model_params");
    while (st.next())
        numbers << int(st.integer(0));
    // std::unique drops only neighbouring duplicates, so the sort has to come first; it also fixes
    // the order that ModelParamIndex counts in.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // A removed parameter can still be listed by the profile or the table, so modelParam() has the
    // last word. Every number returned here therefore has a value, and readModelParam dereferences
    // it without a check.
    numbers.erase(std::remove_if(numbers.begin(), numbers.end(), [&dev](int n) { return !dev.modelParam(n); }),
                  numbers.end());
    return numbers;
}

QString modelParamDescription(int number)
{
    // Built once, on the first call. The numbering has gaps, and a number without a text, such as
    // 33, gets the generic name with the number in it.
    static const QHash<int, const char *> texts = {
        {1, "Датчик контрольной ленты"},
        {2, "Оптический датчик контрольной ленты"},
        {3, "Датчик рычага контрольной ленты"},
        {4, "Датчик чековой ленты"},
        {5, "Оптический датчик чековой ленты"},
        {6, "Датчик рычага чековой ленты"},
        {7, "Верхний датчик подкладного документа"},
        {8, "Нижний датчик подкладного документа"},
        {9, "Датчик крышки корпуса"},
        {10, "Датчик переполнения ЭКЛЗ"},
        {11, "Начисление налогов"},
        {12, "Поле начисления налогов"},
        {13, "Денежный ящик как презентер"},
        {14, "Датчик денежного ящика"},
        {15, "Датчик бумаги на входе в презентер"},
        {16, "Датчик бумаги на выходе из презентера"},
        {17, "Презентер"},
        {18, "Команды управления презентером"},
        {19, "Купюроприемник"},
        {20, "Подкладной документ"},
        {21, "Нефискальный документ"},
        {22, "Контрольная лента"},
        {23, "Налоговая клавиатура"},
        {24, "Ширина шрифта 1, символов"},
        {25, "Ширина шрифта 2, символов"},
        {26, "Перестановка байтов в строке графики"},
        {27, "Первая линия графики"},
        {28, "Платформа Kelvory"},
        {29, "Количество цифр ИНН"},
        {30, "Количество цифр РНМ"},
        {31, "Резерв"},
        {32, "Идентификатор модели"},
        {34, "Электронный журнал"},
        {35, "Отрезчик"},
        {36, "Пароль налогового инспектора по умолчанию"},
        {37, "Пароль системного администратора по умолчанию"},
        {38, "Количество цифр длинного РНМ"},
        {39, "Количество цифр длинного заводского номера"},
        {40, "Блокировка по паролю налогового инспектора"},
        {41, "Ведущие нули в ИНН"},
        {42, "Ведущие нули в РНМ"},
        {44, "Альтернативный протокол"},
        {45, "Перенос нефискальных строк"},
        {46, "Перенос нефискальных строк с учетом шрифта"},
        {47, "Перенос фискальных строк"},
        {48, "Перенос фискальных строк с учетом шрифта"},
        {49, "Старший кассир"},
        {50, "Результат последней печати"},
        {51, "Загрузка графики блоками"},
        {52, "Описание ошибок"},
        {53, "Наибольшая длина команды, байт"},
        {54, "Флаги печати графики"},
        {55, "Наибольшая длина строки печати, байт"},
        {57, "СКНО"},
        {71, "Фискальный накопитель"},
        {72, "Таблица параметров ФН"},
        {73, "Таблица параметров ОФД"},
        {75, "Таблица номера автомата"},
    };
    // QHash::value() returns a null pointer for a missing key, which selects the fallback below.
    const char *text = texts.value(number);
    return text ? QString::fromUtf8(text) : QStringLiteral("Параметр %1").arg(number);
}

// Looks a parameter up directly by its number, so unlike readModelParam it needs no position in
// the list and its reply does not repeat the number.
int readModelParamValue(Call &c)
{
    const int number = c.getInt(Prop::ModelParamNumber);
    c.note("Param", number);
    c.put16(quint16(number));
    // A failed read must not leave the previous parameter's value for the caller to trust.
    c.set<QVariant>(Prop::ModelParamValue, QVariant());
    const std::optional<QVariant> v = c.dev.modelParam(number);
    if (!v)
        return rc::BadParams;
    // The stored type decides the width of the reply: a boolean takes one byte, 0 or 1, and
    // anything else goes through toInt() and takes four. A parameter whose type changes therefore
    // changes the reply's length too.
    if (v->metaType().id() == QMetaType::Bool) {
        c.set<QVariant>(Prop::ModelParamValue, QVariant(v->toBool()));
        c.reply8(v->toBool() ? 1 : 0);
    } else {
        c.set<QVariant>(Prop::ModelParamValue, QVariant(v->toInt()));
        c.reply32(quint32(v->toInt()));
    }
    return rc::Ok;
}

// Fills the properties and the reply side by side. The reply bytes follow the order of the first
// six properties and the name comes last, so a change to one value has to be made in both places.
int getDeviceMetrics(Call &c)
{
    const ModelProfile &p = c.dev.profile();
    c.set<int>(Prop::UMajorType, 0);
    c.set<int>(Prop::UMinorType, 0);
    c.set<int>(Prop::UMajorProtocolVersion, 1);
    c.set<int>(Prop::UMinorProtocolVersion, 0);
    c.set<int>(Prop::UModel, p.uModel);
    c.set<int>(Prop::UCodePage, 0);
    c.set<QString>(Prop::UCodePageText, QStringLiteral("Русский"));
    c.set<QString>(Prop::UDescription, p.name);
    // Taken from the model's profile and not through modelParam(), so a value set on the register
    // does not show here; a profile without parameter 32 gives 0.
    c.set<int>(Prop::ModelIndex, p.params.value(32).toInt());
    // Counts the same filtered list that readModelParam indexes, so a caller can walk from 0 to
    // this count less one as long as the parameters do not change in between.
    c.set<int>(Prop::ModelParamCount, int(paramNumbers(c.dev).size()));
    c.reply8(0);
    c.reply8(0);
    c.reply8(1);
    c.reply8(0);
    // The reply carries only the low byte of the model number, while UModel holds it whole.
    c.reply8(quint8(p.uModel));
    c.reply8(0);
    c.replyBytes(p.name.toUtf8());
    return rc::Ok;
}

// The parameter at ModelParamIndex (0-based) of the model's list, ascending by number.
int readModelParam(Call &c)
{
    const int index = c.getInt(Prop::ModelParamIndex);
    c.note("Index", index);
    c.put16(quint16(index));
    // Cleared before the range check, so a bad index leaves an empty value; the number and
    // description are written only on success.
    c.set<QVariant>(Prop::ModelParamValue, QVariant());
    const QList<int> numbers = paramNumbers(c.dev);
    // With the numbers 1, 2 and 5, index 2 reads parameter 5 and index 3 is refused.
    if (index < 0 || index >= numbers.size())
        return rc::BadParams;
    const int number = numbers.at(index);
    const QVariant v = *c.dev.modelParam(number);
    c.set<int>(Prop::ModelParamNumber, number);
    c.set<QString>(Prop::ModelParamDescription, modelParamDescription(number));
    // The number leads the reply because the request held only an index; the value follows in one
    // or four bytes, as in readModelParamValue.
    c.reply16(quint16(number));
    if (v.metaType().id() == QMetaType::Bool) {
        c.set<QVariant>(Prop::ModelParamValue, QVariant(v.toBool()));
        c.reply8(v.toBool() ? 1 : 0);
    } else {
        c.set<QVariant>(Prop::ModelParamValue, QVariant(v.toInt()));
        c.reply32(quint32(v.toInt()));
    }
    return rc::Ok;
}

int readSerialNumber(Call &c)
{
    const QString serial = c.dev.serialNumber();
    // sendItemCodeData takes the serial of a marked item from this same property, so a caller has
    // to set it again after reading the register's serial.
    c.set<QString>(Prop::SerialNumber, serial);
    c.replyBytes(serial.toLatin1());
    return rc::Ok;
}

} // namespace

void registerModelParamOps(Engine &e)
{
    // The driver answers model parameters from what it knows of the model.
    e.add(Op::ReadModelParamValue, readModelParamValue, {.needsPassword = false});
    e.add(Op::GetDeviceMetrics, getDeviceMetrics, {.needsPassword = false});
    e.add(Op::ReadModelParam, readModelParam, {.needsPassword = false});
    e.add(Op::ReadSerialNumber, readSerialNumber);
}

} // namespace kestrel::emu
