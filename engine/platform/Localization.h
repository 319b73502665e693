#pragma once

#include <string>
#include <vector>

namespace Engine {

// A locale's identifier: its code, "en" or "pt-BR".
struct LocaleKey {
    std::string code;

    const std::string& Code() const { return code; }
    bool operator==(const LocaleKey&) const = default;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("m_Code", self.code);
    }
};

struct Locale {
    LocaleKey key;
    std::string name;
    bool operator==(const Locale& other) const { return key == other.key; }
};

// The languages the game offers and the one chosen.
class Localization {
public:
    static const std::vector<Locale>& OfferedLocales();
    static void SetOfferedLocales(std::vector<Locale> locales);
    // The locale with this identifier, or null.
    static const Locale* FindLocale(const LocaleKey& identifier);
    // Null until one is chosen.
    static const Locale* ChosenLocale();
    // Only an available locale can be chosen; returns whether it was.
    static bool ChooseLocale(const LocaleKey& identifier);
};

}  // namespace Engine
