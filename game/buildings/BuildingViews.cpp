/*
 * Opens and closes the juice processor's exchange popup as its pad is entered and left, and shows
 * the gold that popup adds. With a spawner, the steps go to the card stand, which calls back
 * through the exchange card; without one, the view calls its own open and close methods. The popup
 * reference and the gold connection belong to one popup at a time and are dropped together.
 */
#include "game/buildings/BuildingViews.h"

#include "game/buildings/JuiceExchange.h"
#include "game/shared/FloatingTexts.h"

namespace Zembrin::Bramblewick::Buildings {

void JuiceProcessorBuildingView::Initialize() {
    if (!juiceExchangeZone) {
        Engine::Log::Warning("The juice processor has no exchange zone", this);
        return;
    }
    Keep(juiceExchangeZone->Entered().Add(this, &JuiceProcessorBuildingView::EnteredPad));
    Keep(juiceExchangeZone->Exited().Add(this, &JuiceProcessorBuildingView::LeftPad));
}

void JuiceProcessorBuildingView::EnteredPad() {
    if (BuildingCardStand* stand = Stand()) {
        stand->Entered(_exchangeCard);
    } else {
        OpenExchangePopup();  // tells that it has no spawner
    }
}

void JuiceProcessorBuildingView::LeftPad() {
    if (BuildingCardStand* stand = Stand()) {
        stand->Left(_exchangeCard);
    } else {
        CloseExchangePopup();
    }
}

void JuiceProcessorBuildingView::OnDestroyed() {
    BuildingView::OnDestroyed();
    // MadeStand, not Stand, so that destruction does not make a stand just to leave it. The base
    // has forgotten only the building's own card; this card is a member too and must not be called
    // once the view is gone.
    if (BuildingCardStand* stand = MadeStand()) {
        stand->Forget(_exchangeCard);
    }
}

void JuiceProcessorBuildingView::OnStart() {
    if (GetUserCarrier() && GetUserCarrier()->Current) {
        // Without a profile _audio stays null, and floating gold then makes no sound.
        _audio = GetUserCarrier()
                     ->Current
                     ->GetComponent<Tessel::Backbone::Users::Components::AudioSettingsComponent>();
    }
}

void JuiceProcessorBuildingView::OpenExchangePopup() {
    if (!Spawner() || !_exchangePopup) {
        Engine::Log::Warning("The juice processor has no exchange popup or no spawner", this);
        return;
    }
    // One still open closes first: its coins must not come here twice.
    CloseExchangePopup();
    auto* popup = Spawner()->CreatePopup<Harvesting::JuiceExchangePopup>(*_exchangePopup);
    _currentExchangePopup = popup;
    _goldConnection = popup->OnAddGold().Add(this, &JuiceProcessorBuildingView::AddFloatingGold);
    Own(popup->Show());
    // The processor's request for its tutorial works once, on a popup with a
    // guide whose sell button lights: with no juice worth a coin it waits.
    if (Building()->ShouldShowTutorialOnNextPopupOpen() && popup->TutorialController &&
        popup->TutorialController->TargetTakesPress()) {
        Own(popup->TutorialController->ShowTutorial());
        Building()->SetShouldShowTutorialOnNextPopupOpen(false);
    }
}

void JuiceProcessorBuildingView::CloseExchangePopup() {
    _goldConnection.Disconnect();
    Harvesting::JuiceExchangePopup* popup = _currentExchangePopup.Get();
    // Cleared before the popup closes, so that a nested call finds nothing to close again.
    _currentExchangePopup = nullptr;
    if (popup && !popup->IsClosing()) {
        Own(popup->CloseAndDestroy());
    }
}

void JuiceProcessorBuildingView::AddFloatingGold(uint32_t value) {
    if (_floatingGold && _floatingGoldPosition) {
        _floatingGold->Initialize(_floatingGoldPosition->Position(), value);
    }
    // The switch is read on each call, so a change made while the popup is open counts from the
    // next gold.
    if (_audioSource && _audio && _audio->MasterState.Value()) {
        _audioSource->Play();
    }
}

}  // namespace Zembrin::Bramblewick::Buildings
