#include "engine/core/WallClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Engine {

namespace {

using Steady = std::chrono::steady_clock;

// Seconds are counted from here, so that they stay small and exact as doubles.
Steady::time_point Origin() {
    static const Steady::time_point origin = Steady::now();
    return origin;
}

WallClock* g_clock = nullptr;

}  // namespace

WallClock& WallClock::Current() {
    static SteadyWallClock steady;
    return g_clock ? *g_clock : steady;
}

WallClock* WallClock::Use(WallClock* clock) {
    WallClock* before = g_clock;
    g_clock = clock;
    return before;
}

double SteadyWallClock::Now() const {
    return std::chrono::duration<double>(Steady::now() - Origin()).count();
}

void SteadyWallClock::WaitUntil(double seconds) {
    const auto at = Origin() + std::chrono::duration_cast<Steady::duration>(
                                   std::chrono::duration<double>(seconds));
    std::this_thread::sleep_until(at);
}

void ManualWallClock::WaitUntil(double seconds) {
    _now = std::max(_now, seconds);
}

void ManualWallClock::Advance(double seconds) {
    _now += std::max(seconds, 0.0);
}

}  // namespace Engine
