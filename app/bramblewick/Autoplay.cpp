#include "app/bramblewick/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include <fmt/core.h>
#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/MinionBuildingView.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/JuiceExchange.h"

namespace Bramblewick::Autoplay {

using Engine::Vector2;
using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::BushController;

namespace {

// The HUD's shops, by their popups' names.
constexpr std::string_view kUpgradesPopup = "Upgrades Popup";
constexpr std::string_view kOutfitsPopup = "Outfits Popup";
// The shop's card: its levels unlock the upgrades' higher levels.
constexpr std::string_view kShopPopup = "Shop Popup";
constexpr std::string_view kWelcomeBackPopup = "Welcome Back Popup";

float Flat(const Vector3& a, const Vector3& b) {
    return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

void RouterFinger::Press(Vector2 at) {
    Engine::PointerRouter::Press(at);
}
void RouterFinger::Move(Vector2 at) {
    Engine::PointerRouter::Move(at);
}
void RouterFinger::Release(Vector2 at) {
    Engine::PointerRouter::Release(at);
}

// ---- Goals

namespace {

// Walks to the nearest bush with berries and stands by it while juice comes;
// a bush that gives nothing for a while, or that cannot be reached, is left
// alone for some time.
class Harvest final : public Goal {
public:
    const char* Name() const override { return "harvest"; }

    bool Wants(Bot& bot) override {
        const Sight& eyes = bot.Eyes();
        // With the bar hidden (early in the tutorial) it harvests all the same.
        if (eyes.BackpackFull()) {
            return false;
        }
        return _bush.Get() || Choose(bot);
    }

    void Act(Bot& bot) override {
        const Sight& eyes = bot.Eyes();
        const float now = bot.Now();
        BushController* bush = _bush.Get();
        if (!bush && !(bush = Choose(bot))) {
            bot.StandStill();
            return;
        }
        // Juice coming shows in the bar, or in the balance, or (both hidden)
        // is taken for granted.
        const int64_t amount = eyes.BackpackAmount().value_or(
            eyes.Juice().value_or(static_cast<int64_t>(now * 10.0f)));
        if (amount != _lastAmount) {
            _lastAmount = amount;
            _lastGain = now;
        }
        const Vector3 at = bush->GetTransform()->Position();
        if (now < _turnUntil) {
            bot.Nudge(at);  // turning the hoover towards it
            return;
        }
        if (!bot.WalkTo(at, _within)) {
            if (bot.NoWay() || now - _chosenAt > 30.0f) {
                Avoid(bush, now, 60.0f);
            }
            _arrivedAt = -1.0f;
            return;
        }
        if (_arrivedAt < 0.0f) {
            _arrivedAt = now;
            _lastGain = std::max(_lastGain, now);
        }
        // Standing by it; nothing for a while: the hoover turned towards it
        // with a short push, twice at most, then another bush.
        if (now - _lastGain > 3.0f) {
            if (bush->HasReadyBerries() && _turns < 2) {
                ++_turns;
                _turnUntil = now + 0.25f;
                _lastGain = now;
            } else {
                Avoid(bush, now, 15.0f);
            }
        }
    }

    // Another goal had the finger for a while (a popup): the same bush, and
    // the time it has been walked to still counts.
    void Drop(Bot& /*bot*/) override { _arrivedAt = -1.0f; }

private:
    BushController* Choose(Bot& bot) {
        const Engine::SceneObject* character = bot.Eyes().Character();
        if (!character) {
            return nullptr;
        }
        const Vector3 from = character->GetTransform()->Position();
        const float now = bot.Now();
        // The nearest, or one of those about as near, as a player picks.
        constexpr float kAboutAsNear = 1.5f;
        std::vector<std::pair<float, BushController*>> near;
        for (BushController* bush : bot.Eyes().BushesWithBerries()) {
            if (AvoidedUntil(bush) > now) {
                continue;
            }
            near.emplace_back(Flat(from, bush->GetTransform()->Position()), bush);
        }
        std::stable_sort(near.begin(), near.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t close = 0;
        while (close < near.size() && near[close].first <= near.front().first + kAboutAsNear) {
            ++close;
        }
        BushController* best = near.empty() ? nullptr : near[bot.Pick(close)].second;
        _bush = best;
        _within = 1.3f;
        _turns = 0;
        _turnUntil = -1.0f;
        _chosenAt = now;
        _arrivedAt = -1.0f;
        _lastGain = now;
        return best;
    }

    void Avoid(BushController* bush, float now, float seconds) {
        for (auto& [which, until] : _avoid) {
            if (which == bush) {
                until = now + seconds;
                _bush = nullptr;
                return;
            }
        }
        _avoid.emplace_back(bush, now + seconds);
        _bush = nullptr;
    }

    Engine::Ref<BushController> _bush;
    float AvoidedUntil(const BushController* bush) const {
        for (const auto& [which, until] : _avoid) {
            if (which == bush) {
                return until;
            }
        }
        return 0.0f;
    }

    std::vector<std::pair<const BushController*, float>> _avoid;  // and until when
    float _within = 1.3f;
    int _turns = 0;
    float _turnUntil = -1.0f;
    float _chosenAt = 0.0f;
    float _arrivedAt = -1.0f;
    float _lastGain = 0.0f;
    int64_t _lastAmount = -1;
};

// The tutorial's arrow points at a button (in a popup or on the HUD): it is
// pressed, whatever else there is to do.
class FollowGuide final : public Goal {
public:
    const char* Name() const override { return "guide"; }

    bool Wants(Bot& bot) override {
        if (bot.FingerBusy() || bot.Now() < _nextTap) {
            return false;
        }
        _guided = bot.Eyes().GuidedButton();
        return _guided.has_value();
    }

    void Act(Bot& bot) override {
        if (_guided) {
            bot.Tap(*_guided);
            _nextTap = bot.Now() + 0.5f;
        }
    }

private:
    std::optional<Sight::ShownButton> _guided;
    float _nextTap = 0.0f;
};

// Back after a while away: what the minions brought is taken at once, as
// a player would (the popup has no other way out).
class TakeWelcomeBack final : public Goal {
public:
    const char* Name() const override { return "welcome back"; }

    bool Wants(Bot& bot) override {
        const Engine::SceneObject* popup = bot.Eyes().ShownPopup();
        if (!popup || popup->Name() != kWelcomeBackPopup || bot.FingerBusy() ||
            bot.Now() < _nextTap) {
            return false;
        }
        _take.reset();
        for (auto& button : bot.Eyes().PopupButtons(false)) {
            if (button.path.size() >= 5 &&
                button.path.compare(button.path.size() - 5, 5, "/Take") == 0) {
                _take = std::move(button);
            }
        }
        return _take.has_value();
    }

    void Act(Bot& bot) override {
        bot.StandStill();
        const auto* amount = bot.Eyes().ShownPopup()->Find("Card/Amount");
        const auto* text = amount ? amount->GetComponent<Engine::Text>() : nullptr;
        std::printf("autoplay takes what the minions brought: %s\n",
                    text ? text->GetText().c_str() : "?");
        std::fflush(stdout);
        bot.Tap(*_take);
        _nextTap = bot.Now() + 0.8f;  // while it fades out
    }

private:
    std::optional<Sight::ShownButton> _take;
    float _nextTap = 0.0f;
};

// A popup on the screen: buy what its buttons offer while they can be
// pressed (a price on a button that takes the touch is one the balance
// covers), otherwise close it. Switches and other buttons are left alone.
class AnswerPopup final : public Goal {
public:
    const char* Name() const override { return "popup"; }

    bool Wants(Bot& bot) override {
        Engine::SceneObject* popup = bot.Eyes().ShownPopup();
        if (popup && popup == _settled.Get() && Balances(bot) != _settledAt) {
            // Coins came or the backpack filled since (harvesting beside it):
            // a second look.
            _settled = nullptr;
            _acted = nullptr;
        }
        return popup && popup != _settled.Get();
    }

    void Act(Bot& bot) override {
        bot.StandStill();
        const float now = bot.Now();
        Engine::SceneObject* popup = bot.Eyes().ShownPopup();
        if (bot.FingerBusy() || now < _nextTap) {
            return;
        }
        if (popup != _seen.Get()) {
            _seen = popup;
            _seenAt = now;
        }
        const auto buttons = bot.Eyes().PopupButtons(true);
        if (buttons.empty()) {
            // Still fading in; still nothing after a while: nothing to press,
            // nor to buy (a building's card at its last level).
            if (now - _seenAt > 1.5f) {
                bot.RememberCheapest(popup->Name(), std::nullopt);
                _settled = popup;
                _settledAt = Balances(bot);
            }
            return;
        }
        const Sight::ShownButton* close = nullptr;
        const Sight::ShownButton* action = nullptr;
        int actions = 0;  // buttons without a price, dimmed or not, but the close
        std::optional<int64_t> cheapest;
        std::optional<int64_t> waitsOnShop;
        const std::string name = PopupName(buttons.front().path);
        const bool spends = bot.MaySpendIn(name);
        // Of the purchases it can pay, the first, or any, as a player picks.
        std::vector<const Sight::ShownButton*> payable;
        for (const auto& button : buttons) {
            if (!button.locked && button.Price() && button.pressable && spends) {
                payable.push_back(&button);
            }
        }
        if (!payable.empty()) {
            if (name == kShopPopup) {
                // A new shop level may unlock upgrades: a fresh look at them.
                bot.ForgetCheapest(kUpgradesPopup);
                bot.SetWaitsOnShop(std::nullopt);
            }
            bot.Tap(*payable[bot.Pick(payable.size())]);
            _nextTap = now + 0.5f;
            return;
        }
        for (const auto& button : buttons) {
            if (button.locked) {
                // "Shop LVL 2" under a padlock: not for sale until the shop is.
                const auto level = button.Number();
                if (level && (!waitsOnShop || *level < *waitsOnShop)) {
                    waitsOnShop = level;
                }
                continue;
            }
            const auto price = button.Price();
            if (price && (!cheapest || *price < *cheapest)) {
                cheapest = price;
            }
            if (EndsWith(button.path, "/Close")) {
                close = button.pressable ? &button : close;
            } else if (!price) {
                ++actions;
                action = button.pressable ? &button : action;
            }
        }
        // Nothing more to buy here: what it would cost is remembered, and
        // the shop level its locked offers wait on.
        bot.RememberCheapest(name, cheapest);
        if (name == kUpgradesPopup) {
            bot.SetWaitsOnShop(waitsOnShop);
        }
        if (close) {
            bot.Tap(*close);
            _nextTap = now + 0.8f;  // while it fades out
            return;
        }
        // A popup that goes when the character walks away: its one action
        // (the exchange's sell, beside the processor's level on sale, bought
        // above while the coins cover it) once, then it is left to the
        // other goals.
        if (action && actions == 1 && popup != _acted.Get()) {
            _acted = popup;
            bot.Tap(*action);
            _nextTap = now + 0.5f;
            return;
        }
        _settled = popup;
        _settledAt = Balances(bot);
    }

private:
    // "Popups/Upgrades Popup/Card/Speed/Buy": "Upgrades Popup".
    static std::string PopupName(const std::string& path) {
        const size_t from = path.find('/') + 1;
        return path.substr(from, path.find('/', from) - from);
    }
    static bool EndsWith(const std::string& text, std::string_view end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    float _nextTap = 0.0f;
    Engine::Ref<Engine::SceneObject> _seen;  // the popup looked at, since when
    float _seenAt = 0.0f;
    Engine::Ref<Engine::SceneObject> _acted;         // its one action pressed
    Engine::Ref<Engine::SceneObject> _settled;       // nothing more to do in it
    std::pair<int64_t, bool> _settledAt{-1, false};  // coins, and a full backpack, then

    static std::pair<int64_t, bool> Balances(Bot& bot) {
        return {bot.Eyes().Coins().value_or(-1), bot.Eyes().BackpackFull()};
    }
};

// A HUD button that opens a shop (the upgrades' arrow, the outfits' star):
// pressed when the balance reaches the cheapest price the bot saw in its
// popup last (at the first look: once it has coins), at most every few
// seconds; the popup's goal buys and closes it.
class OpenFromHud final : public Goal {
public:
    OpenFromHud(const char* name, const char* button, std::string_view popup)
        : _name(name), _button(button), _popup(popup) {}

    const char* Name() const override { return _name; }

    bool Wants(Bot& bot) override {
        // Saving for an outfit, it still takes a first look at what a new
        // shop level put on sale: those prices may end the saving.
        const bool firstLook =
            !bot.HasLookedIn(_popup) && bot.SavesForAnOutfit() && !bot.Eyes().TutorialAsks();
        if (bot.Now() < _nextLook || bot.FingerBusy() || (!bot.MaySpendIn(_popup) && !firstLook)) {
            return false;
        }
        const auto coins = bot.Eyes().Coins();
        if (!coins || *coins <= 0) {
            return false;
        }
        const auto cheapest = bot.CheapestSeen(_popup);
        if (bot.HasLookedIn(_popup) && (!cheapest || *coins < *cheapest)) {
            return false;  // nothing there it can pay yet, or all bought out (or locked)
        }
        if (!bot.Eyes().ButtonAt(_button)) {
            _nextLook = bot.Now() + 1.0f;  // hidden for now
            return false;
        }
        return true;
    }

    void Act(Bot& bot) override {
        if (auto button = bot.Eyes().ButtonAt(_button)) {
            bot.Tap(*button);
        }
        _nextLook = bot.Now() + 5.0f;
    }

private:
    const char* _name;
    const char* _button;
    std::string _popup;
    float _nextLook = 0.0f;
};

// A full backpack (or as much juice as it holds, with the minions' share)
// goes to the juice processor's pad, where the exchange popup sells it.
class Exchange final : public Goal {
public:
    const char* Name() const override { return "exchange"; }

    bool Wants(Bot& bot) override {
        const Sight& eyes = bot.Eyes();
        if (bot.Now() < _blockedUntil) {
            return false;
        }
        const auto juice = eyes.Juice(), capacity = eyes.BackpackCapacity();
        if (!eyes.BackpackFull() && !(juice && capacity && *capacity > 0 && *juice >= *capacity)) {
            return false;
        }
        return Pad(bot) != nullptr;
    }

    void Act(Bot& bot) override {
        Engine::SceneObject* pad = Pad(bot);
        if (!pad) {
            return;
        }
        if (!bot.WalkTo(pad->GetTransform()->Position(), 0.6f) && bot.NoWay()) {
            _blockedUntil = bot.Now() + 30.0f;
        }
    }

private:
    // The pad, while it shows (the tutorial hides it at first).
    static Engine::SceneObject* Pad(Bot& bot) {
        Engine::Scene* island = bot.Eyes().Island();
        if (!island) {
            return nullptr;
        }
        for (Engine::SceneObject* root : island->Roots()) {
            if (auto* zone =
                    root->FindInTree<Zembrin::Bramblewick::Harvesting::JuiceExchangeZoneView>()) {
                return zone->Owner()->IsActiveInTree() ? zone->Owner() : nullptr;
            }
        }
        return nullptr;
    }
    float _blockedUntil = 0.0f;
};

// The buildings on the island: each is visited when the balance reaches the
// price its popup showed at the last visit (at the first: once there are
// coins to spend), at most every little while; its popup's goal buys.
class VisitBuildings final : public Goal {
public:
    const char* Name() const override { return "buildings"; }

    bool Wants(Bot& bot) override {
        const float now = bot.Now();
        if (now >= _nextScan) {
            _nextScan = now + 1.0f;
            Scan(bot);
        }
        return Next(bot) != nullptr;
    }

    void Act(Bot& bot) override {
        Place* place = Next(bot);
        Engine::SceneObject* view = place ? place->view.Get() : nullptr;
        if (!view) {
            return;
        }
        const float now = bot.Now();
        if (place->walkingSince < 0.0f) {
            place->walkingSince = now;
        }
        // Arrived: the popup opened on the way in and has been answered.
        if (bot.WalkTo(view->GetTransform()->Position(), 0.8f) ||
            now - place->walkingSince > 40.0f || bot.NoWay()) {
            Leave(bot, *place, now);
        }
    }

    // A popup shows: it is the card of the building the character stands at
    // (the nearest, where two plots lie close), which ends a visit to it; one
    // passed on the way leaves the visit on.
    void Drop(Bot& bot) override {
        const Engine::SceneObject* character = bot.Eyes().Character();
        Engine::SceneObject* popup = bot.Eyes().ShownPopup();
        if (!character || !popup) {
            return;
        }
        Place* at = nullptr;
        float nearest = 3.0f;
        for (auto& place : _places) {
            Engine::SceneObject* view = place.view.Get();
            const float d =
                view ? Flat(character->GetTransform()->Position(), view->GetTransform()->Position())
                     : nearest;
            if (d < nearest) {
                nearest = d;
                at = &place;
            }
        }
        if (at) {
            at->popup = popup->Name();
            if (at->walkingSince >= 0.0f) {
                Leave(bot, *at, bot.Now());
            }
        }
    }

private:
    struct Place {
        Engine::Ref<Engine::SceneObject> view;
        std::string popup;  // its popup's name, once seen
        float nextVisit = 0.0f;
        float walkingSince = -1.0f;
    };

    void Leave(Bot& /*bot*/, Place& place, float now) {
        place.walkingSince = -1.0f;
        place.nextVisit = now + 20.0f;
    }

    void Scan(Bot& bot) {
        Engine::Scene* island = bot.Eyes().Island();
        if (!island || !_places.empty()) {
            return;
        }
        using namespace Zembrin::Bramblewick::Buildings;
        for (Engine::SceneObject* root : island->Roots()) {
            for (auto* v : root->FindAllInTree<HomeBuildingView>(true)) {
                Add(v->Owner());
            }
            for (auto* v : root->FindAllInTree<MinionBuildingView>(true)) {
                Add(v->Owner());
            }
            for (auto* v : root->FindAllInTree<ShopBuildingView>(true)) {
                Add(v->Owner());
            }
            for (auto* v : root->FindAllInTree<JuiceProcessorBuildingView>(true)) {
                Add(v->Owner());
            }
        }
    }

    void Add(Engine::SceneObject* view) {
        Place place;
        place.view = view;
        _places.push_back(std::move(place));
    }

    static bool Shown(const Engine::SceneObject* view) {
        // The tutorial hides a building's marking until it is its turn.
        const Engine::SceneObject* marking = view ? view->Find("Marking") : nullptr;
        return view && view->IsActiveInTree() &&
               (!marking || marking->GetTransform()->LocalScale().x > 0.01f);
    }

    Place* Next(Bot& bot) {
        const auto coins = bot.Eyes().Coins();
        if (!coins || *coins <= 0) {
            return nullptr;
        }
        const float now = bot.Now();
        for (auto& place : _places) {
            if (place.walkingSince >= 0.0f) {
                return &place;
            }
        }
        // An upgrade waiting on the shop's next level puts the shop first;
        // else the first it can pay, or any, as a player picks.
        std::vector<Place*> due;
        for (auto& place : _places) {
            if (now < place.nextVisit || !Shown(place.view.Get()) || !bot.MaySpendIn(place.popup)) {
                continue;
            }
            const auto price = place.popup.empty() ? std::nullopt : bot.CheapestSeen(place.popup);
            if (place.popup.empty() || (price && *coins >= *price)) {
                if (place.popup == kShopPopup && bot.WaitsOnShop()) {
                    return &place;
                }
                due.push_back(&place);
            }
        }
        return due.empty() ? nullptr : due[bot.Pick(due.size())];
    }

    std::vector<Place> _places;
    float _nextScan = 0.0f;
};

// Nothing else to do: the finger off the screen.
class Wait final : public Goal {
public:
    const char* Name() const override { return "wait"; }
    bool Wants(Bot&) override { return true; }
    void Act(Bot& bot) override { bot.StandStill(); }
};

}  // namespace

// ---- Bot

Bot::Bot(Finger& finger, uint64_t seed) : _finger(finger), _seed(seed), _choices(seed) {
    _goals.push_back(std::make_unique<FollowGuide>());
    _goals.push_back(std::make_unique<TakeWelcomeBack>());
    _goals.push_back(std::make_unique<AnswerPopup>());
    _goals.push_back(std::make_unique<Exchange>());
    _goals.push_back(std::make_unique<VisitBuildings>());
    _goals.push_back(
        std::make_unique<OpenFromHud>("upgrades", "HUD/Safe Area/Upgrades", kUpgradesPopup));
    _goals.push_back(
        std::make_unique<OpenFromHud>("outfits", "HUD/Safe Area/Outfits", kOutfitsPopup));
    _goals.push_back(std::make_unique<Harvest>());
    _goals.push_back(std::make_unique<Wait>());
}

Bot::~Bot() = default;

float Bot::Now() const {
    return Engine::Time::SinceStart();
}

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

bool Bot::HasLookedIn(std::string_view popup) const {
    return std::any_of(_cheapest.begin(), _cheapest.end(),
                       [&](const auto& entry) { return entry.first == popup; });
}

void Bot::ForgetCheapest(std::string_view popup) {
    _cheapest.erase(std::remove_if(_cheapest.begin(), _cheapest.end(),
                                   [&](const auto& entry) { return entry.first == popup; }),
                    _cheapest.end());
}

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
        _finger.Release(_last);
    }
}

void Bot::Tap(const Sight::ShownButton& button) {
    StandStill();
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
        if (Flat(from, _progressFrom) < 0.25f && _down) {
            _asideUntil = now + 0.6f;
            _asideSide = -_asideSide;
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
    const auto a = _sight.OnScreen(from), b = _sight.OnScreen(next);
    if (!a || !b || glm::length(*b - *a) < 1e-3f) {
        StandStill();
        return false;
    }
    Vector2 direction = glm::normalize(*b - *a);
    if (now < _asideUntil) {
        direction = Vector2(-direction.y, direction.x) * static_cast<float>(_asideSide);
    }
    Steer(direction);
    return false;
}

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
        _finger.Press(_anchor);
        _last = _anchor;
        _down = true;
    }
    const Vector2 to = _anchor + direction * (size.y * 0.1f);
    if (glm::length(to - _last) > 0.5f) {
        _finger.Move(to);
        _last = to;
    }
}

}  // namespace Bramblewick::Autoplay
