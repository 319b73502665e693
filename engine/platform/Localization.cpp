#include "engine/platform/Localization.h"

#include <optional>

namespace Engine {

namespace {
struct LocalizationState {
    std::vector<Locale> available{{{"en"}, "English"}};
    std::optional<LocaleIdentifier> selected;
};
LocalizationState& State() {
    static LocalizationState state;
    return state;
}
}  // namespace

const std::vector<Locale>& Localization::AvailableLocales() {
    return State().available;
}

void Localization::SetAvailableLocales(std::vector<Locale> locales) {
    State().available = std::move(locales);
    if (State().selected && !FindLocale(*State().selected)) {
        State().selected.reset();
    }
}

const Locale* Localization::FindLocale(const LocaleIdentifier& identifier) {
    for (const auto& locale : State().available) {
        if (locale.Identifier == identifier) {
            return &locale;
        }
    }
    return nullptr;
}

const Locale* Localization::SelectedLocale() {
    return State().selected ? FindLocale(*State().selected) : nullptr;
}

bool Localization::SetSelectedLocale(const LocaleIdentifier& identifier) {
    if (!FindLocale(identifier)) {
        return false;
    }
    State().selected = identifier;
    return true;
}

}  // namespace Engine
