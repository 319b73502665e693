#pragma once

namespace Engine {

// Real seconds, from a clock that never goes back. The frame loop measures
// its frames by it, and whatever must wait real time (a retry after a
// failure) reads it too, runtime or not. It says how long, never when: time
// across runs of the game is the calendar clock's, below. Tests put in a
// clock they move themselves.
class WallClock {
public:
    virtual ~WallClock() = default;
    // Seconds since a moment of this clock's own choosing.
    virtual double Now() const = 0;
    // Returns once Now() has reached `seconds`; at once when it has.
    virtual void WaitUntil(double seconds) = 0;

    // The clock in use: the machine's steady clock unless another was put in.
    static WallClock& Current();
    // Puts `clock` in (null: the machine's again); it must outlive its use.
    // Returns the one it replaces, null for the machine's.
    static WallClock* Use(WallClock* clock);
};

// The machine's steady clock: seconds since the program's first look at it.
class SteadyWallClock final : public WallClock {
public:
    double Now() const override;
    void WaitUntil(double seconds) override;
};

// A clock that moves only when told: a test advances it, and a wait takes
// it to the wait's end at once.
class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(double start = 0.0) : _now(start) {}
    double Now() const override { return _now; }
    void WaitUntil(double seconds) override;
    // Negative amounts are taken as 0: the clock never goes back.
    void Advance(double seconds);

private:
    double _now;
};

// The date and time as the device tells it: seconds since the start of
// 1970, UTC. The wall clock only measures how long something took; this
// says when it happened, across runs of the game. It is the player's to
// set, so two readings may go either way: whatever counts time between
// runs must take a reading before an earlier one as no time at all.
class CalendarClock {
public:
    virtual ~CalendarClock() = default;
    virtual double Now() const = 0;

    // The clock in use: the device's unless another was put in.
    static CalendarClock& Current();
    // Puts `clock` in (null: the device's again); it must outlive its use.
    // Returns the one it replaces, null for the device's.
    static CalendarClock* Use(CalendarClock* clock);
};

// The device's own date and time.
class DeviceCalendarClock final : public CalendarClock {
public:
    double Now() const override;
};

// A date that a test sets: moved on, or back as a player may move it.
class ManualCalendarClock final : public CalendarClock {
public:
    explicit ManualCalendarClock(double start) : _now(start) {}
    double Now() const override { return _now; }
    void Advance(double seconds) { _now += seconds; }

private:
    double _now;
};

// A clock in use for as long as this lives; then the one before it again.
template <class TClock>
class ClockInUse {
public:
    explicit ClockInUse(TClock& clock) : _before(TClock::Use(&clock)) {}
    ~ClockInUse() { TClock::Use(_before); }
    ClockInUse(const ClockInUse&) = delete;
    ClockInUse& operator=(const ClockInUse&) = delete;

private:
    TClock* _before;
};
using WallClockInUse = ClockInUse<WallClock>;
using CalendarClockInUse = ClockInUse<CalendarClock>;

}  // namespace Engine
