#pragma once

#include <cstdint>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "framework/backbone/Reactive.h"
#include "framework/snippets/Panels.h"
#include "game/harvesting/Joystick.h"

namespace Zembrin::Bramblewick::Tutorial::UiHide {

// The interface elements shown while the tutorial runs; a set bit shows it.
enum class UiHideState : int32_t {
    None = 0,
    CurrencyView = 1,
    JoystickView = 2,
    ContainerView = 4,
    SettingsButton = 8,
    HarvestingData = 15,
    UpgradeButton = 16,
    UpgradesTutorial = 31,
    OutfitButton = 32,
    All = 63,
};

constexpr bool Shows(UiHideState state, UiHideState element) {
    return (static_cast<int32_t>(state) & static_cast<int32_t>(element)) != 0;
}

// Shows and hides the interface's panels from one bit set. An element whose
// panel is not placed is left out.
class UiHideController : public Engine::Component {
public:
    Tessel::Backbone::Reactive<UiHideState> State{UiHideState::None};
    // Switch the panels without their fades.
    bool ShouldBeImmediate = false;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_joystickPanel", self._joystickPanel);
        v.Field("_upgradeButton", self._upgradeButton);
        v.Field("_outfitButton", self._outfitButton);
        v.Field("_harvesterContainerView", self._harvesterContainerView);
        v.Field("_settingsButton", self._settingsButton);
        v.Field("_currenciesView", self._currenciesView);
        v.Field("_joystick", self._joystick);
        v.Field("_initialState", self._initialState);
    }

    bool IsVisible() const { return State.Value() != UiHideState::None; }

protected:
    void OnCreate() override;

private:
    void HandleStateChanged(UiHideState state);
    // Run when the joystick's panel has finished switching.
    void HandleJoystickSwitched();

    Engine::Ref<Tessel::UI::Panel> _joystickPanel;
    Engine::Ref<Tessel::UI::Panel> _upgradeButton;
    Engine::Ref<Tessel::UI::Panel> _outfitButton;
    Engine::Ref<Tessel::UI::Panel> _harvesterContainerView;
    Engine::Ref<Tessel::UI::Panel> _settingsButton;
    Engine::Ref<Tessel::UI::Panel> _currenciesView;
    Engine::Ref<Harvesting::Joystick> _joystick;
    UiHideState _initialState = UiHideState::All;
};

}  // namespace Zembrin::Bramblewick::Tutorial::UiHide
