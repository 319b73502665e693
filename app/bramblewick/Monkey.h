#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/bramblewick/Progress.h"
#include "app/bramblewick/Sight.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace Engine {
class Runtime;
}

namespace Bramblewick::Autoplay {

// A monkey at the screen: random taps, drags and holds anywhere on it (some
// aimed at the buttons it shows), now and then several fingers at once, and
// now and then the game sent to the background and brought back. After every
// frame it checks what must always hold. The same seed plays the same game.
class Monkey {
public:
    explicit Monkey(uint64_t seed);

    // Call at the start of every frame: this frame's touches, through the
    // pointer router as a phone's fingers come, and a pause now and then.
    void Touch(Engine::Runtime& runtime);

    // Call at the end of every frame with the profile as it is then: the
    // first thing that does not hold, in words, or nothing.
    std::optional<std::string> Check(const Snapshot& now) const;

    int64_t Frame() const { return _frame; }
    // What it did so far, in a line: "1520 taps, 210 drags, ...".
    std::string Tally() const;

private:
    enum class Kind { Tap, Drag, Hold };
    struct Gesture {
        Kind kind = Kind::Tap;
        int32_t pointer = 0;
        int64_t frames = 1;  // from the press to the release
        int64_t done = 0;    // frames since the press
        Engine::Vector2 from{0.0f};
        Engine::Vector2 to{0.0f};
        Engine::Vector2 last{0.0f};
    };

    void Start(Kind kind, int32_t pointer, bool aimed);
    void Remember(const Gesture& gesture, const std::string& aimedAt);
    void Note(std::string what);  // kept among the last touches
    void Step(Gesture& gesture);
    Engine::Vector2 AnyPoint();
    // The centre of a shown button (its path in `what`), or any point.
    Engine::Vector2 Aim(std::string& what);
    float Uniform(float low, float high);
    bool Chance(double probability);
    void LiftAll();

    uint64_t _seed;
    std::mt19937_64 _random;
    // The last touches begun, for a failure's report.
    std::vector<std::string> _lately;
    Sight _sight;
    std::vector<Gesture> _gestures;
    int64_t _frame = 0;
    int64_t _taps = 0, _drags = 0, _holds = 0, _together = 0, _pauses = 0;
};

// Counts the errors written to the log (a monkey's game logs none), keeping
// the first one's text.
class ErrorTally final : public Engine::ILogSink {
public:
    void Write(const Engine::LogEntry& entry) override;
    int64_t Errors() const { return _errors; }
    const std::string& First() const { return _first; }

private:
    int64_t _errors = 0;
    std::string _first;
};

}  // namespace Bramblewick::Autoplay
