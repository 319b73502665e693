#pragma once

#include <cstdint>

namespace Bench {

// Heap allocations made by this process so far (operator new is counted).
uint64_t AllocationCount();

}  // namespace Bench
