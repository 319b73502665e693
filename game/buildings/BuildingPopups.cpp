/*
 * Fills the building cards and the exchange card's upgrade row. The selling popups supply only
 * their value lines here, which their base class asks for when a building is assigned and when its
 * level changes. The processor's popup and row are refreshed each frame instead, so price, level
 * and rate are remembered once written and rewritten only on change. A click travels from
 * HandleClick through the Clicked event to the subscriber, which makes the purchase.
 */
#include "game/buildings/BuildingPopups.h"

#include <fmt/format.h>

#include "game/shared/FloatingTexts.h"

namespace Zembrin::Bramblewick::Buildings {

void ShowCurrentPlusGain(Engine::Text* text, int64_t current, int64_t next) {
    if (!text) {
        return;
    }
    const int64_t gain = next - current;
    using Engine::TextArgument;
    // The sign is carried by the key, and the number passed is never negative: 5 to 8 passes 5 and
    // 3 to the gain key, 8 to 5 passes 8 and 3 to the loss key.
    gain < 0
        ? text->SetKey("card.current_minus_loss", TextArgument::Of(current),
                       TextArgument::Of(-gain))
        : text->SetKey("card.current_plus_gain", TextArgument::Of(current), TextArgument::Of(gain));
}

void ShowLevelValues(Engine::Text* text, const std::string& key, int64_t current, int64_t next) {
    if (text) {
        text->SetKey(key, Engine::TextArgument::Of(current), Engine::TextArgument::Of(next));
    }
}

// --- Buy buttons ---------------------------------------------------------------

void BuyButtonController::SetIsClickable(bool state) {
    // Set before the rest, because CurrentOpacity reads it to choose the alpha.
    _isClickable = state;
    if (_shadow) {
        _shadow->SetEnabled(state);
    }
    if (_uiGroup) {
        _uiGroup->alpha = CurrentOpacity();
        _uiGroup->interactable = state;
    }
}

void BuyButtonController::SetPrice(const CurrencyVolume& price) {
    if (_currencyIcon && price.currency && _currencyIcon->sprite != price.currency->Icon()) {
        _currencyIcon->sprite = price.currency->Icon();
    }
    // _priceShown lets a first price of 0 through, which would otherwise equal the initial
    // _shownPrice and never be written.
    if (_priceText && (!_priceShown || _shownPrice != price.Volume)) {
        _priceText->SetNumber(price.Volume);
        _shownPrice = price.Volume;
        _priceShown = true;
    }
}

void PlayPurchaseSound() {
    if (auto* sounds = Harvesting::UiSoundManger::Instance()) {
        sounds->PlayRewardSound();
    }
}

void BuyButtonController::HandleClick() {
    if (auto* sounds = Harvesting::UiSoundManger::Instance()) {
        sounds->PlayClickSound();
    }
    _clicked.Raise();
}

void BuildingBuyButtonController::SetCurrentLevel(uint32_t level) {
    const int label = level == 0 ? 0 : 1;
    // The initial -1 matches neither label, so the first call writes. Going from level 1 to 2
    // keeps label 1 and writes nothing.
    if (label != _shownLabel && LabelText()) {
        LabelText()->SetKey(label == 0 ? _buildButtonLabel : _upgradeButtonLabel);
        _shownLabel = label;
    }
}

void NameAndLevelController::SetName(const std::string& value) {
    if (_nameText) {
        _nameText->SetUpperCase(true);
        _nameText->SetKey(value);
    }
}

void NameAndLevelController::SetLevel(uint32_t level) {
    if (_levelText && (!_levelShown || _shownLevel != level)) {
        _levelText->SetKey("card.level", Engine::TextArgument::Of(level));
        _shownLevel = level;
        _levelShown = true;
    }
}

// --- The popups ----------------------------------------------------------------

void HomeBuildingPopup::ShowLevelValues(const LevelData& current, const LevelData& next) {
    // Entries are indexed by the level being bought: a home at level 2 looks up entry 3. A list
    // too short or an empty entry falls through to the plain gain line.
    const size_t nextLevel = size_t(Building()->Level()) + 1;
    if (nextLevel < _levelOpensTexts.size() && !_levelOpensTexts[nextLevel].empty()) {
        // The qualifier is needed: inside the class the member of the same name hides the free
        // function.
        Buildings::ShowLevelValues(_maxLevelChangeText.Get(), _levelOpensTexts[nextLevel],
                                   current.MaxIslandLevel(), next.MaxIslandLevel());
        return;
    }
    ShowCurrentPlusGain(_maxLevelChangeText.Get(), current.MaxIslandLevel(), next.MaxIslandLevel());
}

void MinionBuildingPopup::ShowLevelValues(const LevelData& current, const LevelData& next) {
    ShowCurrentPlusGain(_harvestBonusText.Get(), current.HarvestBonus(), next.HarvestBonus());
    ShowCurrentPlusGain(_minionsAmountText.Get(), current.MinionsAmount(), next.MinionsAmount());
}

void ShopBuildingPopup::ShowLevelValues(const LevelData& current, const LevelData& next) {
    // The limit text is a key given both values, while the fallback works out the difference
    // itself.
    if (_limitText.empty()) {
        ShowCurrentPlusGain(_maxLevelChangeText.Get(), current.UpgradesMaxLevel(),
                            next.UpgradesMaxLevel());
        return;
    }
    Buildings::ShowLevelValues(_maxLevelChangeText.Get(), _limitText, current.UpgradesMaxLevel(),
                               next.UpgradesMaxLevel());
}

void JuiceProcessorBuildingPopup::OnCreate() {
    if (Heading()) {
        Heading()->SetName("building.processor");
    }
}

// Replaces the base version without calling it, so no offer is put on a buy button. AssignBuilding
// calls it once and OnFrame each frame after that.
void JuiceProcessorBuildingPopup::Refresh() {
    if (!Building()) {
        return;
    }
    if (Heading()) {
        Heading()->SetLevel(Building()->Level());
    }
    const uint32_t rate = Building()->JuiceToGoldRatio();
    if (_rateText && (!_rateShown || rate != _shownRate)) {
        _rateText->SetKey("card.processor_rate", Engine::TextArgument::Of(rate));
        _shownRate = rate;
        _rateShown = true;
    }
}

void JuiceProcessorUpgradeRow::OnCreate() {
    auto* user = _userCarrier ? _userCarrier->Current.get() : nullptr;
    if (!user) {
        // Leaving here keeps _building null and the click unconnected, so later Refresh calls
        // return at once.
        Engine::Log::Error("The processor's upgrade row has no profile to sell to", this);
        return;
    }
    if (auto buildings = user->GetComponent<Users::Buildings::BuildingsComponent>()) {
        _building = buildings->JuiceProcessor();
    }
    if (_buyButtonController) {
        Keep(_buyButtonController->Clicked().Add(this,
                                                 &JuiceProcessorUpgradeRow::HandleButtonClick));
    }
    Refresh();
}

void JuiceProcessorUpgradeRow::Refresh() {
    if (!_building) {
        return;
    }
    const bool max = _building->IsMaxLevel();
    ShowIf(_offerContainer.Get(), !max);
    ShowIf(_maxLevelTextContainer.Get(), max);
    if (_buyButtonController) {
        ShowIf(_buyButtonController->Owner(), !max);
    }
    // Stops before NextLevelData is asked for at the last level; the hidden offer keeps its old
    // texts.
    if (max) {
        return;
    }
    auto* user = _userCarrier ? _userCarrier->Current.get() : nullptr;
    if (_buyButtonController) {
        // With no user the button still shows the price but is dimmed and not clickable.
        OfferNextLevel(*_buyButtonController, *_building,
                       user && _building->CanIncreaseLevel(*user));
    }
    const int64_t rate = _building->JuiceToGoldRatio();
    const int64_t next = _building->NextLevelData().JuiceToGoldRatio();
    // One text holds both numbers, so a change in either rewrites it: 10 and 12 becoming 10 and 15
    // counts as a change.
    if (_rateChangeText && (rate != _shownRate || next != _shownNextRate)) {
        _rateChangeText->SetKey("exchange.rate_change", Engine::TextArgument::Of(rate),
                                Engine::TextArgument::Of(next));
        _shownRate = rate;
        _shownNextRate = next;
    }
}

void JuiceProcessorUpgradeRow::HandleButtonClick() {
    auto* user = _userCarrier ? _userCarrier->Current.get() : nullptr;
    // The user is looked up at each click rather than kept from OnCreate. After a purchase the row
    // refreshes at once instead of waiting for the next frame.
    if (_building && user && BuyNextLevel(*_building, *user, this)) {
        Refresh();
    }
}

}  // namespace Zembrin::Bramblewick::Buildings
