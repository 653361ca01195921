/*
 * Answers by exact membership in a fixed table, so a number outside its span simply gives false.
 */
#include "kestrel/CountRegisters.h"

#include <algorithm>
#include <iterator>

namespace kestrel {

namespace {

// Sorted: looked up by bisection.
constexpr int kCountRegisters[27] = {4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285, 4287, 4289, 4291, 4292, 4293,
                                     4306, 4319, 4332, 4345, 4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};
// An entry out of order stops the build; the search could otherwise miss listed numbers.
static_assert(std::is_sorted(std::begin(kCountRegisters), std::end(kCountRegisters)));

} // namespace

bool IsCountRegister(int Number)
{
    // 4283 gives true, its unlisted neighbour 4284 false.
    return std::binary_search(std::begin(kCountRegisters), std::end(kCountRegisters), Number);
}

} // namespace kestrel
