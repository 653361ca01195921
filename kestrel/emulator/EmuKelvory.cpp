// The Kelvory platform's own fields: registration flag and the written FFD version in the
// service table, extended work mode and extended reasons in table 13, and the automat
// number in table 16 (on this platform table 16 holds the automat, not network addresses).

#include "kestrel/emulator/EmuEngine.h"

namespace kestrel::emu {

namespace {

void setField(TableDef &t, int n, const FieldDef &f)
{
    while (t.fields.size() < n)
        t.fields << numberField(QStringLiteral("Резерв %1").arg(t.fields.size() + 1), 1, 0, 255);
    t.fields[n - 1] = f;
}

void adjustKelvory(ModelProfile &p)
{
    if (p.id != QLatin1String("kelvory"))
        return;
    if (p.tables.contains(10)) {
        TableDef &service = p.tables[10];
        setField(service, 29, numberField(QStringLiteral("Версия ФФД для регистрации"), 1, 0, 4, 2));
        setField(service, 32, numberField(QStringLiteral("Подготовка к регистрации"), 1, 0, 1, 0));
    }
    if (p.tables.contains(13)) {
        TableDef &modes = p.tables[13];
        setField(modes, 21, numberField(QStringLiteral("Дополнительный режим работы"), 1, 0, 0xFF, 0));
        setField(modes, 22, numberField(QStringLiteral("Коды причин перерегистрации"), 4, 0, 0xFFFFFFFF, 0));
    }
    TableDef automat;
    automat.number = 16;
    automat.name = QStringLiteral("Параметры автомата");
    automat.rows = 1;
    automat.fields = {textField(QStringLiteral("Номер автомата"), 20)};
    p.tables.insert(16, automat);
}

} // namespace

void registerKelvoryOps(Engine &e)
{
    e.adjustProfiles(adjustKelvory);
}

} // namespace kestrel::emu
