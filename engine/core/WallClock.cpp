/*
 * Serves real time and calendar time through clocks that can be swapped while the program runs.
 * Each kind has one static slot: Use() fills it and hands back what was there, and Current() falls
 * back to the machine's own clock while the slot is null. The slots are plain statics without a
 * lock.
 */
#include "engine/core/WallClock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace Engine {

namespace {

using Steady = std::chrono::steady_clock;

// Seconds are counted from here, so that they stay small and exact as doubles.
Steady::time_point Origin() {
    static const Steady::time_point origin = Steady::now();
    return origin;
}

// The clock put in of each kind, null for the machine's own.
template <class TClock>
TClock*& PutIn() {
    static TClock* clock = nullptr;
    return clock;
}

template <class TOwn, class TClock>
TClock& InUse() {
    // Built on the first call and kept, so the reference stays good after a put-in clock is taken
    // out.
    static TOwn own;
    TClock* put = PutIn<TClock>();
    return put ? *put : own;
}

}  // namespace

WallClock& WallClock::Current() {
    return InUse<SteadyWallClock, WallClock>();
}

WallClock* WallClock::Use(WallClock* clock) {
    return std::exchange(PutIn<WallClock>(), clock);
}

double SteadyWallClock::Now() const {
    return std::chrono::duration<double>(Steady::now() - Origin()).count();
}

void SteadyWallClock::WaitUntil(double seconds) {
    // Counted from the same origin as Now(), so a caller can pass Now() plus a delay.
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

CalendarClock& CalendarClock::Current() {
    return InUse<DeviceCalendarClock, CalendarClock>();
}

CalendarClock* CalendarClock::Use(CalendarClock* clock) {
    return std::exchange(PutIn<CalendarClock>(), clock);
}

double DeviceCalendarClock::Now() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace Engine
