/*
 * Owns the engine's systems, publishes the running instance through one global pointer, and turns
 * everything one frame at a time. Run paces the loop: it hands Frame a fixed length, or goes
 * through FrameByClock, which measures the wall clock first. Frame advances the game clock before
 * any phase, because the physics steps owed and Time::Delta() are read from it later. Quit
 * conditions are looked at between frames, so a frame once begun runs through all its phases.
 */
#include "engine/runtime/Runtime.h"

#include <algorithm>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/AssetLoading.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiBatcher.h"
#include "engine/web/WebClient.h"

namespace Engine {

namespace {
Runtime* g_runtime = nullptr;
}

// Runtimes may nest: the one current before is kept in _previous and put back by the destructor,
// so they must be destroyed in reverse order of creation. While the systems are being built,
// Current() still returns the earlier runtime.
Runtime::Runtime()
    : _scheduler(std::make_unique<Scheduler>()),
      _loading(std::make_unique<AssetLoading>()),
      _web(std::make_unique<WebClient>()),
      _analytics(std::make_unique<AnalyticsClient>()),
      _physics(std::make_unique<PhysicsWorld>()),
      _navigation(std::make_unique<Navigation>()),
      _tweener(std::make_unique<Tweener>()),
      _pointers(std::make_unique<PointerRouter>()),
      _ui(std::make_unique<UiBatcher>()),
      _world(std::make_unique<World>()),
      _stopsReachPointers(
          _world->ComponentStopped().Add(_pointers.get(), &PointerRouter::OnComponentStopped)),
      _previous(g_runtime) {
    g_runtime = this;
}

Runtime::~Runtime() {
    _world.reset();
    _ui.reset();
    _pointers.reset();
    _tweener.reset();
    _navigation.reset();
    _physics.reset();
    _analytics.reset();  // a batch in flight is let go; its events stay queued
    _web.reset();        // flows awaiting requests resume cancelled while flows still run
    _loading.reset();    // flows waiting on loads resume cancelled while flows still run
    _scheduler.reset();
    g_runtime = _previous;
}

Runtime* Runtime::Current() noexcept {
    return g_runtime;
}

void Runtime::Frame(float realDelta) {
    Clock::Advance(realDelta);
    _frameBegun.Raise();

    Begin(Phase::Input);
    if (_display) {
        _display->TakeInput(*this);
    }
    Begin(Phase::Loading);
    _loading->RunQueued();
    Begin(Phase::Web);
    _web->Poll();
    _analytics->Poll();
    Begin(Phase::Start);
    _world->StartPending();
    Begin(Phase::Physics);
    // The count is taken once for the frame; it may be zero, and then no physics hook runs.
    const int steps = Clock::TakePhysicsSteps();
    for (int i = 0; i < steps; ++i) {
        Clock::SetInPhysicsStep(true);
        _world->RunPhysicsStep();
        _physics->Step();
        Clock::SetInPhysicsStep(false);
    }
    Begin(Phase::Pointers);
    _pointers->Dispatch();
    Begin(Phase::Frame);
    _world->RunFrame();
    Begin(Phase::Navigation);
    _navigation->Step(Time::Delta());
    Begin(Phase::Waits);
    _scheduler->ResumeDue();
    Begin(Phase::Tweens);
    _tweener->Step(Time::Delta());
    Begin(Phase::LateFrame);
    _world->RunLateFrame();
    Begin(Phase::Layout);
    if (_display || _uiMeshWithoutDisplay) {
        const Camera* camera = Camera::Current();
        _ui->Build(camera ? camera->GetTransform()->Rotation() : Quaternion(1, 0, 0, 0));
    }
    Begin(Phase::Render);
    if (_display) {
        _display->Show(*this);
    }
    Begin(Phase::Destroy);
    _world->DestroyPending();

    Input::NewFrame();  // a key counts for the frame it was pressed before or in
    _frameEnded.Raise();
}

float Runtime::FrameByClock() {
    // With readings of 10.0 and then 10.5, since is 0.5 and the frame lasts 0.125. The raw reading
    // is what is stored, so the other 0.375 seconds are dropped, not owed to later frames. A clock
    // that steps back gives a frame of zero length.
    const double now = WallClock::Current().Now();
    const double since = _lastClockedAt ? now - *_lastClockedAt : 0.0;
    _lastClockedAt = now;
    const auto delta =
        static_cast<float>(std::clamp(since, 0.0, static_cast<double>(kLongestFrame)));
    Frame(delta);
    return delta;
}

int64_t Runtime::Run(const RunSettings& settings) {
    const double slot = settings.mostFramesPerSecond > 0 ? 1.0 / settings.mostFramesPerSecond : 0.0;
    double nextFrameAt = WallClock::Current().Now();
    int64_t frames = 0;
    auto quitting = [&] { return _quitRequested || (settings.quitWhen && settings.quitWhen()); };
    while (!quitting() && (settings.maxFrames < 0 || frames < settings.maxFrames)) {
        if (!settings.followClock) {
            Frame(settings.fixedFrame);
        } else {
            if (frames > 0) {
                WallClock& clock = WallClock::Current();
                // The next slot counts from the last due time, not from now, so a late wake-up
                // does not add up over many frames.
                nextFrameAt += slot;
                const double now = clock.Now();
                if (nextFrameAt > now) {
                    clock.WaitUntil(nextFrameAt);
                } else {
                    nextFrameAt = now;  // fell behind: a longer next frame, not a burst
                }
            }
            FrameByClock();
        }
        ++frames;
    }
    // Reached when maxFrames runs out too; if Quit was already called during a frame, this call
    // does nothing.
    Quit();
    return frames;
}

void Runtime::SetPaused(bool paused) {
    if (paused == _paused) {
        return;
    }
    _paused = paused;
    _world->Pause(paused);
}

void Runtime::Quit() {
    if (_quitSent) {
        return;
    }
    // Set before the hooks run, so a hook that calls Quit again returns at once.
    _quitSent = true;
    _world->Quit();
    if (_display) {
        _display->OnQuit(*this);
    }
}

}  // namespace Engine
