#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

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

// What a language says and how it writes numbers and capitals: read from
// its string table, so the browser build needs no locale library.
struct LocaleTexts {
    Locale locale;
    std::string thousandsSeparator = ",";
    std::string decimalSeparator = ".";
    // Numbers of fewer digits than this go ungrouped ("1000" in Spanish).
    int32_t groupingFrom = 4;
    // Codepoint by codepoint: lowerCase[i] becomes upperCase[i].
    std::u32string lowerCase;
    std::u32string upperCase;
    // Letters whose capital is more than one letter ("ß" as "SS").
    std::vector<std::pair<std::string, std::string>> specialUpperCase;
    std::unordered_map<std::string, std::string> texts;
};

// One value a text puts in its "{0}", "{1}": a number the locale writes, a
// number of tenths ("1.5", "1,5"), another text by key, or text as it is.
struct TextArgument {
    enum class Kind : int32_t { Number = 0, Tenths = 1, Key = 2, Plain = 3 };
    Kind kind = Kind::Number;
    int64_t number = 0;
    std::string text;

    static TextArgument Of(int64_t n) { return {Kind::Number, n, {}}; }
    static TextArgument OfTenths(int64_t tenths) { return {Kind::Tenths, tenths, {}}; }
    static TextArgument OfKey(std::string key) { return {Kind::Key, 0, std::move(key)}; }
    static TextArgument OfPlain(std::string text) { return {Kind::Plain, 0, std::move(text)}; }
    bool operator==(const TextArgument&) const = default;
};

// The languages the game offers and the one chosen. The first offered
// language is the one a text missing from another falls back to.
class Localization {
public:
    static const std::vector<Locale>& OfferedLocales();
    // Languages without texts (every key shows as written).
    static void SetOfferedLocales(std::vector<Locale> locales);
    // Languages with their tables; the first is the fallback.
    static void SetLanguages(std::vector<LocaleTexts> languages);
    // The locale with this identifier, or null.
    static const Locale* FindLocale(const LocaleKey& identifier);
    // Null until one is chosen.
    static const Locale* ChosenLocale();
    // Only an available locale can be chosen; returns whether it was. A
    // change of language tells every listener of Changed at once.
    static bool ChooseLocale(const LocaleKey& identifier);
    // Raised by ChooseLocale alone; listeners add and remove themselves.
    static EventView<> Changed();

    // The text of `key` in the chosen language (or `in`), else in the
    // fallback language, else the key as written, with "{0}", "{1}" ...
    // replaced by the arguments and, when asked, in capitals.
    static std::string Compose(std::string_view key, std::span<const TextArgument> arguments = {},
                               bool upper = false, const LocaleKey* in = nullptr);
    // Whether the language (the chosen one unless named) has its own text
    // for `key`.
    static bool HasText(std::string_view key, const LocaleKey* in = nullptr);
    static std::string FormatNumber(int64_t value, const LocaleKey* in = nullptr);
    static std::string FormatTenths(int64_t tenths, const LocaleKey* in = nullptr);
    static std::string UpperCase(std::string_view text, const LocaleKey* in = nullptr);

    // The languages the device prefers, best first, as codes ("de-AT",
    // "fr"): the browser's list, or the desktop's locale settings.
    static std::vector<std::string> DeviceLanguages();
    // The offered locale that serves the first preference it can ("de-AT"
    // takes "de"), or null.
    static const Locale* BestFor(const std::vector<std::string>& preferred);
};

}  // namespace Engine
