#pragma once

#include <cstdint>

namespace Engine {

// The game's one uniform random source (xoshiro128**). Our own generator and
// conversions, so a seed gives the same sequence on every compiler and library.
class Random {
public:
    // The seed the source starts the program with.
    static constexpr uint64_t kStartSeed = 0x42A5EEDull;
    static void Seed(uint64_t seed);
    static uint32_t NextUInt();
    // Uniform in [0, 1).
    static float Unit();
    // Uniform in [min, max]; max may be below min.
    static float Between(float min, float max);
    // Uniform in [min, maxExclusive); returns min when the range is empty.
    static int32_t Between(int32_t min, int32_t maxExclusive);
};

}  // namespace Engine
