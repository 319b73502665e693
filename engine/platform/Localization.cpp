/*
 * Keeps the offered locales and the chosen key in one static state. The choice is a key, looked up
 * again on each request, so replacing the list cannot leave it dangling. Pointers from FindLocale
 * and ChosenLocale point into the list and must not be kept across SetOfferedLocales.
 */
#include "engine/platform/Localization.h"

#include <optional>

namespace Engine {

namespace {
struct LocalizationState {
    std::vector<Locale> available{{{"en"}, "English"}};
    std::optional<LocaleKey> selected;
};
LocalizationState& State() {
    static LocalizationState state;
    return state;
}
}  // namespace

const std::vector<Locale>& Localization::OfferedLocales() {
    return State().available;
}

void Localization::SetOfferedLocales(std::vector<Locale> locales) {
    State().available = std::move(locales);
    // A choice that the new list lacks is dropped; one it still holds stays chosen.
    if (State().selected && !FindLocale(*State().selected)) {
        State().selected.reset();
    }
}

const Locale* Localization::FindLocale(const LocaleKey& identifier) {
    for (const auto& locale : State().available) {
        if (locale.key == identifier) {
            return &locale;
        }
    }
    return nullptr;
}

const Locale* Localization::ChosenLocale() {
    return State().selected ? FindLocale(*State().selected) : nullptr;
}

bool Localization::ChooseLocale(const LocaleKey& identifier) {
    if (!FindLocale(identifier)) {
        return false;
    }
    State().selected = identifier;
    return true;
}

}  // namespace Engine
