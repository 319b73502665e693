/*
 * Drives the game by itself: once per frame it gives control to one goal and turns that goal's
 * wishes into presses, moves and releases of a single finger. Step first finishes a tap in
 * progress, then lets the first goal that wants the frame act; goals call back into WalkTo, Nudge
 * and Tap. Walking and tapping share the finger, so Tap lifts the walking push before its own
 * press. WalkTo follows a navigation path and hands a screen direction to Steer, which holds the
 * stick. Remembered prices decide whether coins are spent or saved.
 */
#include "app/bramblewick/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include <fmt/core.h>
#include <glm/geometric.hpp>

#include "app/bramblewick/Goals.h"
#include "engine/core/Time.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"
#include "game/harvesting/Bushes.h"

namespace Bramblewick::Autoplay {

using Engine::Vector2;
using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::BushController;

void RouterFinger::Press(Vector2 at) {
    Engine::PointerRouter::Press(at);
}
void RouterFinger::Move(Vector2 at) {
    Engine::PointerRouter::Move(at);
}
void RouterFinger::Release(Vector2 at) {
    Engine::PointerRouter::Release(at);
}

// The finger is kept by reference, so it must outlive the bot.
Bot::Bot(Finger& finger, uint64_t seed)
    : _finger(finger), _seed(seed), _choices(seed), _goals(MakeGoals()) {}

// Defined here because the header only declares Goal, and destroying the owned goals needs the
// complete type.
Bot::~Bot() = default;

float Bot::Now() const {
    return Engine::Time::SinceStart();
}

// A `count` of 0 also gives 0, so callers must check for an empty list before using the result as
// an index.
size_t Bot::Pick(size_t count) {
    if (count <= 1 || _seed == 1) {
        return 0;
    }
    // SplitMix64: the bot's draws leave the game's random source alone.
    uint64_t z = (_choices += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<size_t>((z ^ (z >> 31)) % count);
}

std::string Bot::Describe() const {
    auto shown = [](std::optional<int64_t> value) {
        return value ? std::to_string(*value) : std::string("hidden");
    };
    std::string out = fmt::format("goal {}; coins {}, juice {}, backpack {} of {}", CurrentGoal(),
                                  shown(_sight.Coins()), shown(_sight.Juice()),
                                  shown(_sight.BackpackAmount()), shown(_sight.BackpackCapacity()));
    const Engine::SceneObject* popup = _sight.ShownPopup();
    out += popup ? "; popup " + popup->Name() : std::string("; no popup");
    if (const auto guided = _sight.GuidedButton()) {
        out += "; the guide points at " + guided->path;
    }
    out += "\n  buttons:";
    const auto buttons = _sight.Buttons(true);
    if (buttons.empty()) {
        out += " none";
    }
    for (const auto& button : buttons) {
        fmt::format_to(std::back_inserter(out), " [{}{}]", button.path,
                       button.label.empty() ? "" : ": " + button.label);
        if (!button.pressable) {
            out += " (dimmed)";
        }
    }
    out += "\n  prices seen:";
    // An entry without a price prints as "nothing"; a popup not looked in has no entry at all.
    for (const auto& [popupName, price] : _cheapest) {
        fmt::format_to(std::back_inserter(out), " {} {};", popupName,
                       price ? std::to_string(*price) : std::string("nothing"));
    }
    if (SavesForAnOutfit()) {
        out += " saving for an outfit";
    }
    if (_waitsOnShop) {
        fmt::format_to(std::back_inserter(out), " upgrades waiting on shop level {};",
                       *_waitsOnShop);
    }
    // What a touch in the middle of the screen, where the stick is found, lands on.
    const Engine::UiVisual* middle =
        Engine::PointerRouter::IsRunning()
            ? Engine::PointerRouter::HitTest(Engine::Screen::Size() * 0.5f)
            : nullptr;
    out += "\n  a touch in the middle lands on ";
    out += middle ? middle->Owner()->Path() : std::string("nothing");
    if (_stickCovered) {
        out += "; no place to walk from: the stick's area is covered";
    }
    if (const Engine::SceneObject* character = _sight.Character()) {
        const Vector3 at = character->GetTransform()->Position();
        // Negative means no bush measured yet, as a distance can't be below zero.
        float nearest = -1.0f;
        const auto& bushes = _sight.BushesWithBerries();
        for (const BushController* bush : bushes) {
            const float d = Flat(at, bush->GetTransform()->Position());
            nearest = nearest < 0.0f ? d : std::min(nearest, d);
        }
        fmt::format_to(std::back_inserter(out),
                       "\n  the character at ({:.1f}, {:.1f}); {} bushes with berries", at.x, at.z,
                       bushes.size());
        if (nearest >= 0.0f) {
            fmt::format_to(std::back_inserter(out), ", the nearest {:.1f} away", nearest);
        }
    }
    return out;
}

const char* Bot::CurrentGoal() const {
    return _acting ? _acting->Name() : "none";
}

bool Bot::MaySpendIn(std::string_view popup) const {
    // While the tutorial asks for something (the home, the hut), a player
    // saves for it: the HUD's shops wait, but where a guide points.
    if ((popup == kUpgradesPopup || popup == kOutfitsPopup) && _sight.TutorialAsks()) {
        return false;
    }
    return popup == kOutfitsPopup || !SavesForAnOutfit();
}

bool Bot::SavesForAnOutfit() const {
    // As a player does, once an outfit costs no more than twice the
    // cheapest other thing on sale (or nothing else is left).
    const auto outfit = CheapestSeen(kOutfitsPopup);
    // No price means either that the outfits weren't looked at or that none was remembered; both
    // rule out saving.
    if (!outfit) {
        return false;
    }
    bool othersSeen = false;
    std::optional<int64_t> other;
    for (const auto& [name, price] : _cheapest) {
        if (name == kOutfitsPopup) {
            continue;
        }
        othersSeen = true;
        if (price && (!other || *price < *other)) {
            other = price;
        }
    }
    // With an outfit at 100, a cheapest other of 50 starts the saving (100 <= 100), while 49 does
    // not (100 > 98). If other popups were seen but none has a price, any outfit price is enough;
    // if no other popup was seen, there is nothing to compare with and the bot doesn't save.
    return othersSeen && (!other || *outfit <= 2 * *other);
}

std::optional<int64_t> Bot::CheapestSeen(std::string_view popup) const {
    for (const auto& [name, price] : _cheapest) {
        if (name == popup) {
            return price;
        }
    }
    return std::nullopt;
}

// Tells "looked and found no price" from "not looked", which CheapestSeen returns alike.
bool Bot::HasLookedIn(std::string_view popup) const {
    return std::any_of(_cheapest.begin(), _cheapest.end(),
                       [&](const auto& entry) { return entry.first == popup; });
}

void Bot::ForgetCheapest(std::string_view popup) {
    _cheapest.erase(std::remove_if(_cheapest.begin(), _cheapest.end(),
                                   [&](const auto& entry) { return entry.first == popup; }),
                    _cheapest.end());
}

// Keeps one entry per popup. An empty price is stored too, since the entry itself records that the
// popup was looked in.
void Bot::RememberCheapest(std::string_view popup, std::optional<int64_t> price) {
    for (auto& [name, known] : _cheapest) {
        if (name == popup) {
            known = price;
            return;
        }
    }
    _cheapest.emplace_back(popup, price);
}

void Bot::Step() {
    // The lift is tested before the pending press, so a tap spreads over frames: asked for in one,
    // pressed in the next, released in the one after. No goal runs during the last two.
    if (_tapLift) {
        _tapLift = false;
        _finger.Release(*_tapAt);
        return;
    }
    if (_tapPending) {
        _tapPending = false;
        _tapLift = true;
        _finger.Press(*_tapAt);
        return;
    }
    if (!_sight.Character()) {
        StandStill();
        return;
    }
    // The order of `_goals` is their priority: the first that wants the frame gets it, and a
    // different goal that acted before is told to drop its work first.
    for (auto& goal : _goals) {
        if (goal->Wants(*this)) {
            if (_acting && _acting != goal.get()) {
                _acting->Drop(*this);
            }
            _acting = goal.get();
            goal->Act(*this);
            return;
        }
    }
}

void Bot::StandStill() {
    if (_down) {
        _down = false;
        // Released where the finger was last sent, not at the anchor.
        _finger.Release(_last);
    }
}

void Bot::Tap(const Sight::ShownButton& button) {
    StandStill();
    // The centre is fixed now, so the press in the next frame lands here even if the button has
    // moved by then.
    _tapAt = button.rect.Center();
    _tapPending = true;
    _tapped.push_back(button.label.empty() ? button.path : button.label);
}

bool Bot::WalkTo(const Vector3& target, float within) {
    Engine::SceneObject* character = _sight.Character();
    if (!character) {
        return false;
    }
    const Vector3 from = character->GetTransform()->Position();
    const float now = Now();
    if (Flat(from, target) <= within) {
        StandStill();
        _noWay = false;
        return true;
    }
    // The way along the walkable ground, found again now and then.
    if (Flat(target, _wayTarget) > 0.3f) {
        _stuck = 0;
    }
    if (Flat(target, _wayTarget) > 0.3f || now - _wayFoundAt > 1.5f) {
        _wayTarget = target;
        _wayFoundAt = now;
        _way.clear();
        _wayNext = 0;
        _noWay = false;
        const Engine::Navigation* navigation = Engine::Navigation::Current();
        if (navigation && navigation->HasMesh()) {
            // From the nearest walkable point: a push off the edge of a
            // building's ground may leave the character just beside it.
            Vector3 start, end;
            if (!navigation->NearestPoint(from, start, 2.0f)) {
                // An empty way without `_noWay` makes the target itself the next point, as happens
                // when there is no mesh.
                _way.clear();  // lost: straight at it
            } else if (!navigation->NearestPoint(target, end, 3.0f) ||
                       !navigation->FindPath(start, end, _way) || _way.empty() ||
                       Flat(_way.back(), target) > within + 0.5f) {
                _noWay = true;
                _way.clear();
            }
        }
    }
    if (_noWay) {
        StandStill();
        return false;
    }
    while (_wayNext < _way.size() && Flat(from, _way[_wayNext]) < 0.35f) {
        ++_wayNext;
    }
    const Vector3 next = _wayNext < _way.size() ? _way[_wayNext] : target;

    // No headway for a second: a short step aside, to one side then the other.
    if (now - _progressSince > 1.0f) {
        // Standing still counts as stuck only while the finger is down; a character nobody pushes
        // isn't blocked.
        if (Flat(from, _progressFrom) < 0.25f && _down) {
            _asideUntil = now + 0.6f;
            _asideSide = -_asideSide;
            // Makes the next call look for the way afresh instead of waiting out the 1.5 seconds.
            _wayFoundAt = -1e9f;
            // Stuck again and again on the way there: no way after all.
            if (++_stuck >= 4) {
                _noWay = true;
                StandStill();
                return false;
            }
        } else {
            _stuck = 0;
        }
        _progressFrom = from;
        _progressSince = now;
    }
    // The stick takes screen directions, so both points are projected and the push is measured
    // between them. Points that coincide have no direction to normalize.
    const auto a = _sight.OnScreen(from), b = _sight.OnScreen(next);
    if (!a || !b || glm::length(*b - *a) < 1e-3f) {
        StandStill();
        return false;
    }
    Vector2 direction = glm::normalize(*b - *a);
    if (now < _asideUntil) {
        // A quarter turn of the push. The side starts at 1 and is flipped before use, so the first
        // step aside from straight up (0, 1) goes right, (1, 0), and the next goes left.
        direction = Vector2(-direction.y, direction.x) * static_cast<float>(_asideSide);
    }
    Steer(direction);
    return false;
}

// Unlike WalkTo it uses no path and has no arrival test; the push lasts until something moves or
// lifts the finger.
void Bot::Nudge(const Vector3& target) {
    Engine::SceneObject* character = _sight.Character();
    const auto a =
        character ? _sight.OnScreen(character->GetTransform()->Position()) : std::nullopt;
    const auto b = _sight.OnScreen(target);
    if (a && b && glm::length(*b - *a) > 1e-3f) {
        Steer(glm::normalize(*b - *a));
    }
}

void Bot::Steer(Vector2 direction) {
    const Vector2 size = Engine::Screen::Size();
    // The character turns only to a push with some of both axes in it.
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(direction[axis]) < 0.05f) {
            // Small negative values become positive as well: (1, 0) and (1, -0.01) both turn into
            // (1, 0.05) before normalizing.
            direction[axis] = 0.05f;
        }
    }
    direction = glm::normalize(direction);
    if (!_down) {
        // Low in the middle if the stick's touch area is there (clear of the
        // bars at the top), else wherever open ground shows.
        static constexpr Vector2 kPlaces[] = {{0.5f, 0.3f},  {0.5f, 0.55f}, {0.3f, 0.45f},
                                              {0.7f, 0.45f}, {0.5f, 0.15f}, {0.5f, 0.7f}};
        bool found = false;
        for (const Vector2 place : kPlaces) {
            // Places are fractions of the screen with y counted from the bottom, tried in order;
            // the first on the stick wins.
            if (_sight.OnStick(place * size)) {
                _anchor = place * size;
                found = true;
                break;
            }
        }
        _stickCovered = !found;
        if (!found) {
            return;  // covered: nothing to walk with
        }
        // The press goes down at the anchor itself so that the move below is a drag away from it.
        // The anchor then stays until the finger lifts, and later pushes are measured from it.
        _finger.Press(_anchor);
        _last = _anchor;
        _down = true;
    }
    // The push reaches a tenth of the screen's height, 100 pixels on a screen 1000 high. Changes
    // of half a pixel or less send no move.
    const Vector2 to = _anchor + direction * (size.y * 0.1f);
    if (glm::length(to - _last) > 0.5f) {
        _finger.Move(to);
        _last = to;
    }
}

}  // namespace Bramblewick::Autoplay
