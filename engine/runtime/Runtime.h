#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Event.h"

namespace Engine {

class AnalyticsClient;
class AssetLoading;
class Navigation;
class PhysicsWorld;
class PointerRouter;
class Runtime;
class Scheduler;
class Tweener;
class UiBatcher;
class WebClient;
class World;

// What a window adds to the runtime: the input it gathers at the top of a
// frame (pointer, keys, focus, close) and the picture it draws at the end.
class Display {
public:
    virtual ~Display() = default;
    virtual void TakeInput(Runtime& runtime) = 0;
    virtual void Show(Runtime& runtime) = 0;
    // The runtime quits: a last picture, a last line of figures.
    virtual void OnQuit(Runtime& /*runtime*/) {}
};

struct RunSettings {
    // True: each frame lasts as long as the wall clock moved since the one
    // before (at most Runtime::kLongestFrame), and frames come at most
    // `mostFramesPerSecond` a second. False: frames back to back, each
    // `fixedFrame` long whatever the clock says, so a run is the same every time.
    bool followClock = false;
    float fixedFrame = 1.0f / 60.0f;
    int mostFramesPerSecond = 60;
    int64_t maxFrames = -1;  // quit after this many frames; -1 runs until quit
    // Asked before every frame; true ends the run (a signal from the system).
    std::function<bool()> quitWhen;
};

// The engine at run time: the world and its lifecycle, flows, asset loading,
// physics, navigation, tweens, pointer routing and the interface's layout,
// turned one frame at a time in one fixed order. The game, the tests, the
// benchmarks and the bot all run it; a window only adds its display.
class Runtime {
public:
    // The parts of a frame, in the order they run.
    enum class Phase : uint8_t {
        Input,       // the display's events; queued pointer events and keys
        Loading,     // asset operations queued before this frame complete
        Web,         // web transfers move on; those that finished complete; analytics batches go
        Start,       // components due to start get OnStart
        Physics,     // each physics step owed: OnPhysicsStep, then trigger events
        Pointers,    // press, drag, release and tap to their targets
        Frame,       // OnFrame
        Navigation,  // agents move after the frame hooks that steer them
        Waits,       // flows whose delay or frame wait is due resume
        Tweens,      // tweens advance
        LateFrame,   // OnLateFrame
        Layout,      // the interface is gathered for drawing (for a display only)
        Render,      // the display draws
        Destroy,     // what was destroyed this frame goes
    };

    Runtime();
    // Every scene goes first, with its destroy hooks, while every system
    // they may call still stands.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime that is running now, or null.
    static Runtime* Current() noexcept;

    World& GetWorld() { return *_world; }
    Scheduler& GetScheduler() { return *_scheduler; }
    AssetLoading& GetLoading() { return *_loading; }
    WebClient& GetWeb() { return *_web; }
    AnalyticsClient& GetAnalytics() { return *_analytics; }
    PhysicsWorld& GetPhysics() { return *_physics; }
    Navigation& GetNavigation() { return *_navigation; }
    Tweener& GetTweener() { return *_tweener; }
    PointerRouter& GetPointers() { return *_pointers; }
    // The interface's mesh as the last frame built it. Only a display draws
    // it, so without one no frame builds it (layout and hit tests need no
    // mesh), unless asked to: a test that looks at what would be drawn.
    const UiBatcher& GetUi() const { return *_ui; }
    void SetUiMeshWithoutDisplay(bool build) { _uiMeshWithoutDisplay = build; }

    // The window, or null headless; it must outlive its place here.
    void SetDisplay(Display* display) { _display = display; }
    Display* GetDisplay() const { return _display; }

    // A frame that follows the wall clock lasts at most this long in game
    // time. A software renderer's eight to ten frames a second still play in
    // real time; a longer one (a debugger's stop, a phone waking) counts as
    // this long, so the game goes on from where it was instead of leaping.
    // At the fastest walk it is well under a metre, less than the hoover's
    // reach or any building's trigger volume.
    static constexpr float kLongestFrame = 0.125f;

    // One whole frame lasting `realDelta` seconds.
    void Frame(float realDelta);
    // One whole frame lasting as long as the wall clock moved since the last
    // frame measured so (the first one lasts no time), at most kLongestFrame.
    // Returns its length.
    float FrameByClock();

    // Runs frames until a quit is asked for (or maxFrames run out), then
    // sends the quit notification. Returns the number of frames run.
    int64_t Run(const RunSettings& settings);

    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // Sends OnPause to every live component when the state changes.
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }

    // Sends OnQuit to every live component, once.
    void Quit();

    // Raised first in every frame, before the display's input (scripted
    // input goes in here).
    EventView<> FrameBegun() { return _frameBegun; }
    // Raised as each phase begins: tests and profilers watch the order.
    EventView<Phase> PhaseBegun() { return _phaseBegun; }
    EventView<> FrameEnded() { return _frameEnded; }

private:
    void Begin(Phase phase) { _phaseBegun.Raise(phase); }

    // Declared in the order they are made; they go in reverse, the world first.
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<AssetLoading> _loading;
    std::unique_ptr<WebClient> _web;
    std::unique_ptr<AnalyticsClient> _analytics;
    std::unique_ptr<PhysicsWorld> _physics;
    std::unique_ptr<Navigation> _navigation;
    std::unique_ptr<Tweener> _tweener;
    std::unique_ptr<PointerRouter> _pointers;
    std::unique_ptr<UiBatcher> _ui;
    std::unique_ptr<World> _world;
    Connection _stopsReachPointers;  // a stopped target lets go of its press
    Display* _display = nullptr;
    bool _uiMeshWithoutDisplay = false;
    bool _quitRequested = false;
    bool _quitSent = false;
    bool _paused = false;
    std::optional<double> _lastClockedAt;  // the wall clock at the last FrameByClock
    Runtime* _previous = nullptr;
    Event<> _frameBegun;
    Event<Phase> _phaseBegun;
    Event<> _frameEnded;
};

}  // namespace Engine
