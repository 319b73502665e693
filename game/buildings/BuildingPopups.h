#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/snippets/Popups.h"
#include "game/buildings/Buildings.h"
#include "game/shared/PopupTutorialController.h"

namespace Zembrin::Bramblewick::Buildings {

using Content::Buildings::HomeBuilding;
using Content::Buildings::JuiceProcessorBuilding;
using Content::Buildings::MinionBuilding;
using Content::Buildings::ShopBuilding;
using Tessel::Economics::CurrencyVolume;

// Shows "{current} + {gain}", the gain counted with its sign: a next level
// that gives less shows "{current} - {loss}", never a wrapped-round number.
void ShowCurrentPlusGain(Engine::Text* text, int64_t current, int64_t next);
// Shows the text of an editor's key with "{0}" for the current level's value
// and "{1}" for the next one's: "Upgrades up to level {1}" shows
// "Upgrades up to level 5".
void ShowLevelValues(Engine::Text* text, const std::string& key, int64_t current, int64_t next);

// A buy button with its price; dimmed and not clickable while the player
// cannot pay. The upgrades screen uses it too.
// The purchase's sound (the interface's reward), when the interface sounds
// are in the scene and the sound setting is on.
void PlayPurchaseSound();

class BuyButtonController : public Engine::Component {
public:
    Engine::EventView<> Clicked() { return _clicked; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_uiGroup", self._uiGroup);
        v.Field("_unclickableOpacity", self._unclickableOpacity);
        v.Field("_clickableOpacity", self._clickableOpacity);
        v.Field("_labelText", self._labelText);
        v.Field("_currencyIcon", self._currencyIcon);
        v.Field("_priceText", self._priceText);
        v.Field("_shadow", self._shadow);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("HandleClick", &BuyButtonController::HandleClick);
    }

    bool IsClickable() const { return _isClickable; }
    float CurrentOpacity() const { return _isClickable ? _clickableOpacity : _unclickableOpacity; }

    void SetIsClickable(bool state);
    // Writes the texts only when they change: popups call it every frame.
    void SetPrice(const CurrencyVolume& price);
    // The click of the interface button: the click sound, then Clicked.
    void HandleClick();

protected:
    Engine::Text* LabelText() const { return _labelText.Get(); }
    Engine::UiGroup* Group() const { return _uiGroup.Get(); }

private:
    Engine::Ref<Engine::UiGroup> _uiGroup;
    float _unclickableOpacity = 0.7f;
    float _clickableOpacity = 1.0f;
    Engine::Ref<Engine::Text> _labelText;
    Engine::Ref<Engine::Image> _currencyIcon;
    Engine::Ref<Engine::Text> _priceText;
    Engine::Ref<Engine::TextShadow> _shadow;
    bool _isClickable = false;
    // What the price text shows, so that an unchanged price writes nothing.
    uint32_t _shownPrice = 0;
    bool _priceShown = false;
    Engine::Event<> _clicked;
};

// The building popups' button: a build label at level 0, else an upgrade label.
class BuildingBuyButtonController : public BuyButtonController {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuyButtonController::Reflect(self, v);
        v.Field("_buildButtonLabel", self._buildButtonLabel);
        v.Field("_upgradeButtonLabel", self._upgradeButtonLabel);
    }

    void SetCurrentLevel(uint32_t level);

private:
    std::string _buildButtonLabel = "card.build";
    std::string _upgradeButtonLabel = "card.upgrade";
    int _shownLabel = -1;  // 0 build, 1 upgrade
};

// The heading of a popup: the name in capitals and "N LVL".
class NameAndLevelController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_nameText", self._nameText);
        v.Field("_levelText", self._levelText);
    }

    // The name's text by key, in the capitals of the player's language.
    void SetName(const std::string& value);
    void SetLevel(uint32_t level);

private:
    Engine::Ref<Engine::Text> _nameText;
    Engine::Ref<Engine::Text> _levelText;
    uint32_t _shownLevel = 0;
    bool _levelShown = false;
};

// Shows or hides an object, touching it only when that changes.
inline void ShowIf(Engine::SceneObject* object, bool active) {
    if (object && object->IsActive() != active) {
        object->SetActive(active);
    }
}

// A building's next level on its buy button: clickable while the player can
// pay, the build or upgrade label, and the price of the level being left.
template <class TBuilding>
void OfferNextLevel(BuildingBuyButtonController& button, const TBuilding& building, bool canPay) {
    button.SetIsClickable(canPay);
    button.SetCurrentLevel(building.Level());
    button.SetPrice(building.CurrentLevelData().PassPrice());
}

// Buys a building's next level for the player, with the purchase's sound.
// A refused purchase (the balance dropped since the button was refreshed)
// changes nothing and says so in the log; false then.
template <class TBuilding>
bool BuyNextLevel(TBuilding& building, const Tessel::Backbone::Users::User& user,
                  const Engine::Object* context) {
    try {
        building.IncreaseLevel(user);
    } catch (const Engine::InvalidOperation& e) {
        Engine::Log::Warning(std::string("The purchase was refused: ") + e.what(), context);
        return false;
    }
    PlayPurchaseSound();
    return true;
}

// The popup of one building: its heading, what the next level brings and a
// buy button, refreshed every frame while it is open.
template <class TBuilding>
class BuildingPopup : public Tessel::UI::Popup {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
        v.Field("_buyButtonController", self._buyButtonController);
        v.Field("_nameAndLevelController", self._nameAndLevelController);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_upgradeTextContainer", self._upgradeTextContainer);
        v.Field("_buildTextContainer", self._buildTextContainer);
        v.Field("_maxLevelTextContainer", self._maxLevelTextContainer);
        v.Field("_offerContainer", self._offerContainer);
        v.Field("_tutorialController", self._tutorialController);
    }

    const std::shared_ptr<TBuilding>& Building() const { return _building; }
    Tutorial::PopupTutorialController* TutorialGuide() const { return _tutorialController.Get(); }

    // Called by the view right after it made the popup.
    void AssignBuilding(std::shared_ptr<TBuilding> building) {
        _building = std::move(building);
        OnBuildingAssigned();
        Refresh();
        // The flag works once, and only for a popup with a guide whose buy
        // button the player can press: the guide holds off every other touch,
        // the stick too, so over a price out of reach it would hold the
        // player in the plot for good. Unpaid, the flag waits for a visit
        // with the coins.
        if (_tutorialController && _building && _building->ShouldShowTutorialOnNextPopupOpen() &&
            CanBuy()) {
            Own(_tutorialController->ShowTutorial());
            _building->SetShouldShowTutorialOnNextPopupOpen(false);
        }
    }

    void UpdateTextContainer() {
        if (!_building) {
            return;
        }
        const bool built = _building->IsBuilt();
        const bool max = _building->IsMaxLevel();
        ShowIf(_buildTextContainer.Get(), !built && !max);
        ShowIf(_upgradeTextContainer.Get(), built && !max);
        ShowIf(_maxLevelTextContainer.Get(), max);
        ShowIf(_offerContainer.Get(), !max);
        if (_buyButtonController) {
            ShowIf(_buyButtonController->Owner(), !max);
        }
    }

protected:
    virtual void OnBuildingAssigned() = 0;

    // The heading and the button, from the building and the player's balance.
    virtual void Refresh() {
        if (!_building) {
            return;
        }
        if (_nameAndLevelController) {
            _nameAndLevelController->SetLevel(_building->Level());
        }
        auto* button = _buyButtonController.Get();
        if (!button || _building->IsMaxLevel()) {
            return;
        }
        OfferNextLevel(*button, *_building, CanBuy());
    }

    void OnFrame() override { Refresh(); }

    Tessel::Backbone::Users::User* CurrentUser() const {
        return _userCarrier ? _userCarrier->Current.get() : nullptr;
    }
    BuildingBuyButtonController* BuyButton() const { return _buyButtonController.Get(); }
    // A next level on sale, a button to buy it with, and the coins for it.
    bool CanBuy() const {
        auto* user = CurrentUser();
        return _buyButtonController && _building && user && _building->CanIncreaseLevel(*user);
    }
    NameAndLevelController* Heading() const { return _nameAndLevelController.Get(); }

private:
    Engine::Ref<BuildingBuyButtonController> _buyButtonController;
    Engine::Ref<NameAndLevelController> _nameAndLevelController;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<Engine::SceneObject> _upgradeTextContainer;
    Engine::Ref<Engine::SceneObject> _buildTextContainer;
    Engine::Ref<Engine::SceneObject> _maxLevelTextContainer;
    // What the next level brings (the value rows); may be empty. A card
    // opened at the last level has no next level to tell of: the rows go
    // with the buy button rather than stand empty or show a stale offer.
    Engine::Ref<Engine::SceneObject> _offerContainer;
    // Points at the buy button during the tutorial; may be empty.
    Engine::Ref<Tutorial::PopupTutorialController> _tutorialController;
    std::shared_ptr<TBuilding> _building;
};

// The home, minion and shop popups: a name, the level values as
// "current + gain", and a purchase on the button's click.
template <class TBuilding>
class SellingBuildingPopup : public BuildingPopup<TBuilding> {
public:
    using LevelData = typename TBuilding::LevelData;

    // Buys the next level, then shows what the new one brings. A refused
    // purchase leaves the popup as it was.
    void HandleButtonClick() {
        auto* user = this->CurrentUser();
        if (!this->Building() || !user) {
            return;
        }
        if (BuyNextLevel(*this->Building(), *user, this)) {
            UpdateTextContent();
        }
    }

    void UpdateTextContent() {
        this->UpdateTextContainer();
        if (!this->Building() || this->Building()->IsMaxLevel()) {
            return;  // the texts keep what they showed
        }
        ShowLevelValues(this->Building()->CurrentLevelData(), this->Building()->NextLevelData());
    }

protected:
    virtual const char* DisplayedName() const = 0;
    virtual void ShowLevelValues(const LevelData& current, const LevelData& next) = 0;

    void OnCreate() override {
        if (this->Heading()) {
            this->Heading()->SetName(DisplayedName());
        }
        if (this->BuyButton()) {
            this->Keep(
                this->BuyButton()->Clicked().Add(this, &SellingBuildingPopup::HandleButtonClick));
        }
        if (auto* assets = Engine::AssetDatabase::Current()) {
            this->Keep(assets->Reloaded().Add(this, &SellingBuildingPopup::HandleTuningEdit));
        }
    }
    // A level table edited while the game runs: the card shows the new one.
    void HandleTuningEdit(Engine::Asset&) { UpdateTextContent(); }
    void OnBuildingAssigned() override {
        this->Keep(
            this->Building()->LevelChanged().Add(this, &SellingBuildingPopup::UpdateTextContent));
        UpdateTextContent();
    }
};

// The home's card says what the next level opens ("Opens the grove"): a
// bare island level reads as nothing to a new player. A level without its
// text shows "{current} + {gain}" of the island level.
class HomeBuildingPopup final : public SellingBuildingPopup<HomeBuilding> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingPopup::Reflect(self, v);
        v.Field("_maxLevelChangeText", self._maxLevelChangeText);
        v.Field("_levelOpensTexts", self._levelOpensTexts);
    }

protected:
    const char* DisplayedName() const override { return "building.home"; }
    void ShowLevelValues(const LevelData& current, const LevelData& next) override;

private:
    Engine::Ref<Engine::Text> _maxLevelChangeText;
    // Entry n: what home level n opens; the first entry (level 0) is never shown.
    std::vector<std::string> _levelOpensTexts;
};

class MinionBuildingPopup final : public SellingBuildingPopup<MinionBuilding> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingPopup::Reflect(self, v);
        v.Field("_minionsAmountText", self._minionsAmountText);
        v.Field("_harvestBonusText", self._harvestBonusText);
    }

protected:
    const char* DisplayedName() const override { return "building.minion"; }
    void ShowLevelValues(const LevelData& current, const LevelData& next) override;

private:
    Engine::Ref<Engine::Text> _minionsAmountText;
    Engine::Ref<Engine::Text> _harvestBonusText;
};

// The shop's card says how far the upgrades go at the next level, in its
// editor text ("Upgrades up to level {1}"); without one, "{current} + {gain}".
class ShopBuildingPopup final : public SellingBuildingPopup<ShopBuilding> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingPopup::Reflect(self, v);
        v.Field("_maxLevelChangeText", self._maxLevelChangeText);
        v.Field("_limitText", self._limitText);
    }

protected:
    const char* DisplayedName() const override { return "building.shop"; }
    void ShowLevelValues(const LevelData& current, const LevelData& next) override;

private:
    Engine::Ref<Engine::Text> _maxLevelChangeText;
    std::string _limitText;
};

// The juice processor's own popup sells nothing: it shows its name, its
// level and the rate at which the exchange beside it turns juice into coins.
// Its levels are sold on the exchange card (JuiceProcessorUpgradeRow).
class JuiceProcessorBuildingPopup final : public BuildingPopup<JuiceProcessorBuilding> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingPopup::Reflect(self, v);
        v.Field("_rateText", self._rateText);
    }

protected:
    void OnCreate() override;
    void OnBuildingAssigned() override {}
    void Refresh() override;

private:
    Engine::Ref<Engine::Text> _rateText;
    uint32_t _shownRate = 0;
    bool _rateShown = false;
};

// The exchange card's row with the processor's next level: the rate now and
// after it, and a buy button with its price, refreshed every frame; once the
// table's last level is reached, a max-level text in their place. The
// processor's level is sold here, where its rate is read, not on a card of
// its own.
class JuiceProcessorUpgradeRow final : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_buyButtonController", self._buyButtonController);
        v.Field("_rateChangeText", self._rateChangeText);
        v.Field("_offerContainer", self._offerContainer);
        v.Field("_maxLevelTextContainer", self._maxLevelTextContainer);
    }

    const std::shared_ptr<JuiceProcessorBuilding>& Building() const { return _building; }
    // Buys the next level through the building, so that its view grows the
    // new look in; a refused purchase leaves the row as it was.
    void HandleButtonClick();

protected:
    void OnCreate() override;
    void OnFrame() override { Refresh(); }

private:
    void Refresh();

    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<BuildingBuyButtonController> _buyButtonController;
    Engine::Ref<Engine::Text> _rateChangeText;
    Engine::Ref<Engine::SceneObject> _offerContainer;
    Engine::Ref<Engine::SceneObject> _maxLevelTextContainer;
    std::shared_ptr<JuiceProcessorBuilding> _building;
    // The rates shown, so that unchanged numbers write nothing.
    int64_t _shownRate = -1;
    int64_t _shownNextRate = -1;
};

}  // namespace Zembrin::Bramblewick::Buildings
