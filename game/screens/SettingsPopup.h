#pragma once

#include <memory>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/snippets/SmallControls.h"
#include "game/shared/VibrationSettingsComponent.h"

namespace Zembrin::Bramblewick::Screens {

// The settings popup's sound switch: it takes the profile's master sound
// state when it starts and writes every switch back to it.
class MasterSoundToggleController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_toggle", self._toggle);
        v.Field("_userCarrier", self._userCarrier);
    }

    void ApplyMasterState(bool state);

protected:
    void OnStart() override;

private:
    Engine::Ref<Tessel::UI::SimpleToggle> _toggle;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<Tessel::Backbone::Users::Components::AudioSettingsComponent>
        _audioSettingsComponent;
};

// The settings popup's vibration switch, the same way.
class VibrationsToggleController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_toggle", self._toggle);
        v.Field("_userCarrier", self._userCarrier);
    }

    void ApplyVibrationsState(bool state);

protected:
    void OnStart() override;

private:
    Engine::Ref<Tessel::UI::SimpleToggle> _toggle;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<Users::VibrationSettings::VibrationSettingsComponent> _vibrationComponent;
};

// The settings popup's language row: its button shows the chosen language
// in its own words ("Deutsch") and a press moves on to the next language the
// game offers, remembered in the profile; every text on screen follows at
// once.
class LanguageSwitchController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_nameText", self._nameText);
        v.Field("_userCarrier", self._userCarrier);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("SwitchLanguage", &LanguageSwitchController::SwitchLanguage);
    }

    void SwitchLanguage();
    // Chooses the language with this code, as a press that lands on it does.
    void ChooseLanguage(const std::string& code);

protected:
    void OnStart() override;

private:
    void ShowChosen();

    Engine::Ref<Engine::Text> _nameText;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<Tessel::Backbone::Users::Components::LocalizationComponent> _localization;
};

// Puts the profile's switches into effect on the device for as long as the
// game's scene lives: master sound off mutes every sound of the game, and
// vibration off stops every pulse.
class DeviceSettingsController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
    }

protected:
    void OnStart() override;
    void OnDestroyed() override;

private:
    void ApplySound(bool on);
    void ApplyVibration(bool on);

    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    // Held so that the values stay while the profile is replaced.
    std::shared_ptr<Tessel::Backbone::Users::Components::AudioSettingsComponent> _audio;
    std::shared_ptr<Users::VibrationSettings::VibrationSettingsComponent> _vibration;
};

}  // namespace Zembrin::Bramblewick::Screens
