/*
 * Links the sound and vibration settings in the player's profile to two switches and to the
 * device. Each switch starts from the profile's value and writes later changes back to it. The
 * device controller listens to the same profile values and applies them to audio and haptics, so a
 * switch reaches the device by way of the profile and not directly.
 */
#include "game/screens/SettingsPopup.h"

#include "engine/core/Exceptions.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"

namespace Zembrin::Bramblewick::Screens {

using Tessel::Backbone::Users::User;
using Tessel::Backbone::Users::UserCarrier;

namespace {
// Throws both for no carrier and for a carrier with no current profile, so callers can use the
// result without checks of their own.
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
    _audioSettingsComponent =
        ProfileOf(_userCarrier)
            .GetComponent<Tessel::Backbone::Users::Components::AudioSettingsComponent>();
    auto& state = Require(_toggle).State();
    // The component is fetched before this, as the handler writes to it. If copying the profile's
    // value in below raises a change, the handler writes that same value back: off stays off.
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
    // Same order as in the sound switch: component, subscription, then the starting value.
    Keep(state.ValueChanged().Add(this, &VibrationsToggleController::ApplyVibrationsState));
    state = _vibrationComponent->IsOn.Value();
}

void VibrationsToggleController::ApplyVibrationsState(bool state) {
    _vibrationComponent->IsOn = state;
}

// --- The device -----------------------------------------------------------------------

void DeviceSettingsController::OnStart() {
    const User& user = ProfileOf(_userCarrier);
    _audio = user.GetComponent<Tessel::Backbone::Users::Components::AudioSettingsComponent>();
    _vibration = user.GetComponent<Users::VibrationSettings::VibrationSettingsComponent>();
    Keep(_audio->MasterState.ValueChanged().Add(this, &DeviceSettingsController::ApplySound));
    Keep(_vibration->IsOn.ValueChanged().Add(this, &DeviceSettingsController::ApplyVibration));
    // Applies the values the profile already holds; without these two calls, a profile with sound
    // off could stay audible until the setting next changed.
    ApplySound(_audio->MasterState.Value());
    ApplyVibration(_vibration->IsOn.Value());
}

void DeviceSettingsController::OnDestroyed() {
    // The device's defaults again, for whatever runs after this scene.
    Engine::Audio::SetMuted(false);
    Engine::Haptics::SetEnabled(true);
}

void DeviceSettingsController::ApplySound(bool on) {
    // The setting says on and the device takes muted, hence the negation: on gives
    // SetMuted(false).
    Engine::Audio::SetMuted(!on);
}

void DeviceSettingsController::ApplyVibration(bool on) {
    Engine::Haptics::SetEnabled(on);
}

}  // namespace Zembrin::Bramblewick::Screens
