#include "engine/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"
#include "tests/support/EngineFixture.h"

namespace {

using Calls = std::vector<std::string>;
Calls g_calls;

// Brackets set the phases apart from the hook names in the same list. The switch has no default,
// so a compiler that warns about unhandled enum values can point out a phase added later.
const char* PhaseName(Engine::Runtime::Phase phase) {
    using P = Engine::Runtime::Phase;
    switch (phase) {
        case P::Input:
            return "[input]";
        case P::Loading:
            return "[loading]";
        case P::Web:
            return "[web]";
        case P::Start:
            return "[start]";
        case P::Physics:
            return "[physics]";
        case P::Pointers:
            return "[pointers]";
        case P::Frame:
            return "[frame]";
        case P::Navigation:
            return "[navigation]";
        case P::Waits:
            return "[waits]";
        case P::Tweens:
            return "[tweens]";
        case P::LateFrame:
            return "[late]";
        case P::Layout:
            return "[layout]";
        case P::Render:
            return "[render]";
        case P::Destroy:
            return "[destroy]";
    }
    return "?";
}

// Hears every hook a component can get, and the pointer.
class Probe : public Engine::Component, public Engine::PointerTarget {
public:
    void OnPress(Engine::PointerEvent&) override { g_calls.push_back("press"); }

protected:
    void OnStart() override { g_calls.push_back("OnStart"); }
    void OnPhysicsStep() override {
        // The question mark makes the entry differ from the expected one if the hook runs while
        // the clock is not in a physics step.
        g_calls.push_back(Engine::Time::InPhysicsStep() ? "OnPhysicsStep" : "OnPhysicsStep?");
    }
    void OnTriggerEntered(Engine::Volume*) override { g_calls.push_back("OnTriggerEntered"); }
    void OnFrame() override { g_calls.push_back("OnFrame"); }
    void OnLateFrame() override { g_calls.push_back("OnLateFrame"); }
    void OnPause(bool paused) override { g_calls.push_back(paused ? "pause" : "resume"); }
    void OnQuit() override { g_calls.push_back("quit"); }
    void OnDestroyed() override { g_calls.push_back("OnDestroyed"); }
};

// Says when it goes, and nothing else.
class Farewell : public Engine::Component {
protected:
    void OnDestroyed() override { g_calls.push_back("OnDestroyed"); }
};

class RecordingDisplay final : public Engine::Display {
public:
    void TakeInput(Engine::Runtime&) override { g_calls.push_back("display input"); }
    void Show(Engine::Runtime&) override { g_calls.push_back("display show"); }
    void OnQuit(Engine::Runtime&) override { g_calls.push_back("display quit"); }
};

class RuntimeTest : public Testing::EngineFixture {
protected:
    RuntimeTest() {
        g_calls.clear();
        Engine::Screen::Reset();
    }
    ~RuntimeTest() override {
        runtime.reset();  // before the display it points at
        Engine::Screen::Reset();
    }
    void WatchPhases() { runtime->PhaseBegun() += &PhaseWatcher::Note; }
    struct PhaseWatcher {
        static void Note(Engine::Runtime::Phase phase) { g_calls.push_back(PhaseName(phase)); }
    };

    RecordingDisplay display;
};

// Everything a frame does, once, in the order the game runs it: the same
// runtime the game's main and every fixture use.
TEST_F(RuntimeTest, OneFrameRunsEveryPhaseAndHookInOrder) {
    runtime->SetDisplay(&display);
    // A probe that is hit by the pointer (a visual on a canvas) and sits in a
    // trigger volume with another.
    auto* canvas = Engine::SceneObject::Create("HUD");
    canvas->AddComponent<Engine::Canvas>();
    auto* probe = Engine::SceneObject::Create("Probe", canvas->GetTransform());
    // The rectangle spans its canvas, so the press at (540, 960) lands on it.
    probe->AddComponent<Engine::UiRect>()->layout = {Engine::Vector2(0), Engine::Vector2(1),
                                                     Engine::Vector2(0.5f), Engine::Vector2(0),
                                                     Engine::Vector2(0)};
    probe->AddComponent<Engine::UiVisual>();
    probe->AddComponent<Probe>();
    // One volume is a trigger and the other is not; the overlap is still reported to the probe.
    probe->AddComponent<Engine::SphereVolume>()->trigger = true;
    Engine::SceneObject::Create("Other")->AddComponent<Engine::SphereVolume>();

    auto waitFrame = []() -> Engine::Task<> {
        co_await Engine::NextFrame();
        g_calls.push_back("flow resumed");
    };
    auto flow = waitFrame();
    Engine::Tweens::To([] { return 0.0f; }, [](float) { g_calls.push_back("tween"); }, 1.0f, 1.0f);
    // Made before the frame, but delivered to the probe only in the pointer phase.
    Engine::PointerRouter::Press(Engine::Vector2(540, 960));
    // The component is not destroyed at this call: its hook is heard in the destroy phase, at the
    // very end of the frame.
    Engine::Object::Destroy(Engine::SceneObject::Create("Doomed")->AddComponent<Farewell>());
    // Watching begins after the setup, right before the one frame that is compared.
    WatchPhases();

    Frame(0.045f);  // two physics steps are owed

    // Physics is the one phase that repeats its hook here. The overlap is reported once, after the
    // first step, and not again after the second. OnStart comes before both steps, so a component
    // is started before physics reaches it.
    EXPECT_EQ(g_calls, (Calls{"[input]",          "display input", "[loading]",    "[web]",
                              "[start]",          "OnStart",       "[physics]",    "OnPhysicsStep",
                              "OnTriggerEntered", "OnPhysicsStep", "[pointers]",   "press",
                              "[frame]",          "OnFrame",       "[navigation]", "[waits]",
                              "flow resumed",     "[tweens]",      "tween",        "[late]",
                              "OnLateFrame",      "[layout]",      "[render]",     "display show",
                              "[destroy]",        "OnDestroyed"}));
}

TEST_F(RuntimeTest, RunStopsAfterMaxFramesOrWhenAskedAndQuitsOnce) {
    runtime->SetDisplay(&display);
    Engine::SceneObject::Create("Probe")->AddComponent<Probe>();
    Engine::RunSettings settings;
    settings.maxFrames = 3;
    EXPECT_EQ(runtime->Run(settings), 3);
    EXPECT_EQ(Engine::Time::Frame(), 3);
    runtime->Quit();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "quit"), 1);
    EXPECT_EQ(g_calls.back(), "display quit");

    // A quit asked for during a frame, or by the system's predicate, ends the next run.
    RestartRuntime();
    int asked = 0;
    settings.maxFrames = -1;
    settings.quitWhen = [&] { return ++asked > 5; };
    EXPECT_EQ(runtime->Run(settings), 5);
    RestartRuntime();
    settings.quitWhen = nullptr;
    int ended = 0;
    const Engine::Connection counting = runtime->FrameEnded().Add(Engine::Delegate<>::Kept([&] {
        if (++ended == 4) {
            runtime->RequestQuit();
        }
    }));
    EXPECT_EQ(runtime->Run(settings), 4);
}

// A window whose drawing takes wall time: each frame it shows costs what
// `cost` says for that frame. It notes each frame's game time and the
// physics steps run in it.
class SlowDisplay final : public Engine::Display {
public:
    SlowDisplay(Engine::ManualWallClock& clock, std::function<double(int)> cost)
        : _clock(clock), _cost(std::move(cost)) {}
    void TakeInput(Engine::Runtime&) override {}
    void Show(Engine::Runtime&) override {
        deltas.push_back(Engine::Time::Delta());
        _clock.Advance(_cost(static_cast<int>(deltas.size()) - 1));
    }
    std::vector<float> deltas;

private:
    Engine::ManualWallClock& _clock;
    std::function<double(int)> _cost;
};

// Counts the physics steps.
struct Stepper : Engine::Component {
    void OnPhysicsStep() override { ++steps; }
    int steps = 0;
};

// Game time follows the wall clock at whatever rate the display manages;
// the first frame has nothing to measure and lasts no time. A stall counts
// as one longest frame, and a fast machine is held to 60 frames a second.
TEST_F(RuntimeTest, FramesFollowTheWallClockWithinTheirCaps) {
    struct Case {
        const char* name;
        std::function<double(int)> cost;  // wall seconds each frame takes
        int frames;
        double gameSeconds;
        double wallSeconds;
    };
    constexpr float kLongest = Engine::Runtime::kLongestFrame;
    const Case cases[] = {
        {"10 a second", [](int) { return 0.1; }, 21, 2.0, 2.1},
        {"30 a second", [](int) { return 1.0 / 30.0; }, 61, 2.0, 61.0 / 30.0},
        {"60 a second", [](int) { return 1.0 / 60.0; }, 121, 2.0, 121.0 / 60.0},
        // Frames of a millisecond wait for their turn: 60 a second.
        {"a fast machine", [](int) { return 0.001; }, 121, 2.0, 2.001},
        // Four a second: each frame counts as the longest, the game slows.
        {"4 a second", [](int) { return 0.25; }, 17, 16 * kLongest, 17 * 0.25},
        // Half a minute in a debugger: one longest frame, not 1500 steps.
        {"a stall", [](int i) { return i == 60 ? 30.0 : 1.0 / 60.0; }, 121, 119.0 / 60.0 + kLongest,
         30.0 + 120.0 / 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Clock::Reset();
        RestartRuntime();
        const double wallStart = wallClock.Now();
        SlowDisplay slow(wallClock, c.cost);
        runtime->SetDisplay(&slow);
        auto* stepper = Engine::SceneObject::Create("Stepper")->AddComponent<Stepper>();
        Engine::RunSettings settings;
        settings.followClock = true;
        settings.maxFrames = c.frames;
        EXPECT_EQ(runtime->Run(settings), c.frames);

        EXPECT_NEAR(Engine::Time::SinceStartPrecise(), c.gameSeconds, 1e-5);
        EXPECT_NEAR(wallClock.Now() - wallStart, c.wallSeconds, 1e-6);
        ASSERT_EQ(slow.deltas.size(), static_cast<size_t>(c.frames));
        EXPECT_EQ(slow.deltas.front(), 0.0f);
        EXPECT_LE(*std::max_element(slow.deltas.begin(), slow.deltas.end()), kLongest);
        // One 0.02 s step for each 0.02 s of game time, a stall or not.
        EXPECT_NEAR(stepper->steps, c.gameSeconds / Engine::Time::PhysicsStep(), 1.0);
        runtime->SetDisplay(nullptr);
    }
}

// --fast: frames back to back, each 1/60 s, however long the display takes
// and without waiting for the clock.
TEST_F(RuntimeTest, FixedFramesIgnoreTheWallClock) {
    for (const double cost : {0.0, 0.5}) {
        SCOPED_TRACE(cost);
        Engine::Clock::Reset();
        RestartRuntime();
        const double wallStart = wallClock.Now();
        SlowDisplay slow(wallClock, [cost](int) { return cost; });
        runtime->SetDisplay(&slow);
        auto* stepper = Engine::SceneObject::Create("Stepper")->AddComponent<Stepper>();
        Engine::RunSettings settings;
        settings.maxFrames = 120;
        EXPECT_EQ(runtime->Run(settings), 120);
        for (const float delta : slow.deltas) {
            EXPECT_EQ(delta, 1.0f / 60.0f);
        }
        EXPECT_NEAR(Engine::Time::SinceStartPrecise(), 2.0, 1e-5);
        EXPECT_EQ(stepper->steps, 100);
        EXPECT_DOUBLE_EQ(wallClock.Now() - wallStart, 120 * cost);  // no waits
        runtime->SetDisplay(nullptr);
    }
}

TEST_F(RuntimeTest, PauseIsSentOnlyWhenItChanges) {
    Engine::SceneObject::Create("Probe")->AddComponent<Probe>();
    Frame();
    g_calls.clear();
    // The runtime is not paused yet, so this sends nothing; neither does the second call with
    // true.
    runtime->SetPaused(false);
    runtime->SetPaused(true);
    runtime->SetPaused(true);
    runtime->SetPaused(false);
    EXPECT_EQ(g_calls, (Calls{"pause", "resume"}));
}

// The game closes: scenes go with their hooks while the systems they call
// on the way out still stand.
TEST_F(RuntimeTest, TeardownDestroysScenesBeforeTheSystems) {
    struct Leaver : Engine::Component {
        void OnDestroyed() override {
            // Reads the three systems' current instances from inside the hook, the moment at which
            // a component might still call them.
            g_calls.push_back(Engine::Tweener::Current() && Engine::PhysicsWorld::Current() &&
                                      Engine::Scheduler::Current()
                                  ? "systems stand"
                                  : "systems gone");
        }
    };
    Engine::SceneObject::Create("Leaver")->AddComponent<Leaver>();
    Frame();
    // Destroying the runtime closes the game. The list then holds exactly one entry, so the hook
    // ran once.
    runtime.reset();
    EXPECT_EQ(g_calls, (Calls{"systems stand"}));
}

}  // namespace
