/*
 * Drives the registered systems through the phases of each frame, with the scheduler's resumes
 * between OnFrame and Tweens. Run repeats Frame until a quit request or the frame limit, then
 * sends the quit notification. Phases and notifications all go through EachSystem, whose walk
 * count lets systems be added or removed during a turn.
 */
#include "engine/core/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/platform/Signals.h"

namespace Engine {

namespace {
FrameLoop* g_currentLoop = nullptr;
}

FrameLoop::FrameLoop() : _scheduler(std::make_unique<Scheduler>()), _previous(g_currentLoop) {
    g_currentLoop = this;
}

FrameLoop::~FrameLoop() {
    // Destroyed while Current() still returns this loop; the previous loop is restored afterwards.
    _scheduler.reset();
    g_currentLoop = _previous;
}

FrameLoop* FrameLoop::Current() noexcept {
    return g_currentLoop;
}

void FrameLoop::AddSystem(IFrameSystem* system) {
    _systems.push_back(system);
}

void FrameLoop::RemoveSystem(IFrameSystem* system) {
    // Emptied in place: a phase may be walking the list right now.
    std::replace(_systems.begin(), _systems.end(), system, static_cast<IFrameSystem*>(nullptr));
    // Erasing during a walk would shift later systems down and make the walk skip one, so the
    // outermost walk compacts when it ends.
    if (_walking == 0) {
        Compact();
    }
}

void FrameLoop::Compact() {
    _systems.erase(std::remove(_systems.begin(), _systems.end(), nullptr), _systems.end());
}

template <class F>
void FrameLoop::EachSystem(F&& f) {
    // A count, not a flag, because walks nest: a system calling SetPaused from OnFrame starts a
    // second one.
    ++_walking;
    // By index: systems added during a turn take part in this phase already.
    for (size_t i = 0; i < _systems.size(); ++i) {
        if (_systems[i]) {
            f(*_systems[i]);
        }
    }
    if (--_walking == 0) {
        Compact();
    }
}

void FrameLoop::Frame(float unscaledDelta) {
    // Time advances first, so that the phases and the physics step count use this frame's time.
    Clock::Advance(unscaledDelta);
    EachSystem([](IFrameSystem& s) { s.BeginFrame(); });
    EachSystem([](IFrameSystem& s) { s.StartPending(); });
    const int steps = Clock::TakePhysicsSteps();
    for (int i = 0; i < steps; ++i) {
        Clock::SetInPhysicsStep(true);
        EachSystem([](IFrameSystem& s) { s.FixedStep(); });
        Clock::SetInPhysicsStep(false);
    }
    EachSystem([](IFrameSystem& s) { s.OnFrame(); });
    _scheduler->ResumeDue();
    EachSystem([](IFrameSystem& s) { s.Tweens(); });
    EachSystem([](IFrameSystem& s) { s.OnLateFrame(); });
    EachSystem([](IFrameSystem& s) { s.Render(); });
    EachSystem([](IFrameSystem& s) { s.EndOfFrame(); });
    FrameEnded.Raise();
}

bool FrameLoop::QuitRequested() const {
    return _quitRequested || QuitSignalReceived();
}

int64_t FrameLoop::Run(const FrameLoopSettings& settings) {
    using Clock = std::chrono::steady_clock;
    // Clock here is the steady_clock alias, not the engine's Clock that Frame uses.
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(settings.frameDelta));
    auto nextFrameAt = Clock::now();
    int64_t frames = 0;
    while (!QuitRequested() && (settings.maxFrames < 0 || frames < settings.maxFrames)) {
        Frame(settings.frameDelta);
        ++frames;
        if (settings.paced) {
            // Deadlines advance by a fixed length, so small oversleeps don't add up. With 10 ms
            // frames, 4 ms of work sleeps about 6 ms; 25 ms of work resets the deadline to now.
            nextFrameAt += frameLength;
            const auto now = Clock::now();
            if (nextFrameAt > now) {
                std::this_thread::sleep_until(nextFrameAt);
            } else {
                nextFrameAt = now;  // fell behind: do not try to catch up
            }
        }
    }
    Quit();
    return frames;
}

void FrameLoop::SetPaused(bool paused) {
    if (paused == _paused) {
        return;
    }
    _paused = paused;
    EachSystem([paused](IFrameSystem& s) { s.ApplicationPause(paused); });
}

void FrameLoop::Quit() {
    if (_quitSent) {
        return;
    }
    // Set before the walk, so a system that calls Quit from its handler doesn't start another
    // round.
    _quitSent = true;
    EachSystem([](IFrameSystem& s) { s.ApplicationQuit(); });
}

}  // namespace Engine
