/*
 * Carries the sound, vibration and language settings between the player's profile, the popup's
 * controls and the device. The two toggle controllers do not touch the device: they copy the
 * profile's value into the toggle, then write later switches back. DeviceSettingsController
 * listens to the same profile components and passes their values on to audio and haptics. Language
 * takes a shorter path, as LanguageSwitchController both remembers the locale in the profile and
 * sees that it is chosen.
 */
#include "game/screens/SettingsPopup.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/platform/Localization.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"

namespace Zembrin::Bramblewick::Screens {

using Tessel::Backbone::Users::User;
using Tessel::Backbone::Users::UserCarrier;

namespace {
// Callers keep the shared component pointers they get from this user, not the reference itself.
const User& ProfileOf(const UserCarrier* carrier) {
    if (!carrier || !carrier->Current) {
        throw Engine::NullReference("There is no player profile to read the settings from");
    }
    return *carrier->Current;
}

Tessel::UI::SimpleToggle& Require(const Engine::Ref<Tessel::UI::SimpleToggle>& toggle) {
    if (!toggle) {
        throw Engine::NullReference("The settings switch has no toggle");
    }
    return *toggle;
}
}  // namespace

// --- The switches -----------------------------------------------------------------

void MasterSoundToggleController::OnStart() {
    // The component is fetched before the toggle is touched, because ApplyMasterState uses the
    // pointer unchecked and can run as soon as the toggle's value is set.
    _audioSettingsComponent =
        ProfileOf(_userCarrier)
            .GetComponent<Tessel::Backbone::Users::Components::AudioSettingsComponent>();
    auto& state = Require(_toggle).State();
    Keep(state.ValueChanged().Add(this, &MasterSoundToggleController::ApplyMasterState));
    state = _audioSettingsComponent->MasterState.Value();
}

void MasterSoundToggleController::ApplyMasterState(bool state) {
    _audioSettingsComponent->MasterState = state;
}

void VibrationsToggleController::OnStart() {
    _vibrationComponent = ProfileOf(_userCarrier)
                              .GetComponent<Users::VibrationSettings::VibrationSettingsComponent>();
    auto& state = Require(_toggle).State();
    Keep(state.ValueChanged().Add(this, &VibrationsToggleController::ApplyVibrationsState));
    // With the handler already added, this assignment can call it at once; it then only writes
    // back the value just read from the profile.
    state = _vibrationComponent->IsOn.Value();
}

void VibrationsToggleController::ApplyVibrationsState(bool state) {
    _vibrationComponent->IsOn = state;
}

// --- The language -------------------------------------------------------------------

void LanguageSwitchController::OnStart() {
    _localization = ProfileOf(_userCarrier)
                        .GetComponent<Tessel::Backbone::Users::Components::LocalizationComponent>();
    ShowChosen();
}

void LanguageSwitchController::ShowChosen() {
    const Engine::Locale* chosen = Engine::Localization::ChosenLocale();
    if (_nameText) {
        // With no locale chosen the label is emptied, so it does not keep an outdated name.
        _nameText->SetText(chosen ? chosen->name : std::string());
    }
}

void LanguageSwitchController::SwitchLanguage() {
    const auto& offered = Engine::Localization::OfferedLocales();
    // Without this return, offered[next] below would read element 0 of an empty list.
    if (offered.empty()) {
        return;
    }
    const Engine::Locale* chosen = Engine::Localization::ChosenLocale();
    // Stays 0 when no locale is chosen or the chosen one is not offered, so the press lands on the
    // first language. With three offered and the last chosen, i = 2 gives (2 + 1) % 3 = 0 and the
    // row wraps round.
    size_t next = 0;
    for (size_t i = 0; chosen && i < offered.size(); ++i) {
        if (offered[i] == *chosen) {
            next = (i + 1) % offered.size();
        }
    }
    ChooseLanguage(offered[next].key.Code());
}

void LanguageSwitchController::ChooseLanguage(const std::string& code) {
    const Engine::Locale* locale = Engine::Localization::FindLocale({code});
    // An unknown code, or a call before OnStart has set _localization, leaves the current language
    // as it is.
    if (!locale || !_localization) {
        Engine::Log::Warning("The game offers no language \"" + code + "\"", this);
        return;
    }
    // Remembered and chosen: the texts change as the locale does.
    _localization->RememberLocale(*locale);
    // Asked after RememberLocale, so a locale that is already in effect is not chosen a second
    // time. The null test comes first because the comparison dereferences the pointer.
    if (!Engine::Localization::ChosenLocale() ||
        !(*Engine::Localization::ChosenLocale() == *locale)) {
        Engine::Localization::ChooseLocale(locale->key);
    }
    // Written at once, as a purchase is: a choice of language is progress
    // the player would miss.
    if (_userCarrier && _userCarrier->Current) {
        _userCarrier->Current->NoteProgress();
    }
    // The label is read back from the chosen locale, not from the requested one, so it shows what
    // is in effect.
    ShowChosen();
}

// --- The device -----------------------------------------------------------------------

void DeviceSettingsController::OnStart() {
    const User& user = ProfileOf(_userCarrier);
    _audio = user.GetComponent<Tessel::Backbone::Users::Components::AudioSettingsComponent>();
    _vibration = user.GetComponent<Users::VibrationSettings::VibrationSettingsComponent>();
    Keep(_audio->MasterState.ValueChanged().Add(this, &DeviceSettingsController::ApplySound));
    Keep(_vibration->IsOn.ValueChanged().Add(this, &DeviceSettingsController::ApplyVibration));
    // The subscriptions report only later changes, so the values already in the profile are
    // applied here by hand.
    ApplySound(_audio->MasterState.Value());
    ApplyVibration(_vibration->IsOn.Value());
}

// Mute and haptics are set through static calls, not held by this component, so its settings would
// otherwise outlast it.
void DeviceSettingsController::OnDestroyed() {
    // The device's defaults again, for whatever runs after this scene.
    Engine::Audio::SetMuted(false);
    Engine::Haptics::SetEnabled(true);
}

void DeviceSettingsController::ApplySound(bool on) {
    // The sense turns round here: the profile stores sound on, the engine takes muted, so true
    // becomes SetMuted(false).
    Engine::Audio::SetMuted(!on);
}

void DeviceSettingsController::ApplyVibration(bool on) {
    Engine::Haptics::SetEnabled(on);
}

}  // namespace Zembrin::Bramblewick::Screens
