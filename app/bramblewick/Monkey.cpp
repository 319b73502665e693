/*
 * Plays random fingers against the game, then checks that the profile, the HUD and the popups
 * still agree with the rules. Touch begins new gestures and moves those under way on by one frame
 * through the pointer router; a gesture stays in _gestures from its press until its release is
 * sent, and a finger has at most one there. Check only reads, so calling it does not change the
 * run. Random choices come from one seeded engine, so adding, dropping or reordering a draw
 * changes what follows for the same seed. ErrorTally works apart from this and counts logged
 * errors.
 */
#include "app/bramblewick/Monkey.h"

#include <algorithm>
#include <limits>

#include <fmt/core.h>
#include <glm/geometric.hpp>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/PointerRouter.h"
#include "framework/snippets/Popups.h"

namespace Bramblewick::Autoplay {

using Engine::Vector2;

namespace {

constexpr int32_t kFingers = 3;

}  // namespace

// The seed is kept beside the engine it starts because Check prints it, so that a failed run can
// be started again.
Monkey::Monkey(uint64_t seed) : _seed(seed), _random(seed) {}

// The distribution is made anew for each call, so no random state lives outside _random.
float Monkey::Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(_random);
}

bool Monkey::Chance(double probability) {
    return std::bernoulli_distribution(probability)(_random);
}

// A braced list is evaluated left to right, so x takes the first draw and y the second. As plain
// function arguments their order would be open.
Vector2 Monkey::AnyPoint() {
    const Vector2 size = Engine::Screen::Size();
    return {Uniform(0.0f, size.x), Uniform(0.0f, size.y)};
}

// With no button to aim at, `what` stays as it was; Remember takes an empty text to mean the point
// was not aimed.
Vector2 Monkey::Aim(std::string& what) {
    const auto buttons = _sight.Buttons(true);
    if (buttons.empty()) {
        return AnyPoint();
    }
    // Both bounds are inclusive, hence the minus one. On an empty list it would wrap to the
    // largest size_t, so that case has to return first.
    const auto pick = std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(_random);
    what = buttons[pick].path;
    return buttons[pick].rect.Center();
}

void Monkey::Start(Kind kind, int32_t pointer, bool aimed) {
    Gesture gesture;
    gesture.kind = kind;
    gesture.pointer = pointer;
    std::string aimedAt;
    gesture.from = aimed ? Aim(aimedAt) : AnyPoint();
    switch (kind) {
        case Kind::Tap:
            gesture.frames = std::uniform_int_distribution<int64_t>(1, 6)(_random);
            // With both ends equal, Step finds no distance to cover and sends just the press and
            // the release.
            gesture.to = gesture.from;
            ++_taps;
            break;
        case Kind::Drag:
            gesture.frames = std::uniform_int_distribution<int64_t>(5, 60)(_random);
            gesture.to = AnyPoint();
            ++_drags;
            break;
        case Kind::Hold: {
            // A push from where it went down, held: the stick walks on.
            gesture.frames = std::uniform_int_distribution<int64_t>(30, 600)(_random);
            const float angle = Uniform(0.0f, 6.2831853f);
            // Up to 15% of the screen's height in any direction: at most 150 on a screen 1000
            // high.
            const float reach = Uniform(0.0f, 0.15f) * Engine::Screen::Size().y;
            gesture.to = gesture.from + reach * Vector2(std::cos(angle), std::sin(angle));
            ++_holds;
            break;
        }
    }
    // Counted before the new gesture joins the list, so it does not count itself. Three fingers
    // starting together on an idle screen add two.
    if (!_gestures.empty()) {
        ++_together;
    }
    Remember(gesture, aimedAt);
    _gestures.push_back(gesture);
}

void Monkey::Remember(const Gesture& gesture, const std::string& aimedAt) {
    // Indexed by Kind's value, so the order must follow the enum's.
    static constexpr const char* kNames[] = {"tap", "drag", "hold"};
    Note(fmt::format("finger {} {} for {} frames at ({:.0f}, {:.0f}){}{}", gesture.pointer,
                     kNames[static_cast<int>(gesture.kind)], gesture.frames, gesture.from.x,
                     gesture.from.y, aimedAt.empty() ? "" : " on ", aimedAt));
}

void Monkey::Note(std::string what) {
    constexpr size_t kKept = 6;
    // The oldest note makes room, so a report lists at most the last six.
    if (_lately.size() == kKept) {
        _lately.erase(_lately.begin());
    }
    _lately.push_back(fmt::format("frame {}: {}", _frame, what));
}

// Sends what one frame of a gesture needs. With `frames` at 3, the press goes out at `done` 0,
// moves may follow at 1 and 2, and the release comes at 3; `done` then stands at 4, which tells
// Touch to drop the gesture.
void Monkey::Step(Gesture& gesture) {
    if (gesture.done == 0) {
        Engine::PointerRouter::Press(gesture.from, gesture.pointer);
        gesture.last = gesture.from;
    } else {
        // A hold reaches its push in a few frames and stays there.
        const int64_t moving = gesture.kind == Kind::Hold ? 8 : gesture.frames;
        // The share of the way covered: a drag of 20 frames is at 0.25 when `done` is 5, while a
        // hold is at 0.5 after 4 frames and stays at 1 from the 8th.
        const float t = std::min(1.0f, static_cast<float>(gesture.done) / moving);
        const Vector2 at = gesture.from + (gesture.to - gesture.from) * t;
        if (gesture.done >= gesture.frames) {
            Engine::PointerRouter::Release(at, gesture.pointer);
        } else if (glm::length(at - gesture.last) > 0.5f) {
            Engine::PointerRouter::Move(at, gesture.pointer);
            // Updated only when a move is sent, so small steps add up: at 0.2 a frame, the third
            // one passes the 0.5 threshold.
            gesture.last = at;
        }
    }
    ++gesture.done;
}

void Monkey::LiftAll() {
    for (const auto& gesture : _gestures) {
        // A gesture that has not been stepped has sent no press, so there is nothing to release.
        if (gesture.done > 0) {
            Engine::PointerRouter::Release(gesture.last, gesture.pointer);
        }
    }
    _gestures.clear();
}

void Monkey::Touch(Engine::Runtime& runtime) {
    ++_frame;
    // Frames spent loading are counted but draw no random numbers, so the choices begin with the
    // island however long loading took.
    if (!_sight.Island()) {
        return;  // still loading: nothing to touch yet
    }
    // Sent to the background and brought back, as a phone does: its fingers
    // are lifted, the game pauses (and saves) and resumes.
    if (Chance(1.0 / 1800.0)) {
        LiftAll();
        runtime.SetPaused(true);
        runtime.SetPaused(false);
        ++_pauses;
        Note("paused and resumed");
        return;
    }
    auto busy = [this](int32_t pointer) {
        // A finger with a gesture in the list must not start a second one, or its presses and
        // releases would mix.
        return std::any_of(_gestures.begin(), _gestures.end(),
                           [pointer](const Gesture& g) { return g.pointer == pointer; });
    };
    if (Chance(1.0 / 400.0)) {
        // Every free finger taps a button in the same frame.
        for (int32_t pointer = 0; pointer < kFingers; ++pointer) {
            if (!busy(pointer)) {
                Start(Kind::Tap, pointer, true);
            }
        }
    }
    for (int32_t pointer = 0; pointer < kFingers; ++pointer) {
        // A busy finger is passed over before any draw. A free first finger starts about once in
        // 20 frames, the others about once in 200.
        if (busy(pointer) || !Chance(pointer == 0 ? 0.05 : 0.005)) {
            continue;
        }
        // Half the gestures are taps, a quarter drags and a quarter holds: 0.6 gives a drag, 0.8 a
        // hold.
        const double kind = Uniform(0.0f, 1.0f);
        if (kind < 0.5) {
            Start(Kind::Tap, pointer, Chance(0.5));
        } else {
            Start(kind < 0.75 ? Kind::Drag : Kind::Hold, pointer, false);
        }
    }
    // Gestures begun above are stepped here too, so their press goes out in the same frame.
    for (auto& gesture : _gestures) {
        Step(gesture);
    }
    std::erase_if(_gestures, [](const Gesture& g) { return g.done > g.frames; });
}

std::optional<std::string> Monkey::Check(const Snapshot& now) const {
    auto failed = [&](const std::string& what) {
        std::string report = fmt::format("frame {} ({:.2f} s of game time, seed {}): {}", _frame,
                                         now.seconds, _seed, what);
        report += "\n  the last touches:";
        for (const auto& touch : _lately) {
            report += "\n    " + touch;
        }
        return report;
    };
    // Balances are kept unsigned: one that went below zero wraps round.
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    const std::pair<const char*, int64_t> kept[] = {
        {"coin balance", now.coins}, {"juice balance", now.juice}, {"backpack", now.backpack}};
    for (const auto& [what, value] : kept) {
        // For a balance held in 32 unsigned bits, 3 less 5 reads as 4294967294, which is over
        // kMost.
        if (value < 0 || value > kMost) {
            return failed(
                fmt::format("the {} went below zero (the profile holds {})", what, value));
        }
    }
    const std::pair<const char*, std::optional<int64_t>> shown[] = {
        {"coins", _sight.Coins()},
        {"juice", _sight.Juice()},
        {"backpack", _sight.BackpackAmount()}};
    for (const auto& [what, value] : shown) {
        if (value && *value < 0) {
            return failed(fmt::format("the HUD shows {} {}", *value, what));
        }
    }
    const auto amount = _sight.BackpackAmount(), capacity = _sight.BackpackCapacity();
    // A full backpack, with amount equal to capacity, passes; a number the HUD does not give is
    // not judged.
    if (amount && capacity && *amount > *capacity) {
        return failed(
            fmt::format("the HUD shows a backpack of {} over its {}", *amount, *capacity));
    }

    // One popup at a time on each canvas that makes them (the building cards
    // have one, the screens opened from the HUD another).
    Engine::Scene* island = _sight.Island();
    for (Engine::SceneObject* root :
         island ? island->Roots() : std::vector<Engine::SceneObject*>{}) {
        const auto* spawner = root->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>();
        if (!spawner) {
            continue;
        }
        std::vector<std::string> open;
        for (const auto& popup : spawner->Popups()) {
            // A popup on its way out does not count, so one may close while the next opens.
            if (popup.Get() && !popup->IsClosing()) {
                open.push_back(popup->Owner()->Name());
            }
        }
        if (open.size() > 1) {
            std::string names;
            for (const auto& name : open) {
                names += (names.empty() ? "" : ", ") + name;
            }
            return failed(fmt::format("{} popups stand open over each other in {}: {}", open.size(),
                                      root->Name(), names));
        }
    }
    return std::nullopt;
}

std::string Monkey::Tally() const {
    return fmt::format(
        "{} frames: {} taps, {} drags, {} holds, {} with another finger down, "
        "{} pauses",
        _frame, _taps, _drags, _holds, _together, _pauses);
}

void ErrorTally::Write(const Engine::LogEntry& entry) {
    if (entry.level < Engine::LogLevel::Error) {
        return;
    }
    // The count is tested before it is raised, so the text is stored for the first error and kept
    // from then on.
    if (_errors++ == 0) {
        _first = entry.text;
    }
}

}  // namespace Bramblewick::Autoplay
