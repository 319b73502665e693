#include "app/bramblewick/Goals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include <fmt/core.h>
#include <glm/geometric.hpp>

#include "app/bramblewick/Bot.h"
#include "engine/core/Time.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/JuiceExchange.h"
#include "game/buildings/MinionBuildingView.h"
#include "game/harvesting/Bushes.h"

namespace Bramblewick::Autoplay {

using Engine::Vector2;
using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::BushController;

float Flat(const Vector3& a, const Vector3& b) {
    return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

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

std::vector<std::unique_ptr<Goal>> MakeGoals() {
    std::vector<std::unique_ptr<Goal>> goals;
    goals.push_back(std::make_unique<FollowGuide>());
    goals.push_back(std::make_unique<TakeWelcomeBack>());
    goals.push_back(std::make_unique<AnswerPopup>());
    goals.push_back(std::make_unique<Exchange>());
    goals.push_back(std::make_unique<VisitBuildings>());
    goals.push_back(
        std::make_unique<OpenFromHud>("upgrades", "HUD/Safe Area/Upgrades", kUpgradesPopup));
    goals.push_back(
        std::make_unique<OpenFromHud>("outfits", "HUD/Safe Area/Outfits", kOutfitsPopup));
    goals.push_back(std::make_unique<Harvest>());
    goals.push_back(std::make_unique<Wait>());
    return goals;
}

}  // namespace Bramblewick::Autoplay
