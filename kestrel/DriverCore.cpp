#include "kestrel/DriverCore.h"

namespace kestrel {

DriverCore::DriverCore(TKestrel &owner) : m_drv(owner) {}
DriverCore::~DriverCore() = default;

void DriverCore::propertyWritten(Prop) {}

int DriverCore::execute(Op)
{
    const int code = 55;
    m_drv.set<int>(Prop::ResultCode, code);
    m_drv.set<QString>(Prop::ResultCodeDescription, QStringLiteral("Команда не поддерживается в данном режиме"));
    return code;
}

} // namespace kestrel
