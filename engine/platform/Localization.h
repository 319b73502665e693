#pragma once

#include <string>
#include <vector>

namespace Engine {

// A locale's identifier: its code, "en" or "pt-BR".
struct LocaleIdentifier {
    std::string m_Code;

    const std::string& Code() const { return m_Code; }
    bool operator==(const LocaleIdentifier&) const = default;

    template <class V>
    void Reflect(V& v) {
        v.Field("m_Code", m_Code);
    }
};

struct Locale {
    LocaleIdentifier Identifier;
    std::string LocaleName;
    bool operator==(const Locale& other) const { return Identifier == other.Identifier; }
};

// The languages the game offers and the one chosen.
class Localization {
public:
    static const std::vector<Locale>& AvailableLocales();
    static void SetAvailableLocales(std::vector<Locale> locales);
    // The locale with this identifier, or null.
    static const Locale* FindLocale(const LocaleIdentifier& identifier);
    // Null until one is chosen.
    static const Locale* SelectedLocale();
    // Only an available locale can be chosen; returns whether it was.
    static bool SetSelectedLocale(const LocaleIdentifier& identifier);
};

}  // namespace Engine
