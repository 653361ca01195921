#pragma once
// Logical devices: named sets of link parameters the driver keeps in its settings store, one
// of them active. They belong to the driver, not to the register.

#include "kestrel/TKestrel.h"

namespace kestrel {

// Runs AddLD, DeleteLD, SetParamLD, GetParamLD, SetActiveLD, GetActiveLD, GetCountLD or EnumLD
// on the driver's properties; returns the result code. Detail, when given, receives what the
// code's text leaves out.
int runLogicalDeviceOp(TKestrel &drv, Op op, QString *Detail = nullptr);
bool isLogicalDeviceOp(Op op);

} // namespace kestrel
