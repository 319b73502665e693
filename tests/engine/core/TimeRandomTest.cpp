/*
 * Tests the engine's time sources and its random numbers. The game clock is moved by hand with
 * Advance, and the tests read the resulting deltas, totals and physics steps. The wall and
 * calendar clocks are each replaced by a manual one for the length of a block, after which the
 * earlier clock must be back. The random tests rely on a fixed seed, so each run draws the same
 * numbers.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"

namespace {

// The clock is shared by the whole program, so it is reset on both sides of a test: a scale or
// total left by one would change the figures of the next.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Clock::Reset(); }
    void TearDown() override { Engine::Clock::Reset(); }
};

TEST_F(ClockTest, AdvancesFrameByFrameWithScale) {
    Engine::Clock::Advance(0.5f);
    EXPECT_FLOAT_EQ(Engine::Time::Delta(), 0.5f);
    EXPECT_EQ(Engine::Time::Frame(), 1);
    Engine::Time::SetScale(0.5f);
    Engine::Clock::Advance(0.5f);
    EXPECT_FLOAT_EQ(Engine::Time::Delta(), 0.25f);
    EXPECT_FLOAT_EQ(Engine::Time::RealDelta(), 0.5f);
    // Game time adds the scaled steps, 0.5 + 0.5 x 0.5 = 0.75, while real time adds them unscaled,
    // 0.5 + 0.5 = 1.
    EXPECT_DOUBLE_EQ(Engine::Time::SinceStartPrecise(), 0.75);
    EXPECT_DOUBLE_EQ(Engine::Time::RealSinceStart(), 1.0);
    // A negative scale is held at 0, and a negative step still counts as a frame, the third here.
    Engine::Time::SetScale(-3.0f);
    EXPECT_EQ(Engine::Time::Scale(), 0.0f);
    Engine::Clock::Advance(-1.0f);
    EXPECT_EQ(Engine::Time::Delta(), 0.0f);
    EXPECT_EQ(Engine::Time::Frame(), 3);
}

TEST_F(ClockTest, FixedStepsFollowGameTime) {
    // One second at 60 frames gives exactly fifty 0.02 s steps.
    int steps = 0;
    // A frame of 1/60 s is shorter than a step of 0.02 s, so the time left over has to carry from
    // frame to frame for the sum to reach 1 / 0.02 = 50.
    for (int i = 0; i < 60; ++i) {
        Engine::Clock::Advance(1.0f / 60.0f);
        steps += Engine::Clock::TakePhysicsSteps();
    }
    EXPECT_EQ(steps, 50);

    // Within a physics step Delta gives the step's length; clearing the flag brings back the
    // frame's own delta.
    Engine::Clock::SetInPhysicsStep(true);
    EXPECT_FLOAT_EQ(Engine::Time::Delta(), 0.02f);
    Engine::Clock::SetInPhysicsStep(false);
    EXPECT_FLOAT_EQ(Engine::Time::Delta(), 1.0f / 60.0f);
}

TEST_F(ClockTest, LongStallIsCappedNotReplayed) {
    // Ten seconds would owe 500 steps of 0.02 s. The cap hands out 8 and drops the backlog, so a
    // following frame of no length has at most one left.
    Engine::Clock::Advance(10.0f);
    EXPECT_EQ(Engine::Clock::TakePhysicsSteps(8), 8);
    Engine::Clock::Advance(0.0f);
    EXPECT_LE(Engine::Clock::TakePhysicsSteps(8), 1);
}

// The wall clock in use is the machine's steady one until a test puts in
// its own, which moves only forwards and only when told.
TEST(WallClock, AClockPutInIsTheOneReadUntilItGoes) {
    Engine::WallClock& steady = Engine::WallClock::Current();
    const double before = steady.Now();
    steady.WaitUntil(before - 1.0);  // already past: returns at once
    EXPECT_GE(steady.Now(), before);

    Engine::ManualWallClock manual(5.0);
    {
        // The manual clock is declared outside the block so that it outlives its time in use.
        Engine::WallClockInUse inUse(manual);
        EXPECT_EQ(&Engine::WallClock::Current(), &manual);
        manual.Advance(0.25);
        // A step backwards is ignored: 5 + 0.25 stays 5.25.
        manual.Advance(-3.0);
        EXPECT_DOUBLE_EQ(Engine::WallClock::Current().Now(), 5.25);
        manual.WaitUntil(4.0);
        EXPECT_DOUBLE_EQ(manual.Now(), 5.25);
        manual.WaitUntil(7.5);  // a wait is over at once, the clock at its end
        EXPECT_DOUBLE_EQ(manual.Now(), 7.5);
    }
    EXPECT_EQ(&Engine::WallClock::Current(), &steady);
}

// The calendar is the device's date until a test sets its own, which may
// be moved either way, as a player moves the device's clock.
TEST(CalendarClock, TheDevicesDateUntilATestSetsOne) {
    Engine::CalendarClock& device = Engine::CalendarClock::Current();
    const double year2020 = 1577836800.0;  // 2020-01-01 UTC
    EXPECT_GT(device.Now(), year2020);

    Engine::ManualCalendarClock manual(year2020);
    {
        Engine::CalendarClockInUse inUse(manual);
        EXPECT_EQ(&Engine::CalendarClock::Current(), &manual);
        manual.Advance(7200.0);
        // Unlike the wall clock, this one accepts the step back: 7200 - 3600 leaves 3600 seconds.
        manual.Advance(-3600.0);
        EXPECT_DOUBLE_EQ(Engine::CalendarClock::Current().Now(), year2020 + 3600.0);
    }
    EXPECT_EQ(&Engine::CalendarClock::Current(), &device);
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Engine::Random::Seed(1234);
    std::vector<uint32_t> first;
    for (int i = 0; i < 16; ++i) {
        first.push_back(Engine::Random::NextUInt());
    }
    Engine::Random::Seed(1234);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Engine::Random::NextUInt(), first[i]);
    }
    Engine::Random::Seed(1235);
    EXPECT_NE(Engine::Random::NextUInt(), first[0]);

    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        float v = Engine::Random::Unit();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        float r = Engine::Random::Between(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
        // The whole-number range leaves out its upper end, giving -1, 0, 1 and 2, the four values
        // counted below. The float range above may include its end.
        int32_t k = Engine::Random::Between(-1, 3);
        ASSERT_GE(k, -1);
        ASSERT_LT(k, 3);
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 4u);
    // An empty or reversed range gives back the first argument.
    EXPECT_EQ(Engine::Random::Between(5, 5), 5);
    EXPECT_EQ(Engine::Random::Between(5, 2), 5);
}

}  // namespace
