#include "game/tutorial/UiHide.h"

#include "engine/ui/PointerRouter.h"

namespace Zembrin::Bramblewick::Tutorial::UiHide {

void UiHideController::OnCreate() {
    Keep(State.ValueChanged().Add({this, &UiHideController::HandleStateChanged}));
    State = _initialState;
}

void UiHideController::HandleStateChanged(UiHideState state) {
    const bool immediate = ShouldBeImmediate;
    auto apply = [&](const Engine::Ref<Tessel::UI::Panel>& panel, UiHideState element,
                     Tessel::UI::Panel::Callback callback = nullptr) {
        if (Tessel::UI::Panel* p = panel.Get()) {
            // The panel owns its transition; nothing here waits for it.
            p->SetVisibility(Shows(state, element), immediate, std::move(callback)).Forget();
        }
    };
    apply(_joystickPanel, UiHideState::JoystickView, [self = Engine::Ref<UiHideController>(this)] {
        if (UiHideController* controller = self.Get()) {
            controller->HandleJoystickSwitched();
        }
    });
    apply(_upgradeButton, UiHideState::UpgradeButton);
    apply(_outfitButton, UiHideState::OutfitButton);
    apply(_harvesterContainerView, UiHideState::ContainerView);
    apply(_settingsButton, UiHideState::SettingsButton);
    apply(_currenciesView, UiHideState::CurrencyView);
}

void UiHideController::HandleJoystickSwitched() {
    // A finger that still holds the hidden stick would keep the character
    // walking: the stick lets go, its input drops to zero and it hears
    // nothing more from that finger.
    if (!Shows(State.Value(), UiHideState::JoystickView)) {
        Engine::PointerRouter::LetGo(_joystick.Get());
    }
}

}  // namespace Zembrin::Bramblewick::Tutorial::UiHide
