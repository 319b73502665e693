/*
 * Keeps the player's vibration switch as a profile component. The creator asset carries the
 * starting value and makes the component, which takes that value over when its model is set.
 * Saving and loading go through a small state record that holds only the flag. A saved payload has
 * to be applied after the model is set, or the starting value replaces it.
 */
#pragma once

#include "framework/backbone/components/SettingsComponents.h"

namespace Zembrin::Bramblewick::Users::VibrationSettings {

using namespace Zembrin::Tessel::Backbone;
using namespace Zembrin::Tessel::Backbone::Users;

class VibrationSettingsComponent;

class VibrationSettingsComponentCreator final : public UserComponentCreator {
public:
    bool IsOn() const { return _isOn; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // The base's fields are visited first, then this class adds its own.
        UserComponentCreator::Reflect(self, v);
        v.Field("_isOn", self._isOn);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    bool _isOn = true;
};

struct VibrationSettingsState final : IState<VibrationSettingsComponent, ContentTable> {
    bool IsOn = false;

    void Copy(const VibrationSettingsComponent& component) override;
    VibrationSettingsComponent& Paste(VibrationSettingsComponent& component,
                                      ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("IsOn", self.IsOn);
    }
};

class VibrationSettingsComponent final : public UserComponent<VibrationSettingsComponentCreator> {
public:
    VibrationSettingsComponent();

    Reactive<bool> IsOn{false};

    // The base's payload is passed along, so this record joins it.
    SerializableQueue<std::string> GetPayload() const override {
        return Tessel::Backbone::Users::Components::PayloadWith<VibrationSettingsState>(
            *this, Saveable::GetPayload());
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override {
        Tessel::Backbone::Users::Components::ApplyFrontRecord<VibrationSettingsState>(
            *this, payload, caretaker, "the vibration setting");
    }

private:
    // Runs whenever a model is set and overwrites the current flag; until then IsOn is false, even
    // if the creator says true.
    void OnModelSet() { IsOn = SpecificModel()->IsOn(); }
};

}  // namespace Zembrin::Bramblewick::Users::VibrationSettings
