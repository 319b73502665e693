#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/bramblewick/Sight.h"
#include "engine/core/Math.h"

namespace Bramblewick::Autoplay {

// A finger on the screen, in screen pixels with the origin at the bottom
// left. The bot plays through nothing else.
class Finger {
public:
    virtual ~Finger() = default;
    virtual void Press(Engine::Vector2 at) = 0;
    virtual void Move(Engine::Vector2 at) = 0;
    virtual void Release(Engine::Vector2 at) = 0;
};

// Touches as the headless game and the tests get them: queued on the
// pointer router, handled at the start of the next frame.
class RouterFinger final : public Finger {
public:
    void Press(Engine::Vector2 at) override;
    void Move(Engine::Vector2 at) override;
    void Release(Engine::Vector2 at) override;
};

class Goal;

// The autoplay player: each frame it looks at the screen and moves one
// finger, through the same input a person's touches take.
class Bot {
public:
    // `seed` varies the choices where a player's would vary (which bush of
    // two near ones, which of the purchases it can pay first); seed 1 makes
    // the first choice every time, the game the scenario tests know.
    explicit Bot(Finger& finger, uint64_t seed = 1);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Call once at the start of every frame.
    void Step();

    const Sight& Eyes() const { return _sight; }
    // The goal that acted in the last frame, for the log.
    const char* CurrentGoal() const;
    // The backpack has room: the bot harvests whenever nothing more urgent
    // (a guide, a popup, a sale, a purchase) has the finger.
    bool MeansToHarvest() const { return !_sight.BackpackFull(); }
    // What it sees and means to do, in a few lines, for a report.
    std::string Describe() const;
    // Taps pressed so far, by the label of what they pressed.
    const std::vector<std::string>& Tapped() const { return _tapped; }

    // Walks towards a point of the island along the walkable ground; true
    // once the character stands within `within` of it (the finger is lifted
    // then). False also when there is no way there: see `NoWay()`.
    bool WalkTo(const Engine::Vector3& target, float within);
    bool NoWay() const { return _noWay; }
    // A push towards a point for this frame: the character turns to it.
    void Nudge(const Engine::Vector3& target);
    // Lifts the finger if it is down.
    void StandStill();
    // Presses a shown button and lets go in the next frame.
    void Tap(const Sight::ShownButton& button);
    bool FingerBusy() const { return _tapPending || _tapLift; }

    float Now() const;  // seconds of game time

    // One of `count` equal choices (0 when there is one, and always with
    // seed 1).
    size_t Pick(size_t count);

    // What the bot remembers of prices it saw, by the popup that showed
    // them: the cheapest it could not pay at its last look.
    std::optional<int64_t> CheapestSeen(std::string_view popup) const;
    void RememberCheapest(std::string_view popup, std::optional<int64_t> price);
    // Whether it has answered the popup since it last forgot what it showed.
    bool HasLookedIn(std::string_view popup) const;
    void ForgetCheapest(std::string_view popup);
    // The lowest shop level a locked upgrade waited on at the bot's last
    // look at the upgrades: the shop's card goes first while there is one.
    std::optional<int64_t> WaitsOnShop() const { return _waitsOnShop; }
    void SetWaitsOnShop(std::optional<int64_t> level) { _waitsOnShop = level; }
    // Whether the bot pays for what a popup offers now: while it saves its
    // coins for an outfit, only on the outfit screen.
    bool MaySpendIn(std::string_view popup) const;
    bool SavesForAnOutfit() const;

private:
    void Steer(Engine::Vector2 direction);

    Finger& _finger;
    uint64_t _seed;
    uint64_t _choices;  // the state of its own draws, apart from the game's
    Sight _sight;
    std::vector<std::unique_ptr<Goal>> _goals;
    Goal* _acting = nullptr;
    std::vector<std::string> _tapped;
    std::vector<std::pair<std::string, std::optional<int64_t>>> _cheapest;
    std::optional<int64_t> _waitsOnShop;

    bool _down = false;          // the walking finger is on the screen
    bool _stickCovered = false;  // at the last try no place to put it down
    Engine::Vector2 _anchor{0.0f};
    Engine::Vector2 _last{0.0f};
    std::optional<Engine::Vector2> _tapAt;
    bool _tapPending = false;
    bool _tapLift = false;

    // The way being walked.
    Engine::Vector3 _wayTarget{1e9f};
    std::vector<Engine::Vector3> _way;
    size_t _wayNext = 0;
    float _wayFoundAt = -1e9f;
    bool _noWay = false;
    // Stuck: no headway for a while makes a short step aside.
    Engine::Vector3 _progressFrom{0.0f};
    float _progressSince = 0.0f;
    float _asideUntil = -1.0f;
    int _asideSide = 1;
    int _stuck = 0;  // steps aside in a row that made no headway
};

}  // namespace Bramblewick::Autoplay
