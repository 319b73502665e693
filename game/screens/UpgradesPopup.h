#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/stats/Stats.h"
#include "framework/snippets/Popups.h"
#include "game/buildings/BuildingPopups.h"
#include "game/screens/StatUpgrades.h"
#include "game/shared/PopupTutorialController.h"

namespace Zembrin::Bramblewick::Screens {

// The popup of the upgrade rows; the rows are placed in its file. Its guide
// points at a buy button while the tutorial teaches buying an upgrade.
class UpgradesPopup final : public Tessel::UI::Popup {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
        v.Field("_tutorial", self._tutorial);
    }
    template <class M>
    static void Methods(M& m) {
        Popup::Methods(m);
    }

    Tutorial::PopupTutorialController* Tutorial() const { return _tutorial.Get(); }

private:
    Engine::Ref<Tutorial::PopupTutorialController> _tutorial;
};

// The upgrades screen's button: the price while a level is left to buy, a
// maxed look once every level is bought, and a lock with the shop level it
// waits on while the shop does not sell the next level yet.
class UpgradesBuyButtonController final : public Buildings::BuyButtonController {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuyButtonController::Reflect(self, v);
        v.Field("_priceContainer", self._priceContainer);
        v.Field("_maxedContainer", self._maxedContainer);
        v.Field("_lockedContainer", self._lockedContainer);
        v.Field("_lockedText", self._lockedText);
        v.Field("_lockedLabel", self._lockedLabel);
        v.Field("_lockedOpacity", self._lockedOpacity);
    }
    template <class M>
    static void Methods(M& m) {
        BuyButtonController::Methods(m);
    }

    // The price, or the maxed look; the lock goes.
    void SetPriceState(bool isMaxLevel);
    // MAX in place of the price, pressed by nobody.
    void SetMaxedState();
    // The lock and "Shop LVL n" (the lock alone when no shop level sells it)
    // in place of the price; never clickable, and not dimmed, which would
    // read as a price the balance does not cover yet.
    void SetLockedState(std::optional<uint32_t> shopLevel);
    bool IsLocked() const { return _locked; }

private:
    void SetAtRest();

    Engine::Ref<Engine::SceneObject> _priceContainer;
    Engine::Ref<Engine::SceneObject> _maxedContainer;
    Engine::Ref<Engine::SceneObject> _lockedContainer;
    Engine::Ref<Engine::Text> _lockedText;
    std::string _lockedLabel = "upgrades.shop_level";
    float _lockedOpacity = 1.0f;
    bool _locked = false;
    std::optional<uint32_t> _shownShopLevel;
    bool _lockTextShown = false;
};

// Whether the shop sells a ladder's next level now: not at its top, and
// within the shop's limit (a profile without a shop limits nothing).
bool IsOnSale(const Users::Upgrades::IStatUpgrades& ladder,
              const Content::Buildings::ShopBuilding* shop);

enum class SegmentState : int32_t { Unreached = 0, Reached = 1, Completed = 2 };

// One level of a progress bar: an image tinted by how far the ladder is.
class Segment final : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_unreachedColor", self._unreachedColor);
        v.Field("_reachedColor", self._reachedColor);
        v.Field("_completedColor", self._completedColor);
        v.Field("_targetImage", self._targetImage);
    }

    SegmentState State() const { return _state; }
    const Engine::Color& CurrentColor() const;
    void SetState(SegmentState state);

private:
    Engine::Color _unreachedColor{0.8f, 0.8f, 0.8f, 1.0f};
    Engine::Color _reachedColor{0.3f, 0.8f, 0.3f, 1.0f};
    Engine::Color _completedColor{1.0f, 0.8f, 0.2f, 1.0f};
    Engine::Ref<Engine::Image> _targetImage;
    SegmentState _state = SegmentState::Unreached;
};

// A bar of one segment per level, made from a template under a container
// (whose row layout places them).
class SegmentedProgressBar final : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_segmentsContainer", self._segmentsContainer);
        v.Field("_segmentTemplate", self._segmentTemplate);
    }

    const std::vector<Engine::Ref<Segment>>& Segments() const { return _segments; }

    // Exactly `amount` new segments (none for an amount below 1).
    void ApplySegmentsAmount(int32_t amount);
    // The first `progress` segments reached, all completed once progress
    // covers them all (a level past the last segment included).
    void SetProgress(int32_t progress);
    Segment* CreateSegment();
    void ClearSegments();

private:
    Engine::Ref<Engine::Transform> _segmentsContainer;
    Engine::Template* _segmentTemplate = nullptr;
    std::vector<Engine::Ref<Segment>> _segments;
};

// The value texts of the rows: one decimal for floats, and a gain that
// carries its sign ("+0.3", "-2"), each a key with its number, so that the
// player's language writes it.
struct ShownValue {
    std::string_view key;
    Engine::TextArgument value;
    std::string Composed() const;
};
ShownValue FormatOneDecimal(float value);
ShownValue FormatGain(float gain);
ShownValue FormatGain(int64_t gain);
ShownValue FormatWhole(int64_t value);

// One row of the upgrades popup: a stat's value, the next level's gain, a
// segment per level and the button that buys the next one, while the shop's
// level sells it; a shop purchase unlocks it at once.
template <class TValue, class TStatModel>
class UpgradesProgressBar : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_statModel", self._statModel);
        v.Field("_progressBar", self._progressBar);
        v.Field("_buyButton", self._buyButton);
        v.Field("_currentValue", self._currentValue);
        v.Field("_valueDelta", self._valueDelta);
    }

    void Upgrade();
    void UpdateUI();
    void UpdateProgressBar();
    void UpdateButton();
    void ResetDeltaText();
    // The next level is there to buy but the shop does not sell it yet.
    bool IsLocked() const;
    virtual void UpdateValueText() = 0;
    virtual void UpdateDeltaText() = 0;

protected:
    void OnStart() override;
    // A tuning edited while the game runs: the row shows the new table.
    void HandleTuningEdit(Engine::Asset&);
    void SetValueText(const ShownValue& value);
    void SetDeltaText(const ShownValue& value);

    Users::Upgrades::ISpecificStatUpgrades<TValue>& Ladder() const { return *_statUpgrades; }
    ZembrinGames::Tessel::Stats::Stat<TValue>& TheStat() const { return *_stat; }

private:
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    TStatModel* _statModel = nullptr;
    Engine::Ref<SegmentedProgressBar> _progressBar;
    Engine::Ref<UpgradesBuyButtonController> _buyButton;
    Engine::Ref<Engine::Text> _currentValue;
    Engine::Ref<Engine::Text> _valueDelta;
    std::shared_ptr<Tessel::Backbone::Users::Components::EconomicComponent> _economicComponent;
    Users::Upgrades::ISpecificStatUpgrades<TValue>* _statUpgrades = nullptr;
    ZembrinGames::Tessel::Stats::Stat<TValue>* _stat = nullptr;
    std::shared_ptr<Content::Buildings::ShopBuilding> _shop;
    // Hold the ladder and the stat for as long as the row shows them.
    std::shared_ptr<Users::Upgrades::UpgradesComponent> _upgrades;
    std::shared_ptr<Tessel::Backbone::Users::Components::StatsComponent> _stats;
};

class FloatUpgradesProgressBar final
    : public UpgradesProgressBar<float, ZembrinGames::Tessel::Stats::FloatStatModel> {
public:
    void UpdateValueText() override;
    void UpdateDeltaText() override;
};

class IntUpgradesProgressBar final
    : public UpgradesProgressBar<int32_t, ZembrinGames::Tessel::Stats::IntStatModel> {
public:
    void UpdateValueText() override;
    void UpdateDeltaText() override;
};

class UintUpgradesProgressBar final
    : public UpgradesProgressBar<uint32_t, ZembrinGames::Tessel::Stats::UintStatModel> {
public:
    void UpdateValueText() override;
    void UpdateDeltaText() override;
};

}  // namespace Zembrin::Bramblewick::Screens
