// Model parameters, device identity and the decimal point.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"

namespace kestrel::emu {

namespace {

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
    if (v->metaType().id() == QMetaType::Bool) {
        c.set<QVariant>(Prop::ModelParamValue, QVariant(v->toBool()));
        c.reply8(v->toBool() ? 1 : 0);
    } else {
        c.set<QVariant>(Prop::ModelParamValue, QVariant(v->toInt()));
        c.reply32(quint32(v->toInt()));
    }
    return rc::Ok;
}

int setPointPosition(Call &c)
{
    const bool two = c.get<bool>(Prop::PointPosition);
    c.put8(two ? 2 : 0);
    c.dev.setPointPosition(two);
    return rc::Ok;
}

int getDeviceMetrics(Call &c)
{
    const ModelProfile &p = c.dev.profile();
    c.set<int>(Prop::UMajorType, 0);
    c.set<int>(Prop::UModel, p.uModel);
    c.set<QString>(Prop::UDescription, p.name);
    c.set<int>(Prop::ModelIndex, p.params.value(32).toInt());
    c.reply8(0);
    c.reply8(quint8(p.uModel));
    c.replyBytes(p.name.toUtf8());
    return rc::Ok;
}

int readSerialNumber(Call &c)
{
    const QString serial = c.dev.serialNumber();
    c.set<QString>(Prop::SerialNumber, serial);
    c.replyBytes(serial.toLatin1());
    return rc::Ok;
}

} // namespace

void registerModelParamOps(Engine &e)
{
    // The driver answers model parameters from what it knows of the model.
    e.add(Op::ReadModelParamValue, readModelParamValue, {.needsPassword = false});
    e.add(Op::SetPointPosition, setPointPosition);
    e.add(Op::GetDeviceMetrics, getDeviceMetrics, {.needsPassword = false});
    e.add(Op::ReadSerialNumber, readSerialNumber);
}

} // namespace kestrel::emu
