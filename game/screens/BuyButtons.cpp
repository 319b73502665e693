/*
 * Shows a buy button's price and whether it can be used, and passes its click on through an event.
 * Callers decide the clickable state, the price and the maxed look; no balance is checked and no
 * payment taken here.
 */
#include "game/screens/BuyButtons.h"

#include "game/harvesting/FloatingTexts.h"

namespace Zembrin::Bramblewick::Screens {

void BuyButtonController::SetIsClickable(bool state) {
    // Stored first because CurrentOpacity reads it below.
    _isClickable = state;
    if (_shadow) {
        _shadow->SetEnabled(state);
    }
    if (_canvasGroup) {
        _canvasGroup->alpha = CurrentOpacity();
        _canvasGroup->interactable = state;
    }
}

void BuyButtonController::SetPrice(const Tessel::Economics::CurrencyVolume& price) {
    // A price without a currency keeps the icon shown before.
    if (_currencyIcon && price.GetCurrency()) {
        _currencyIcon->sprite = price.GetCurrency()->Icon();
    }
    if (_priceText) {
        _priceText->SetText(std::to_string(price.Volume));
    }
}

void BuyButtonController::HandleClick() {
    if (auto* sounds = Harvesting::UiSoundManger::Instance()) {
        sounds->PlayClickSound();
    }
    Clicked.Raise();
}

void UpgradesBuyButtonController::SetPriceState(bool isMaxLevel) {
    if (_priceContainer) {
        _priceContainer->SetActive(!isMaxLevel);
    }
    if (_maxedContainer) {
        _maxedContainer->SetActive(isMaxLevel);
    }
}

}  // namespace Zembrin::Bramblewick::Screens
