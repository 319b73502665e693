#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include <fmt/core.h>

#include "app/bramblewick/Bot.h"
#include "app/bramblewick/CommandLine.h"
#include "app/bramblewick/Monkey.h"
#include "app/bramblewick/Progress.h"
#include "app/bramblewick/SeedSummary.h"
#include "app/bramblewick/SoftLockWatch.h"
#include "app/bramblewick/TutorialTrace.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Signals.h"
#include "engine/platform/sdl/SdlDisplay.h"
#include "engine/platform/sdl/SdlHaptics.h"
#include "engine/platform/sdl/SdlMixerAudio.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "engine/ui/PointerRouter.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/RegisterGameTypes.h"
#include "game/startup/FailureScreen.h"
#include "game/startup/LiveTuning.h"
#include "game/startup/StartupControllers.h"

namespace {

// The exit status of a bot's game that a player would have been stuck in.
constexpr int kStuck = 3;
// The exit status of a monkey's game in which a check failed.
constexpr int kMonkeyFailed = 4;
// The exit status of a game whose progress is not on disk as it quits.
constexpr int kUnsavedExit = 5;
// The game minutes the bot plays on from a monkey's save.
constexpr double kPlayOnMinutes = 2.5;

using Bramblewick::Autoplay::Progress;
using Bramblewick::Autoplay::Snapshot;

// What one run of the island leaves behind, for the monkey's last checks.
struct Outcome {
    std::optional<Snapshot> first;  // the profile at the island's first frame
    Snapshot last;                  // and after the quit
    bool loadedWhole = true;        // the save applied with nothing lost
    bool played = false;            // the backpack moved, or a purchase or a tutorial step
    int64_t errors = 0;             // errors logged, the first of them
    std::string firstError;
};

// --drag: a finger that goes down at frame 100 and slides over ten frames,
// through the window's own mouse handling when there is a window; with
// --lift it comes up again that many frames after the press.
class ScriptedDrag {
public:
    // `points` holds start x, start y, end x, end y as fractions of the screen, with y growing
    // downwards. A negative `liftAfter` leaves the finger down. `display` may be null and is not
    // owned, so it must outlive this object.
    ScriptedDrag(std::array<float, 4> points, int64_t liftAfter, Engine::SdlDisplay* display)
        : _points(points), _liftAfter(liftAfter), _display(display) {}

    // Runs once per frame and counts its own calls from 0. With `liftAfter` 5 it presses at 100,
    // moves at 101 to 104 and lifts at 105; after that each call returns without sending anything.
    void Step() {
        constexpr int64_t kPress = 100, kSlide = 10;
        const int64_t frame = _frame++;
        // The lift comes at least one frame after the press, so that a `liftAfter` of 0 presses at
        // 100 and releases at 101 instead of doing both in one frame.
        if (_liftAfter >= 0 && frame == kPress + std::max<int64_t>(_liftAfter, 1)) {
            Lift();
            return;
        }
        if (frame < kPress || frame > kPress + kSlide ||
            (_liftAfter >= 0 && frame > kPress + _liftAfter)) {
            return;
        }
        // The share of the slide done, from 0 at the press to 1 ten frames later. At frame 105 it
        // is 0.5, so a drag from x 0.2 to x 0.8 stands at 0.5. The cast keeps the division from
        // being an integer one.
        const float t = static_cast<float>(frame - kPress) / kSlide;
        const float x = _points[0] + (_points[2] - _points[0]) * t;
        const float y = _points[1] + (_points[3] - _points[1]) * t;
        if (_display) {
            using Action = Engine::SdlDisplay::MouseAction;
            _display->SimulateMouse(frame == kPress ? Action::Press : Action::Move, x, y);
            return;
        }
        const Engine::Vector2 size = Engine::Screen::Size();
        // The router takes pixels with y growing upwards, hence the flip: on a screen 2000 high, a
        // y of 0.25 becomes 1500.
        const Engine::Vector2 point(x * size.x, (1.0f - y) * size.y);
        if (frame == kPress) {
            Engine::PointerRouter::Press(point);
        } else {
            Engine::PointerRouter::Move(point);
        }
    }

private:
    // Releases at the end point of the drag, also when the lift comes before the slide has got
    // there.
    void Lift() {
        if (_display) {
            _display->SimulateMouse(Engine::SdlDisplay::MouseAction::Release, _points[2],
                                    _points[3]);
            return;
        }
        const Engine::Vector2 size = Engine::Screen::Size();
        Engine::PointerRouter::Release(
            Engine::Vector2(_points[2] * size.x, (1.0f - _points[3]) * size.y));
    }

    std::array<float, 4> _points;
    int64_t _liftAfter;
    Engine::SdlDisplay* _display;
    int64_t _frame = 0;
};

// --tap: a finger down at its frame and up at the next, through the window's
// own mouse handling when there is a window.
class ScriptedTaps {
public:
    ScriptedTaps(std::vector<Bramblewick::CommandLine::Tap> taps, Engine::SdlDisplay* display)
        : _taps(std::move(taps)), _display(display) {}

    // A tap for frame 10 presses in the call that counts 10 and releases in the next one. Taps go
    // out in list order, so when one ends on the frame where another begins, the one listed first
    // is sent first.
    void Step() {
        const int64_t frame = _frame++;
        for (const auto& tap : _taps) {
            if (frame == tap.frame) {
                Send(true, tap.x, tap.y);
            } else if (frame == tap.frame + 1) {
                Send(false, tap.x, tap.y);
            }
        }
    }

private:
    // Takes fractions of the screen with y downwards, as `ScriptedDrag` does, and turns them into
    // upward pixels only for the router.
    void Send(bool press, float x, float y) {
        if (_display) {
            using Action = Engine::SdlDisplay::MouseAction;
            _display->SimulateMouse(press ? Action::Press : Action::Release, x, y);
            return;
        }
        const Engine::Vector2 size = Engine::Screen::Size();
        const Engine::Vector2 point(x * size.x, (1.0f - y) * size.y);
        press ? Engine::PointerRouter::Press(point) : Engine::PointerRouter::Release(point);
    }

    std::vector<Bramblewick::CommandLine::Tap> _taps;
    Engine::SdlDisplay* _display;
    int64_t _frame = 0;
};

// The bot's finger: through the window's own mouse handling when there is
// a window, as --drag and --tap go.
class DisplayFinger final : public Bramblewick::Autoplay::Finger {
public:
    explicit DisplayFinger(Engine::SdlDisplay* display) : _display(display) {}
    void Press(Engine::Vector2 at) override { Send(Action::Press, at); }
    void Move(Engine::Vector2 at) override { Send(Action::Move, at); }
    void Release(Engine::Vector2 at) override { Send(Action::Release, at); }

private:
    using Action = Engine::SdlDisplay::MouseAction;
    // The bot gives pixels with y upwards, which suit the router as they are. The display wants
    // the reverse of the scripted conversion: on a screen 2000 high, a y of 1500 becomes 1 - 0.75
    // = 0.25.
    void Send(Action action, Engine::Vector2 at) {
        if (!_display) {
            action == Action::Press  ? Engine::PointerRouter::Press(at)
            : action == Action::Move ? Engine::PointerRouter::Move(at)
                                     : Engine::PointerRouter::Release(at);
            return;
        }
        const Engine::Vector2 size = Engine::Screen::Size();
        _display->SimulateMouse(action, at.x / size.x, 1.0f - at.y / size.y);
    }
    Engine::SdlDisplay* _display;
};

// Warnings and worse only: a simulation's console shows its progress lines.
class QuietLogSink final : public Engine::ILogSink {
public:
    void Write(const Engine::LogEntry& entry) override {
        // Drops plain messages alone; entries of every other level go on to the console.
        if (entry.level != Engine::LogLevel::Message) {
            _console.Write(entry);
        }
    }

private:
    Engine::ConsoleLogSink _console;
};
// Whoever runs the game may point its analytics elsewhere: the command line
// first, then the environment, above the scene's settings. The key comes only
// from the environment, so that it shows in no list of processes.
Engine::AnalyticsOverrides AnalyticsOverridesFor(const Bramblewick::CommandLine& commandLine) {
    // A field left unset here leaves that setting without an override. An environment variable
    // that is set but empty counts as absent, whereas a URL given on the command line is taken as
    // it stands.
    Engine::AnalyticsOverrides overrides;
    const char* url = std::getenv("BRAMBLEWICK_ANALYTICS_URL");
    if (commandLine.analyticsUrl) {
        overrides.endpoint = *commandLine.analyticsUrl;
    } else if (url && *url) {
        overrides.endpoint = url;
    }
    if (const char* key = std::getenv("BRAMBLEWICK_ANALYTICS_KEY"); key && *key) {
        overrides.apiKey = key;
    }
    return overrides;
}

int Run(const Bramblewick::CommandLine& commandLine, Outcome* outcome = nullptr) {
    // A simulation starts from a fresh install unless told where the data is.
    std::string simulationFolder;
    if (commandLine.simulate && commandLine.dataDir.empty()) {
        simulationFolder = (std::filesystem::temp_directory_path() /
                            ("bramblewick-simulation-" + std::to_string(::getpid())))
                               .string();
        std::filesystem::remove_all(simulationFolder);
    }
    Engine::Application::SetDataFolder(!simulationFolder.empty() ? simulationFolder
                                       : commandLine.dataDir.empty()
                                           ? Engine::Application::DataFolder()
                                           : commandLine.dataDir);
    Zembrin::Bramblewick::RegisterGameTypes();
    if (commandLine.simulate) {
        Engine::Log::SetSinks({std::make_shared<QuietLogSink>()});
        // Each run of a simulation from the same start as a run of its own.
        Engine::Random::Seed(Engine::Random::kStartSeed);
    }
    Engine::AnalyticsClient::SetOverrides(AnalyticsOverridesFor(commandLine));

    auto errors = std::make_shared<Bramblewick::Autoplay::ErrorTally>();
    Engine::Log::AddSink(errors);
    Engine::AssetDatabase assets(commandLine.assetsDir);
    // What-if: the simulation plays with these values in place of the
    // files'. Each file is read now, so that a wrong field or value stops
    // the run before it starts, naming what it was.
    for (const auto& setting : commandLine.settings) {
        assets.SetOverride(setting.asset, setting.field, setting.value);
    }
    for (const auto& setting : commandLine.settings) {
        try {
            assets.Load(setting.asset);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bramblewick: --set %s.%s=%s does not load: %s\n",
                         setting.asset.c_str(), setting.field.c_str(), setting.value.c_str(),
                         e.what());
            return 2;
        }
    }

    std::unique_ptr<Engine::SdlDisplay> display;
    if (!commandLine.headless) {
        Engine::DisplaySettings settings;
        settings.width = commandLine.windowWidth;
        settings.height = commandLine.windowHeight;
        settings.stats = commandLine.stats;
        settings.instancing = commandLine.instancing;
        settings.screenshotPath = commandLine.screenshotPath;
        settings.screenshotFolder = Engine::Application::DataFolder() + "/screenshots";
        std::string whyNot;
        // The display's and the sound's threads leave the signals to this one.
        const Engine::SignalsHeldForNewThreads held;
        display = Engine::SdlDisplay::Open(settings, whyNot);
        if (!display) {
            Engine::Log::Message("No display (" + whyNot + "): running headless");
        }
    }
    Engine::Application::SetHeadless(display == nullptr);
    if (const auto screen = commandLine.HeadlessScreen(); screen && !display) {
        Engine::Screen::SetSize(Engine::Vector2((*screen)[0], (*screen)[1]));
    }
    Engine::Audio::SetClipRoot(commandLine.assetsDir);
    if (display) {
        const Engine::SignalsHeldForNewThreads held;
        Engine::Haptics::SetBackend(Engine::SdlRumbleHaptics::Open());
        Engine::Audio::SetBackend(Engine::SdlMixerAudio::Open());  // silent when it cannot
    }

    int64_t frames = 0;
    bool stuck = false;
    std::string failure;  // the monkey's
    {
        Engine::Runtime runtime;
        runtime.SetDisplay(display.get());
        std::unique_ptr<ScriptedDrag> drag;
        Engine::Connection dragging;
        if (commandLine.drag) {
            drag = std::make_unique<ScriptedDrag>(*commandLine.drag, commandLine.liftAfter,
                                                  display.get());
            dragging = runtime.FrameBegun().Add(drag.get(), &ScriptedDrag::Step);
        }
        std::unique_ptr<ScriptedTaps> taps;
        Engine::Connection tapping;
        if (!commandLine.taps.empty()) {
            taps = std::make_unique<ScriptedTaps>(commandLine.taps, display.get());
            tapping = runtime.FrameBegun().Add(taps.get(), &ScriptedTaps::Step);
        }

        // The bot and its report: it plays at the start of a frame, the report
        // reads the profile at its end.
        std::unique_ptr<DisplayFinger> finger;
        std::unique_ptr<Bramblewick::Autoplay::Bot> bot;
        std::unique_ptr<Bramblewick::Autoplay::Progress> progress;
        std::unique_ptr<Bramblewick::Autoplay::TutorialTrace> trace;
        std::unique_ptr<Bramblewick::Autoplay::SoftLockWatch> softLocks;
        Engine::Connection playing, reporting, tracing, watchingSoftLocks;
        if (commandLine.autoplay) {
            finger = std::make_unique<DisplayFinger>(display.get());
            bot = std::make_unique<Bramblewick::Autoplay::Bot>(*finger, commandLine.botSeed);
            progress = std::make_unique<Bramblewick::Autoplay::Progress>(assets);
            softLocks = std::make_unique<Bramblewick::Autoplay::SoftLockWatch>();
            if (!commandLine.csvPath.empty()) {
                progress->WriteSeriesTo(commandLine.csvPath);
            }
            playing = runtime.FrameBegun().Add(bot.get(), &Bramblewick::Autoplay::Bot::Step);
            reporting =
                runtime.FrameEnded().Add(progress.get(), &Bramblewick::Autoplay::Progress::Step);
            trace = std::make_unique<Bramblewick::Autoplay::TutorialTrace>(assets);
            tracing =
                runtime.FrameEnded().Add(trace.get(), &Bramblewick::Autoplay::TutorialTrace::Step);
            // A game a player would be stuck in ends the run with what the bot saw.
            watchingSoftLocks = runtime.FrameEnded().Add(Engine::Delegate<>::Kept([&] {
                if (softLocks->Tripped() || !progress->Started()) {
                    return;
                }
                if (softLocks->Step(progress->Last(), bot->MeansToHarvest())) {
                    std::printf("autoplay stuck: %s\n  it saw: %s\n", softLocks->Why().c_str(),
                                bot->Describe().c_str());
                    runtime.RequestQuit();
                }
            }));
        }
        // The monkey: its touches at the start of a frame, its checks at the end.
        std::unique_ptr<Bramblewick::Autoplay::Monkey> monkey;
        Engine::Connection monkeying, checking;
        if (commandLine.monkey) {
            monkey = std::make_unique<Bramblewick::Autoplay::Monkey>(commandLine.seed);
            progress = std::make_unique<Progress>(assets, "monkey");
            monkeying =
                runtime.FrameBegun().Add(Engine::Delegate<>::Kept([&] { monkey->Touch(runtime); }));
            reporting = runtime.FrameEnded().Add(progress.get(), &Progress::Step);
            checking = runtime.FrameEnded().Add(Engine::Delegate<>::Kept([&] {
                if (!failure.empty() || !progress->Started()) {
                    return;
                }
                auto failed = monkey->Check(progress->Last());
                if (!failed && errors->Errors() > 0) {
                    failed = fmt::format("frame {}: an error was logged: {}", monkey->Frame(),
                                         errors->First());
                }
                if (failed) {
                    failure = *failed;
                    std::printf("monkey failed at %s\n", failure.c_str());
                    runtime.RequestQuit();
                }
            }));
        }
        Engine::Connection following;
        if (outcome && progress) {
            following = runtime.FrameEnded().Add(Engine::Delegate<>::Kept([&] {
                if (!progress->Started()) {
                    return;
                }
                if (!outcome->first) {
                    outcome->first = progress->First();
                    outcome->loadedWhole = progress->LoadedWhole();
                }
                outcome->played =
                    outcome->played || Progress::Played(*outcome->first, progress->Last());
            }));
        }
        // --hold-at: the game stops still between two frames, saving nothing,
        // until it is sent to the background (which pauses and saves at the
        // next frame's start) or killed.
        auto hold = Engine::Delegate<>::Kept([&] {
            if (Engine::Time::Frame() != commandLine.holdAt) {
                return;
            }
            std::printf("Bramblewick held after %lld frames\n",
                        static_cast<long long>(commandLine.holdAt));
            std::fflush(stdout);
            Engine::WaitForBackground();
        });
        Engine::Connection holding;
        if (commandLine.holdAt >= 0) {
            holding = runtime.FrameEnded().Add(hold);
        }
        // Sent to the background, the game pauses (and saves) and runs no
        // frame until it is brought back.
        auto background = Engine::Delegate<>::Kept([&] {
            if (!Engine::BackgroundSignalReceived()) {
                return;
            }
            runtime.SetPaused(true);
            if (progress) {
                progress->Flush("paused");
            } else {
                Engine::Log::Message("Bramblewick paused in the background");
            }
            if (Engine::WaitForForeground()) {
                runtime.SetPaused(false);
            }
        });
        Engine::Connection backgrounding = runtime.FrameBegun().Add(background);

        // Live tuning: on in a window on the source tree's own assets, where
        // a designer edits them; elsewhere when asked.
        std::unique_ptr<Zembrin::Bramblewick::Scenes::LiveTuning> tuning;
        Engine::Connection tuningStep;
        if (commandLine.watchAssets.value_or(display != nullptr &&
                                             commandLine.assetsDir == BRAMBLEWICK_ASSETS_DIR)) {
            tuning = std::make_unique<Zembrin::Bramblewick::Scenes::LiveTuning>(assets);
            tuningStep = runtime.FrameBegun().Add(
                Engine::Delegate<>::Kept([&] { tuning->Step(Engine::Time::RealDelta()); }));
            Engine::Log::Message("Live tuning: the game takes the edits of " +
                                 commandLine.assetsDir);
        }

        Engine::Log::Message(fmt::format("Bramblewick starting {}, data in {}",
                                         display ? "in a window" : "headless",
                                         Engine::Application::DataFolder()));
        Zembrin::Bramblewick::Scenes::OpenFirstScene();
        // A start that stops ends a headless run; a window shows why until
        // the player closes it.
        bool failureShown = false;
        auto watch = Engine::Delegate<>::Kept([&] {
            if (!Engine::Application::Failure() || failureShown) {
                return;
            }
            failureShown = true;
            if (display) {
                Zembrin::Bramblewick::Scenes::ShowStartupFailure(*Engine::Application::Failure());
            } else {
                runtime.RequestQuit();
            }
        });
        Engine::Connection watching = runtime.FrameBegun().Add(watch);
        Engine::RunSettings settings;
        // Game time follows the real clock; --fast runs fixed frames back to
        // back, the same game every time.
        settings.followClock = !commandLine.fast;
        settings.maxFrames = commandLine.frames;
        const double quitAt = commandLine.minutes * 60.0;
        settings.quitWhen = [quitAt] {
            return Engine::QuitSignalReceived() ||
                   (quitAt > 0.0 && Engine::Time::SinceStartPrecise() + 1e-9 >= quitAt);
        };
        frames = runtime.Run(settings);  // ends with the quit notification
        stuck = softLocks && softLocks->Tripped();
        if (progress) {
            progress->Flush(stuck ? "stuck" : !failure.empty() ? "failed" : "quit");
            if (outcome) {
                outcome->last = progress->Last();
            }
        }
        if (monkey) {
            std::printf("monkey %s\n", monkey->Tally().c_str());
        }
        // The runtime goes here: every scene, with its destroy hooks.
    }
    Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager::Reset();
    Engine::Log::RemoveSink(errors);
    if (outcome) {
        outcome->errors = errors->Errors();
        outcome->firstError = errors->First();
    }
    Engine::Haptics::SetBackend(nullptr);
    Engine::Audio::SetBackend(nullptr);
    if (!simulationFolder.empty()) {
        std::filesystem::remove_all(simulationFolder);
    }
    if (const auto& failure = Engine::Application::Failure()) {
        Engine::Log::Error(*failure);  // the last line, for whoever ran the game
        return 1;
    }
    if (const auto& failure = Engine::Application::SaveFailure()) {
        Engine::Log::Error(fmt::format(
            "Bramblewick quit after {} frames, and its last save failed: {}", frames, *failure));
        return kUnsavedExit;
    }
    Engine::Log::Message(fmt::format("Bramblewick quit after {} frames", frames));
    return stuck ? kStuck : !failure.empty() ? kMonkeyFailed : 0;
}

// The progress the monkey left, as the game coming back may show it: a
// tutorial step whose goal the monkey reached (an upgrade bought with the
// step's popup still open) ends at once as the game comes back. Whether a
// step resumes at or after the one saved, the tutorial's own scenario checks.
Snapshot MayEndAtOnce(Snapshot left, const Snapshot& resumed) {
    if (!left.tutorialDone) {
        left.tutorialStep = resumed.tutorialStep;
        left.tutorialDone = resumed.tutorialDone;
    }
    return left;
}

// The monkey plays, then the game comes back from its save as a player
// would see it: the save must load whole, and the bot must play on from it.
int RunMonkey(const Bramblewick::CommandLine& commandLine) {
    Outcome monkeyed;
    if (const int status = Run(commandLine, &monkeyed); status != 0) {
        return status;
    }
    if (monkeyed.errors > 0) {  // as the game closed, after the last frame's check
        std::printf("monkey failed as the game closed: %s\n", monkeyed.firstError.c_str());
        return kMonkeyFailed;
    }
    Bramblewick::CommandLine next = commandLine;
    next.monkey = false;
    next.taps.clear();
    next.drag.reset();
    next.autoplay = next.headless = next.fast = true;
    next.minutes = kPlayOnMinutes;
    next.frames = -1;
    next.screenshotPath.clear();
    Engine::Clock::Reset();  // a new launch
    Outcome resumed;
    const int status = Run(next, &resumed);
    std::string failure;
    if (!resumed.first) {
        failure = "the game did not come back up from the monkey's save";
    } else if (!resumed.loadedWhole || resumed.errors > 0) {
        failure = "the monkey's save did not load whole" +
                  (resumed.firstError.empty() ? "" : ": " + resumed.firstError);
    } else if (!resumed.first->SameProgress(MayEndAtOnce(monkeyed.last, *resumed.first))) {
        failure = "the game came back with \"" + Progress::Line(*resumed.first) +
                  "\" (last tutorial step " + resumed.first->tutorialStep +
                  "), the monkey left \"" + Progress::Line(monkeyed.last) +
                  "\" (last tutorial step " + monkeyed.last.tutorialStep + ")";
    } else if (status != 0) {
        failure =
            fmt::format("the bot playing on from the monkey's save ended with status {}", status);
    } else if (!resumed.played) {
        failure = fmt::format(
            "in {} game minutes from the monkey's save the bot harvested, bought and learnt "
            "nothing",
            kPlayOnMinutes);
    }
    if (!failure.empty()) {
        std::printf("monkey failed after its game: %s\n", failure.c_str());
        return kMonkeyFailed;
    }
    std::printf("monkey passed: the save loaded whole and the bot played on from it\n");
    return 0;
}

}  // namespace

// --simulate N --seeds K: K runs with the bot's choices seeded 1 to K, each
// run's series in its own file, and the figures of all of them summed up.
int RunSeeds(const Bramblewick::CommandLine& commandLine) {
    std::vector<Bramblewick::Autoplay::RunFigures> runs;
    int worst = 0;
    for (int seed = 1; seed <= commandLine.seeds; ++seed) {
        Bramblewick::CommandLine run = commandLine;
        run.botSeed = static_cast<uint64_t>(seed);
        run.csvPath = Bramblewick::Autoplay::SeedFile(commandLine.csvPath, seed);
        Engine::Clock::Reset();  // a new launch
        std::printf("simulate: seed %d of %d, series in %s\n", seed, commandLine.seeds,
                    run.csvPath.c_str());
        std::fflush(stdout);
        const int status = Run(run);
        if (status != 0 && status != kStuck) {
            return status;
        }
        worst = std::max(worst, status);
        std::string error;
        auto figures = Bramblewick::Autoplay::ReadRunFigures(run.csvPath, error);
        if (!figures) {
            std::fprintf(stderr, "bramblewick: %s\n", error.c_str());
            return 1;
        }
        runs.push_back(std::move(*figures));
    }
    std::printf("simulate: %d runs of %g game minutes, the median and the range of:\n%s",
                commandLine.seeds, commandLine.minutes,
                Bramblewick::Autoplay::Summarise(runs).c_str());
    return worst;
}

int main(int argc, char** argv) {
    // First of all: a signal sent as the game starts (to the background, or
    // told to quit) would otherwise end it at once.
    Engine::InstallQuitSignalHandlers();
    Engine::InstallBackgroundSignalHandlers();
    Engine::Application::MillisecondsSinceStart();  // the clock of start-up begins here
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto commandLine = Bramblewick::ParseCommandLine(args, error);
    if (!commandLine) {
        std::fprintf(stderr, "bramblewick: %s\n", error.c_str());
        return 2;
    }
    if (commandLine->help) {
        std::fputs(Bramblewick::UsageText(), stdout);
        return 0;
    }
    try {
        return commandLine->monkey      ? RunMonkey(*commandLine)
               : commandLine->seeds > 1 ? RunSeeds(*commandLine)
                                        : Run(*commandLine);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bramblewick: %s\n", e.what());
        return 1;
    }
}
