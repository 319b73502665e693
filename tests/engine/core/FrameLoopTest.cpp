/*
 * Checks the order in which a frame loop calls its systems and when it stops, pauses or drops one.
 * Most tests register a Recorder, which appends a word per callback to a vector owned by the test,
 * then drive the loop and compare the whole sequence. The clock is shared global state, so the
 * fixture resets it around each test. Systems are registered by raw pointer and are taken out
 * again before they go out of scope.
 */
#include "engine/core/FrameLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace {

struct Recorder : Engine::IFrameSystem {
    std::vector<std::string>* calls;
    explicit Recorder(std::vector<std::string>* c) : calls(c) {}
    void BeginFrame() override { calls->push_back("begin"); }
    void StartPending() override { calls->push_back("start"); }
    void FixedStep() override {
        // The question mark makes the sequence comparison fail if a fixed step runs without the
        // clock being marked as inside a physics step.
        calls->push_back(Engine::Time::InPhysicsStep() ? "fixed" : "fixed?");
    }
    void OnFrame() override { calls->push_back("update"); }
    void Tweens() override { calls->push_back("tweens"); }
    void OnLateFrame() override { calls->push_back("late"); }
    void Render() override { calls->push_back("render"); }
    void EndOfFrame() override { calls->push_back("end"); }
    void ApplicationPause(bool paused) override { calls->push_back(paused ? "pause" : "resume"); }
    void ApplicationQuit() override { calls->push_back("quit"); }
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Clock::Reset(); }
    void TearDown() override { Engine::Clock::Reset(); }
};

TEST_F(FrameLoopTest, PhasesRunInFrameOrderWithWaitsResumedAfterUpdate) {
    std::vector<std::string> calls;
    Engine::FrameLoop loop;
    Recorder recorder(&calls);
    loop.AddSystem(&recorder);
    // The coroutine reaches its captures through the closure object, so the lambda is kept in a
    // named variable that outlives the suspended flow; calling a temporary would leave the
    // captures dangling.
    auto waitNextFrame = [&]() -> Engine::Task<> {
        co_await Engine::NextFrame();
        calls.push_back("resumed");
    };
    auto flow = waitNextFrame();
    // With 0.02 s steps, 0.045 s holds two whole steps and leaves 0.005 s over.
    loop.Frame(0.045f);  // two fixed steps are owed
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "start", "fixed", "fixed", "update",
                                               "resumed", "tweens", "late", "render", "end"}));
    // The recorder is declared after the loop and so is destroyed first; removing it keeps the
    // loop from holding a pointer to a dead object.
    loop.RemoveSystem(&recorder);
}

TEST_F(FrameLoopTest, RunStopsAfterMaxFramesOrQuitAndNotifiesOnce) {
    std::vector<std::string> calls;
    Engine::FrameLoop loop;
    Recorder recorder(&calls);
    loop.AddSystem(&recorder);
    Engine::FrameLoopSettings settings;
    settings.maxFrames = 3;
    EXPECT_EQ(loop.Run(settings), 3);
    EXPECT_EQ(Engine::Time::Frame(), 3);
    EXPECT_EQ(calls.back(), "quit");
    // Run has already sent the quit notification, so this second request must not add another.
    loop.Quit();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "quit"), 1);
    loop.RemoveSystem(&recorder);
}

TEST_F(FrameLoopTest, QuitRequestedDuringAFrameEndsTheRun) {
    Engine::FrameLoop loop;
    struct Quitter : Engine::IFrameSystem {
        Engine::FrameLoop* loop;
        void OnFrame() override {
            // The request comes from inside frame 4, and that frame still counts, so Run returns
            // 4. The default settings must not stop the run any earlier.
            if (Engine::Time::Frame() == 4) {
                loop->RequestQuit();
            }
        }
    } quitter;
    quitter.loop = &loop;
    loop.AddSystem(&quitter);
    EXPECT_EQ(loop.Run({}), 4);
    loop.RemoveSystem(&quitter);
}

TEST_F(FrameLoopTest, PauseIsSentOnlyWhenItChanges) {
    std::vector<std::string> calls;
    Engine::FrameLoop loop;
    Recorder recorder(&calls);
    loop.AddSystem(&recorder);
    // A new loop is not paused, so this call changes nothing and sends nothing; of the four calls
    // only the second and the fourth are reported.
    loop.SetPaused(false);
    loop.SetPaused(true);
    loop.SetPaused(true);
    loop.SetPaused(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume"}));
    loop.RemoveSystem(&recorder);
}

TEST_F(FrameLoopTest, SystemRemovedDuringAPhaseMissesTheRestOfTheFrame) {
    std::vector<std::string> calls;
    Engine::FrameLoop loop;
    Recorder recorder(&calls);
    struct Remover : Engine::IFrameSystem {
        Engine::FrameLoop* loop;
        Engine::IFrameSystem* victim;
        void OnFrame() override { loop->RemoveSystem(victim); }
    } remover;
    remover.loop = &loop;
    remover.victim = &recorder;
    // The remover goes in first so that its OnFrame runs before the recorder's turn in the same
    // phase; that is why even "update" is missing below.
    loop.AddSystem(&remover);
    loop.AddSystem(&recorder);
    // One millisecond is too short to owe a fixed step, so no "fixed" entry is expected between
    // "start" and the removal.
    loop.Frame(0.001f);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "start"}));
    loop.RemoveSystem(&remover);
}

}  // namespace
