#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

class Scheduler;

// A part of the engine that takes its turn in each frame. The frame runs
// the phases in this order: BeginFrame (input), StartPending, FixedStep (as
// many as game time owes), OnFrame, the scheduler's resumes, Tweens,
// OnLateFrame, Render, EndOfFrame (deferred destruction).
class IFrameSystem {
public:
    virtual ~IFrameSystem() = default;
    virtual void BeginFrame() {}
    virtual void StartPending() {}
    virtual void FixedStep() {}
    virtual void OnFrame() {}
    virtual void Tweens() {}
    virtual void OnLateFrame() {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
    virtual void ApplicationPause(bool /*paused*/) {}
    virtual void ApplicationQuit() {}
};

struct FrameLoopSettings {
    float frameDelta = 1.0f / 60.0f;  // game seconds per frame
    bool paced = false;               // sleep so that frames follow real time
    int64_t maxFrames = -1;           // quit after this many frames; -1 runs until quit
};

// The main loop. Owns the scheduler; systems are owned by whoever adds them
// and must be removed before they die.
class FrameLoop {
public:
    FrameLoop();
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The loop that is running now, or null.
    static FrameLoop* Current() noexcept;

    Scheduler& GetScheduler() { return *_scheduler; }

    void AddSystem(IFrameSystem* system);
    void RemoveSystem(IFrameSystem* system);

    // One whole frame lasting `unscaledDelta` seconds.
    void Frame(float unscaledDelta);

    // Runs frames until a quit is requested (or maxFrames run out), then
    // sends the quit notification. Returns the number of frames run.
    int64_t Run(const FrameLoopSettings& settings);

    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const;

    // Sends the pause notification when the state changes.
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }

    // Sends the quit notification once.
    void Quit();

    Event<> FrameEnded;

private:
    template <class F>
    void EachSystem(F&& f);
    void Compact();

    std::unique_ptr<Scheduler> _scheduler;
    std::vector<IFrameSystem*> _systems;
    int _walking = 0;
    bool _quitRequested = false;
    bool _quitSent = false;
    bool _paused = false;
    FrameLoop* _previous = nullptr;
};

}  // namespace Engine
