/*
 * Checks the easing curves on their own, then tweens run by the engine's tweener in frames of 0.1
 * s. A call in Tweens starts a tween and returns a handle, on which easing, delay, repeats and a
 * completion callback are chained. Values change as the tests step frames, or at once when a tween
 * is killed with completion. The results are read from transforms, captured variables and the
 * tweener's count of active tweens. Sequences, awaiting and destroyed targets are covered as well.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Ease;
using Engine::RepeatMode;
using Engine::Tween;
using Engine::Vector3;
namespace Tweens = Engine::Tweens;

// For values partway through, where adding up steps of 0.1 s leaves rounding errors. End values
// are mostly compared exactly, since a finished tween must land on its target.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

class TweenTest : public Testing::EngineFixture {
protected:
    // Frames of 0.1 s: easy times to reason about.
    void Step(int frames = 1) { Frames(frames, 0.1f); }
    Engine::Transform* Thing(const char* name = "thing") {
        return Engine::SceneObject::Create(name)->GetTransform();
    }
    Engine::Tweener& tweens = runtime->GetTweener();
};

TEST(Ease, EveryKindStartsAtZeroAndEndsAtOne) {
    // Goes through the enum by number, so a kind added after 31 is not covered until this bound is
    // raised.
    for (int i = 0; i <= 31; ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_EQ(Engine::Evaluate(ease, 0.0f), 0.0f) << i;
        EXPECT_EQ(Engine::Evaluate(ease, 1.0f), 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(Engine::Evaluate(Ease::Linear, 0.25f), 0.25f);
    // Out-quad is 1 - (1 - t)², which gives 0.75 at one half.
    EXPECT_FLOAT_EQ(Engine::Evaluate(Ease::Unset, 0.5f), 0.75f);  // out-quad by default
    EXPECT_LT(Engine::Evaluate(Ease::InBack, 0.2f), 0.0f);        // back goes behind first
}

TEST_F(TweenTest, MoveValuesAtStartMiddleAndEnd) {
    auto* t = Thing();
    t->SetPosition({1, 0, 0});
    bool completed = false;
    Tweens::Move(t, {3, 0, 4}, 1.0f).Easing(Ease::Linear).WhenDone([&] { completed = true; });
    EXPECT_TRUE(Near(t->Position(), {1, 0, 0}));  // nothing moves inside the call
    Step(5);
    // Half of the way from (1, 0, 0) to (3, 0, 4) after 0.5 s, as the easing is linear.
    EXPECT_TRUE(Near(t->Position(), {2, 0, 2}));
    Step(5);
    EXPECT_EQ(t->Position(), Vector3(3, 0, 4));
    EXPECT_TRUE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TransformKindsEndExactlyWhereTold) {
    auto* t = Thing();
    t->SetLocalScale({1, 1, 1});
    // Three tweens share one transform and run side by side, each on a different property.
    Tweens::Scale(t, 2.0f, 0.5f);
    Tweens::MoveY(t, 5.0f, 0.5f);
    Tweens::LocalRotate(t, {0, 90, 0}, 0.5f);
    Step(5);
    EXPECT_EQ(t->LocalScale(), Vector3(2.0f));
    EXPECT_EQ(t->Position(), Vector3(0, 5, 0));
    EXPECT_NEAR(t->LocalAngles().y, 90.0f, 1e-3f);

    // Full turns go through every degree.
    auto* spinner = Thing("spinner");
    // 360 degrees is the same orientation as 0, so a turn by the shortest way would not move at
    // all. Halfway it stands at 180, which may read as -180, hence the abs.
    Tweens::LocalRotate(spinner, {0, 360, 0}, 1.0f, Engine::TurnMode::FullTurns)
        .Easing(Ease::Linear);
    Step(5);
    EXPECT_NEAR(std::abs(spinner->LocalAngles().y), 180.0f, 1e-2f);
}

TEST_F(TweenTest, GenericTweensAndDelays) {
    float value = 10.0f;
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 20.0f, 1.0f)
        .Easing(Ease::Linear)
        .SetDelay(0.5f);
    Step(4);
    EXPECT_FLOAT_EQ(value, 10.0f);  // still waiting, start not yet taken
    value = 0.0f;                   // the start is read when it begins
    // At 1.0 s the tween has run for 0.5 s, halfway from 0 to 20. Had it taken its start when it
    // was created, it would read 15.
    Step(6);
    EXPECT_NEAR(value, 10.0f, 1e-4f);
    Step(5);
    EXPECT_FLOAT_EQ(value, 20.0f);
}

TEST_F(TweenTest, LoopsRestartAndYoyoAndCount) {
    float restart = 0, yoyo = 0;
    int restartDone = 0;
    Tweens::To([&] { return restart; }, [&](float v) { restart = v; }, 1.0f, 1.0f)
        .Easing(Ease::Linear)
        .Repeat(2, RepeatMode::Restart)
        .WhenDone([&] { ++restartDone; });
    auto endless = Tweens::To([&] { return yoyo; }, [&](float v) { yoyo = v; }, 1.0f, 1.0f)
                       .Easing(Ease::Linear)
                       .Repeat(-1, RepeatMode::PingPong);
    Step(15);  // 1.5 s
    EXPECT_NEAR(restart, 0.5f, 1e-4f);
    EXPECT_NEAR(yoyo, 0.5f, 1e-4f);  // on its way back
    Step(3);                         // 1.8 s
    EXPECT_NEAR(restart, 0.8f, 1e-4f);
    EXPECT_NEAR(yoyo, 0.2f, 1e-4f);
    Step(2);  // 2.0 s: restart's two loops are done
    // The last play stays at its end value and does not jump back to 0.
    EXPECT_FLOAT_EQ(restart, 1.0f);
    EXPECT_EQ(restartDone, 1);
    Step(30);
    EXPECT_EQ(restartDone, 1);
    EXPECT_TRUE(endless.IsActive());
    endless.Kill();
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, SequenceCallbacksRunInTimeOrderAndItsDurationIsTheLongestTrack) {
    auto* a = Thing("a");
    std::vector<std::string> calls;
    auto sequence = Tweens::NewSequence();
    // The second move is appended at 1 s and the scale is joined to it there. The callbacks are
    // added out of time order on purpose. MoveZ overlaps both MoveX tracks on the same target, so
    // each must write its own axis only.
    sequence.Append(Tweens::MoveX(a, 1.0f, 1.0f))
        .Append(Tweens::MoveX(a, 2.0f, 1.0f))
        .Join(Tweens::Scale(a, 3.0f, 0.5f))
        .InsertCall(1.5f, [&] { calls.push_back("1.5"); })
        .InsertCall(0.0f, [&] { calls.push_back("0"); })
        .AppendCall([&] { calls.push_back("end"); })
        .Insert(0.5f, Tweens::MoveZ(a, 9.0f, 3.0f))
        .WhenDone([&] { calls.push_back("complete"); });
    // The inserted move starts at 0.5 s and lasts 3 s, well past the 2 s of the two appended
    // moves.
    EXPECT_FLOAT_EQ(sequence.Duration(), 3.5f);
    Step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"0"}));
    Step(15);
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "1.5"}));
    Step(20);
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "1.5", "end", "complete"}));
    EXPECT_EQ(a->Position(), Vector3(2, 0, 9));
    EXPECT_EQ(a->LocalScale(), Vector3(3.0f));
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    auto* t = Thing();
    int done = 0;
    auto moving = Tweens::Move(t, {10, 0, 0}, 1.0f).WhenDone([&] { ++done; });
    Step(2);
    const Vector3 partway = t->Position();
    // A plain Kill leaves the target where it is and does not run the callback.
    moving.Kill();
    Step(5);
    EXPECT_EQ(t->Position(), partway);
    EXPECT_EQ(done, 0);

    auto other = Tweens::Move(t, {0, 0, 7}, 1.0f).WhenDone([&] { ++done; });
    // Kill(true) jumps to the end value and runs the callback inside the call, without waiting for
    // a frame.
    other.Kill(true);
    EXPECT_EQ(t->Position(), Vector3(0, 0, 7));
    EXPECT_EQ(done, 1);
    other.Kill(true);  // a finished handle does nothing
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillingATargetsTweensTouchesOnlyThatTarget) {
    auto* a = Thing("a");
    auto* b = Thing("b");
    Tweens::Move(a, {1, 0, 0}, 1.0f);
    Tweens::Scale(a, 2.0f, 1.0f);
    auto keep = Tweens::Move(b, {1, 0, 0}, 1.0f);
    // Returns how many tweens it ended, here the move and the scale.
    EXPECT_EQ(Tweens::Kill(a, true), 2);
    EXPECT_EQ(a->Position(), Vector3(1, 0, 0));
    EXPECT_EQ(a->LocalScale(), Vector3(2.0f));
    EXPECT_TRUE(keep.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(TweenTest, AwaitingEndsOnCompletionAndOnKill) {
    auto* t = Thing();
    std::vector<std::string> order;
    auto completes = Tweens::Move(t, {1, 0, 0}, 0.3f);
    auto killed = Tweens::Scale(t, 2.0f, 5.0f);
    // The tween and the name are taken by value because the coroutine outlives the call that
    // starts it. Its captures live in `wait` itself, which must therefore stay in scope until both
    // tasks are done.
    auto wait = [&](Tween tween, std::string name) -> Engine::Task<> {
        co_await tween;
        order.push_back(name);
    };
    auto first = wait(completes, "completed");
    auto second = wait(killed, "killed");
    Step(1);
    EXPECT_TRUE(order.empty());
    killed.Kill();
    // The waiting coroutine resumes inside Kill, before another frame runs.
    EXPECT_EQ(order, (std::vector<std::string>{"killed"}));
    Step(3);
    EXPECT_EQ(order, (std::vector<std::string>{"killed", "completed"}));
    EXPECT_TRUE(first.IsCompleted() && second.IsCompleted());
}

TEST_F(TweenTest, PunchAndShakeEndAtTheirStart) {
    auto* puncher = Thing("puncher");
    puncher->SetLocalPosition({1, 2, 3});
    auto* shaker = Thing("shaker");
    shaker->SetLocalPosition({-1, 0, 0});
    auto* spinner = Thing("spinner");
    Tweens::PunchPosition(puncher, {0, 1, 0}, 1.0f, 3, 0.5f);
    Tweens::ShakePosition(shaker, 1.0f, 0.5f, 10, 90.0f, false, true);
    Tweens::PunchRotation(spinner, {0, 0, 20}, 1.0f, 2, 1.0f);
    float highest = 0, lowest = 0, farthest = 0;
    // Nine steps stop at 0.9 s, while all three are still moving. The tenth finishes them, and
    // they must be back at their start.
    for (int i = 0; i < 9; ++i) {
        Step();
        highest = std::max(highest, puncher->LocalPosition().y - 2);
        lowest = std::min(lowest, puncher->LocalPosition().y - 2);
        farthest = std::max(farthest, glm::length(shaker->LocalPosition() - Vector3(-1, 0, 0)));
        // Each axis may be off by up to 0.5, so the distance can reach 0.5 times the root of 3,
        // about 0.87.
        EXPECT_LE(glm::length(shaker->LocalPosition() - Vector3(-1, 0, 0)),
                  0.5f * std::sqrt(3.0f) + 1e-4f);
    }
    EXPECT_GT(highest, 0.3f);
    EXPECT_LT(lowest, 0.0f);             // swings past the start...
    EXPECT_GT(lowest, -0.5f * highest);  // ...but only half as far (elasticity)
    EXPECT_GT(farthest, 0.05f);
    Step();
    EXPECT_EQ(puncher->LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(shaker->LocalPosition(), Vector3(-1, 0, 0));
    EXPECT_NEAR(spinner->LocalAngles().z, 0.0f, 1e-4f);
}

TEST_F(TweenTest, AShakeTooLongToCountStillShakesWithinItsStrength) {
    // A bush healing for a billion points shakes that long: more jumps than an
    // int holds.
    auto* shaker = Thing("shaker");
    // At 10 jumps a second this is 10 billion jumps, where an int ends near 2.1 billion.
    Tweens::ShakePosition(shaker, 1e9f, 0.5f, 10, 90.0f, false, false);
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_LE(glm::length(shaker->LocalPosition()), 0.5f * std::sqrt(3.0f) + 1e-4f);
    }
}

TEST_F(TweenTest, ShakesRepeatWithTheSameSeed) {
    std::vector<Vector3> runs[2];
    for (auto& run : runs) {
        // Seeded before the shake is created, so both runs draw the same random numbers. Ten steps
        // also finish the first shake, which leaves nothing of it running in the second.
        Engine::Random::Seed(77);
        auto* t = Thing();
        Tweens::ShakePosition(t, 1.0f, 1.0f, 8, 45.0f, false, false);
        for (int i = 0; i < 10; ++i) {
            Step();
            run.push_back(t->LocalPosition());
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(TweenTest, ATweenOfADestroyedTargetStopsQuietly) {
    auto* t = Thing();
    int done = 0;
    auto tween = Tweens::Move(t, {1, 0, 0}, 1.0f).WhenDone([&] { ++done; });
    Step(2);
    // `t` must not be used from here on. The handle outlives the target and can still be asked
    // whether it is active.
    Engine::Object::DestroyNow(t->Owner());
    Step(20);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(done, 0);
    // Losing a target is normal during play, so nothing at all may be logged for it.
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
