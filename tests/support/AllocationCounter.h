#pragma once

#include <cstdint>

namespace Bench {

// Heap allocations made by the calling thread so far (operator new is counted).
// Linked into the tests and the benchmarks only, never into the game.
uint64_t AllocationCount();

}  // namespace Bench
