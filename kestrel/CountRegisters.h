#pragma once
// The extended cash registers (4096..4522) that hold counts, not money: the register keeps
// them whole and the register pages show them without kopecks.

namespace kestrel {

bool IsCountRegister(int Number);

} // namespace kestrel
