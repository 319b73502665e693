#include "game/buildings/BuildingPopups.h"

#include <fmt/format.h>

#include "game/harvesting/FloatingTexts.h"

namespace Zembrin::Bramblewick::Buildings {

std::string CurrentPlusGain(int64_t current, int64_t next) {
    const int64_t gain = next - current;
    return gain < 0 ? fmt::format("{} - {}", current, -gain)
                    : fmt::format("{} + {}", current, gain);
}

std::string FillInLevelValues(const std::string& text, int64_t current, int64_t next) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "{0}") == 0 || text.compare(i, 3, "{1}") == 0) {
            out += std::to_string(text[i + 1] == '0' ? current : next);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// --- Buy buttons ---------------------------------------------------------------

void BuyButtonController::SetIsClickable(bool state) {
    _isClickable = state;
    if (_shadow) {
        _shadow->SetEnabled(state);
    }
    if (_canvasGroup) {
        _canvasGroup->alpha = CurrentOpacity();
        _canvasGroup->interactable = state;
    }
}

void BuyButtonController::SetPrice(const CurrencyVolume& price) {
    if (_currencyIcon && price.currency && _currencyIcon->sprite != price.currency->Icon()) {
        _currencyIcon->sprite = price.currency->Icon();
    }
    if (_priceText && (!_priceShown || _shownPrice != price.Volume)) {
        _priceText->SetText(fmt::format("{}", price.Volume));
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
    Clicked.Raise();
}

void BuildingBuyButtonController::SetCurrentLevel(uint32_t level) {
    const int label = level == 0 ? 0 : 1;
    if (label != _shownLabel && LabelText()) {
        LabelText()->SetText(label == 0 ? _buildButtonLabel : _upgradeButtonLabel);
        _shownLabel = label;
    }
}

void NameAndLevelController::SetName(const std::string& value) {
    std::string upper = value;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (_nameText) {
        _nameText->SetText(std::move(upper));
    }
}

void NameAndLevelController::SetLevel(uint32_t level) {
    if (_levelText && (!_levelShown || _shownLevel != level)) {
        _levelText->SetText(fmt::format("{} LVL", level));
        _shownLevel = level;
        _levelShown = true;
    }
}

// --- The popups ----------------------------------------------------------------

void HomeBuildingPopup::ShowLevelValues(const LevelData& current, const LevelData& next) {
    const size_t nextLevel = size_t(Building()->Level()) + 1;
    if (nextLevel < _levelOpensTexts.size() && !_levelOpensTexts[nextLevel].empty()) {
        Show(_maxLevelChangeText.Get(),
             FillInLevelValues(_levelOpensTexts[nextLevel], current.MaxIslandLevel(),
                               next.MaxIslandLevel()));
        return;
    }
    Show(_maxLevelChangeText.Get(),
         CurrentPlusGain(current.MaxIslandLevel(), next.MaxIslandLevel()));
}

void MinionBuildingPopup::ShowLevelValues(const LevelData& current, const LevelData& next) {
    Show(_harvestBonusText.Get(), CurrentPlusGain(current.HarvestBonus(), next.HarvestBonus()));
    Show(_minionsAmountText.Get(), CurrentPlusGain(current.MinionsAmount(), next.MinionsAmount()));
}

void ShopBuildingPopup::ShowLevelValues(const LevelData& current, const LevelData& next) {
    Show(_maxLevelChangeText.Get(),
         _limitText.empty()
             ? CurrentPlusGain(current.UpgradesMaxLevel(), next.UpgradesMaxLevel())
             : FillInLevelValues(_limitText, current.UpgradesMaxLevel(), next.UpgradesMaxLevel()));
}

void JuiceProcessorBuildingPopup::OnCreate() {
    if (Heading()) {
        Heading()->SetName("Juice Processor");
    }
}

void JuiceProcessorBuildingPopup::Refresh() {
    if (!Building()) {
        return;
    }
    if (Heading()) {
        Heading()->SetLevel(Building()->Level());
    }
    const uint32_t rate = Building()->JuiceToGoldRatio();
    if (_rateText && (!_rateShown || rate != _shownRate)) {
        _rateText->SetText(fmt::format("{} juice = 1 coin", rate));
        _shownRate = rate;
        _rateShown = true;
    }
}

void JuiceProcessorUpgradeRow::OnCreate() {
    auto* user = _userCarrier ? _userCarrier->Current.get() : nullptr;
    if (!user) {
        Engine::Log::Error("The processor's upgrade row has no profile to sell to", this);
        return;
    }
    if (auto buildings = user->GetComponent<Users::Buildings::BuildingsComponent>()) {
        _building = buildings->JuiceProcessor();
    }
    if (_buyButtonController) {
        Keep(_buyButtonController->Clicked.Add(this, &JuiceProcessorUpgradeRow::HandleButtonClick));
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
    if (max) {
        return;
    }
    auto* user = _userCarrier ? _userCarrier->Current.get() : nullptr;
    if (_buyButtonController) {
        OfferNextLevel(*_buyButtonController, *_building,
                       user && _building->CanIncreaseLevel(*user));
    }
    const int64_t rate = _building->JuiceToGoldRatio();
    const int64_t next = _building->NextLevelData().JuiceToGoldRatio();
    if (_rateChangeText && (rate != _shownRate || next != _shownNextRate)) {
        _rateChangeText->SetText(fmt::format("{} \u2192 {}", rate, next));
        _shownRate = rate;
        _shownNextRate = next;
    }
}

void JuiceProcessorUpgradeRow::HandleButtonClick() {
    auto* user = _userCarrier ? _userCarrier->Current.get() : nullptr;
    if (_building && user && BuyNextLevel(*_building, *user, this)) {
        Refresh();
    }
}

}  // namespace Zembrin::Bramblewick::Buildings
