/*
 * Creates the vibration setting and copies its one flag between the live component and its saved
 * state.
 */
#include "game/shared/VibrationSettingsComponent.h"

namespace Zembrin::Bramblewick::Users::VibrationSettings {

std::shared_ptr<IContent> VibrationSettingsComponentCreator::CreateConcreteInstance() {
    return std::make_shared<VibrationSettingsComponent>();
}

VibrationSettingsComponent::VibrationSettingsComponent() {
    // Subscribed in the constructor, so the listener is in place before anyone holding the
    // component can give it a model.
    ModelSet() += Engine::Delegate<>(this, &VibrationSettingsComponent::OnModelSet);
}

void VibrationSettingsState::Copy(const VibrationSettingsComponent& c) {
    IsOn = c.IsOn.Value();
}

VibrationSettingsComponent& VibrationSettingsState::Paste(VibrationSettingsComponent& c,
                                                          ContentTable*) const {
    c.IsOn = IsOn;
    return c;
}

}  // namespace Zembrin::Bramblewick::Users::VibrationSettings
