/*
 * Draws random numbers from one 128-bit state shared by the whole process. Seeding stretches a
 * 64-bit seed over its four words; a draw scrambles one word into the result, then advances them
 * all. The conversions use one draw each, except that an empty integer range uses none.
 */
#include "engine/core/Random.h"

namespace Engine {

namespace {

struct RandomState {
    uint32_t s[4];
};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The mixing is one-to-one and x differs between the calls, so a and b cannot both be zero:
// NextUInt would never leave an all-zero state.
RandomState Seeded(uint64_t seed) {
    RandomState state{};
    uint64_t x = seed;
    uint64_t a = SplitMix(x);
    uint64_t b = SplitMix(x);
    state.s[0] = static_cast<uint32_t>(a);
    state.s[1] = static_cast<uint32_t>(a >> 32);
    state.s[2] = static_cast<uint32_t>(b);
    state.s[3] = static_cast<uint32_t>(b >> 32);
    return state;
}

RandomState& State() {
    static RandomState state = Seeded(Random::kStartSeed);
    return state;
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

void Random::Seed(uint64_t seed) {
    State() = Seeded(seed);
}

uint32_t Random::NextUInt() {
    uint32_t* s = State().s;
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes below.
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::Unit() {
    // The top 24 bits fill a float's mantissa exactly: [0, 1) with no rounding up to 1.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f);
}

float Random::Between(float min, float max) {
    // Dividing by 2^24 - 1 lets the largest draw reach max.
    return min + (max - min) * (static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f));
}

int32_t Random::Between(int32_t min, int32_t maxExclusive) {
    if (maxExclusive <= min) {
        return min;
    }
    // Widened first, as the span can reach 4294967295. With min -2 and maxExclusive 3 it is 5; a
    // draw of 0x80000000 picks 2, giving 0.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Lemire's multiply-shift: unbiased enough for a game, exact for small spans.
    const uint64_t pick = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(pick));
}

}  // namespace Engine
