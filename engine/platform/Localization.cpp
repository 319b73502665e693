/*
 * Turns text keys, numbers and capitals into what the chosen language shows, and picks a language
 * from the device's preferences. One shared state holds the offered locales, their tables, the
 * choice and the change event. Compose finds a pattern through LanguageOf and TextIn, fills its
 * placeholders through Argument, and capitalises the result last. SetLanguages replaces the
 * tables, so pointers obtained from FindLocale, ChosenLocale or BestFor must not be kept across
 * it. DeviceLanguages yields codes that BestFor can match, and its result takes effect only when
 * its key is passed to ChooseLocale.
 */
#include "engine/platform/Localization.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {

namespace {
LocaleTexts WithoutTexts(Locale locale) {
    LocaleTexts language;
    language.locale = std::move(locale);
    return language;
}

// `available` repeats the locales of `languages` in the same order, and SetLanguages rebuilds both
// together. Until it is called there is English without texts, so Compose shows keys as written.
struct LocalizationState {
    std::vector<Locale> available{{{"en"}, "English"}};
    std::vector<LocaleTexts> languages{WithoutTexts({{"en"}, "English"})};
    std::optional<LocaleKey> selected;
    Event<> changed;
};
LocalizationState& State() {
    static LocalizationState state;
    return state;
}

// An explicit key wins over the chosen one. A key that matches no language gives the first
// language, and null comes back only when there are no languages, which the formatting helpers
// answer with built-in separators.
const LocaleTexts* LanguageOf(const LocaleKey* in) {
    auto& s = State();
    const LocaleKey* key = in ? in : s.selected ? &*s.selected : nullptr;
    if (key) {
        for (const auto& language : s.languages) {
            if (language.locale.key == *key) {
                return &language;
            }
        }
    }
    return s.languages.empty() ? nullptr : &s.languages.front();
}

const std::string* TextIn(const LocaleTexts* language, std::string_view key) {
    if (!language) {
        return nullptr;
    }
    auto it = language->texts.find(std::string(key));
    return it == language->texts.end() ? nullptr : &it->second;
}

// The first group takes what is left over from groups of three, or three digits when nothing is
// left over. 1234567 has 7 digits, so the head is "1", then ",234" and ",567" follow.
std::string Grouped(uint64_t magnitude, const LocaleTexts* language) {
    std::string digits = std::to_string(magnitude);
    const int from = language ? language->groupingFrom : 4;
    const std::string separator = language ? language->thousandsSeparator : ",";
    // A groupingFrom below 4 counts as 4, since three digits or fewer have nothing to separate.
    // With 5, 1000 stays "1000" and 10000 becomes "10,000".
    if (separator.empty() || static_cast<int>(digits.size()) < std::max(from, 4)) {
        return digits;
    }
    std::string out;
    const size_t head = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, head);
    for (size_t i = head; i < digits.size(); i += 3) {
        out += separator;
        out.append(digits, i, 3);
    }
    return out;
}

std::string Number(int64_t value, const LocaleTexts* language) {
    // Negating as unsigned also works for the lowest int64_t, whose magnitude does not fit in the
    // signed type.
    const uint64_t magnitude =
        value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string out = value < 0 ? "-" : "";
    out += Grouped(magnitude, language);
    return out;
}

// The sign is written apart from the digits, because the whole part alone would lose it: -5 has
// magnitude 5, giving "-", "0", the separator and "5", so "-0.5".
std::string Tenths(int64_t tenths, const LocaleTexts* language) {
    const uint64_t magnitude =
        tenths < 0 ? uint64_t(0) - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
    std::string out = tenths < 0 ? "-" : "";
    out += Grouped(magnitude / 10, language);
    out += language ? language->decimalSeparator : ".";
    out += static_cast<char>('0' + magnitude % 10);
    return out;
}

std::string Upper(std::string_view text, const LocaleTexts* language) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool special = false;
        // Special capitals are tried before the single-letter tables, because they can match
        // several bytes and write more than one letter. The first matching entry wins, so its
        // order in the list matters. An empty `from` is skipped, as it would match without moving
        // `i` forward.
        if (language) {
            for (const auto& [from, to] : language->specialUpperCase) {
                if (!from.empty() && text.substr(i, from.size()) == from) {
                    out += to;
                    i += from.size();
                    special = true;
                    break;
                }
            }
        }
        if (special) {
            continue;
        }
        char32_t c = NextCodepoint(text, i);
        if (c >= U'a' && c <= U'z') {
            c = c - U'a' + U'A';
        } else if (language && c >= 0x80) {
            // The position in lowerCase is the index into upperCase. A letter missing from the
            // first, or beyond the end of the second, stays as it is.
            const size_t at = language->lowerCase.find(c);
            if (at != std::u32string::npos && at < language->upperCase.size()) {
                c = language->upperCase[at];
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string Argument(const TextArgument& a, const LocaleTexts* language, const LocaleKey* in) {
    switch (a.kind) {
        case TextArgument::Kind::Number:
            return Number(a.number, language);
        case TextArgument::Kind::Tenths:
            return Tenths(a.number, language);
        case TextArgument::Kind::Key:
            // The nested text gets no arguments, so its own placeholders stay as written and the
            // recursion stops one level down. It is not capitalised here, as the outer Compose
            // does that for the whole result.
            return Localization::Compose(a.text, {}, false, in);
        case TextArgument::Kind::Plain:
            break;
    }
    return a.text;
}
}  // namespace

const std::vector<Locale>& Localization::OfferedLocales() {
    return State().available;
}

void Localization::SetOfferedLocales(std::vector<Locale> locales) {
    std::vector<LocaleTexts> languages;
    for (auto& locale : locales) {
        languages.push_back(WithoutTexts(std::move(locale)));
    }
    SetLanguages(std::move(languages));
}

// A choice that is no longer offered is dropped, after which LanguageOf falls back to the first
// language. Changed is not raised, so listeners hear nothing of new tables.
void Localization::SetLanguages(std::vector<LocaleTexts> languages) {
    auto& s = State();
    s.available.clear();
    for (const auto& language : languages) {
        s.available.push_back(language.locale);
    }
    s.languages = std::move(languages);
    // FindLocale searches `available`, so this check has to come after the list is refilled.
    if (s.selected && !FindLocale(*s.selected)) {
        s.selected.reset();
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
    auto& s = State();
    const bool changed = !s.selected || !(*s.selected == identifier);
    s.selected = identifier;
    if (changed) {
        // Raised after `selected` is set, so a listener that composes its text again already gets
        // the new language. Choosing the current locale again raises nothing.
        s.changed.Raise();
    }
    return true;
}

EventView<> Localization::Changed() {
    return State().changed;
}

std::string Localization::Compose(std::string_view key, std::span<const TextArgument> arguments,
                                  bool upper, const LocaleKey* in) {
    const LocaleTexts* language = LanguageOf(in);
    const std::string* found = TextIn(language, key);
    // Only the pattern comes from the fallback: numbers and capitals still follow `language`. An
    // entry with an empty text counts as found and gives an empty result.
    if (!found && !State().languages.empty()) {
        found = TextIn(&State().languages.front(), key);
    }
    const std::string_view pattern = found ? std::string_view(*found) : key;
    std::string out;
    out.reserve(pattern.size() + 8);
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "{n}" with a single digit n names an argument; anything else stays.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            std::isdigit(static_cast<unsigned char>(pattern[i + 1]))) {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '0');
            // A placeholder without a matching argument is copied as written: with one argument,
            // "{0} of {1}" keeps its "{1}". After a replacement, adding 2 here and 1 in the loop
            // steps over all three characters. Inserted text is not scanned again, so braces
            // inside an argument are harmless.
            if (n < arguments.size()) {
                out += Argument(arguments[n], language, in);
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return upper ? Upper(out, language) : out;
}

bool Localization::HasText(std::string_view key, const LocaleKey* in) {
    return TextIn(LanguageOf(in), key) != nullptr;
}

std::string Localization::FormatNumber(int64_t value, const LocaleKey* in) {
    return Number(value, LanguageOf(in));
}

std::string Localization::FormatTenths(int64_t tenths, const LocaleKey* in) {
    return Tenths(tenths, LanguageOf(in));
}

std::string Localization::UpperCase(std::string_view text, const LocaleKey* in) {
    return Upper(text, LanguageOf(in));
}

#ifdef __EMSCRIPTEN__
// The browser's languages, best first, joined by ':' as UTF-8 into `target`
// (a null target asks the length).
// clang-format off
EM_JS(int, BrowserLanguages, (char* target), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                      : [navigator.language || ""];
    const bytes = new TextEncoder().encode(list.join(":"));
    if (target) {
        HEAPU8.set(bytes, target);
    }
    return bytes.length;
});
// clang-format on
#endif

std::vector<std::string> Localization::DeviceLanguages() {
    std::string joined;
#ifdef __EMSCRIPTEN__
    // The first call only asks for the length in bytes, so the string has room before the second
    // call fills it.
    joined.resize(static_cast<size_t>(BrowserLanguages(nullptr)));
    BrowserLanguages(joined.data());
#else
    // As the desktop's programs read them: LANGUAGE (a list) counts only
    // beside a locale that is set, LC_ALL overrides LC_MESSAGES and LANG.
    auto get = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    std::string messages = get("LC_ALL");
    if (messages.empty()) {
        messages = get("LC_MESSAGES");
    }
    if (messages.empty()) {
        messages = get("LANG");
    }
    const std::string list = get("LANGUAGE");
    joined = !list.empty() && !messages.empty() && messages != "C" && messages != "POSIX"
                 ? list + ":" + messages
                 : messages;
#endif
    // Splits at each colon, then trims every piece to a plain code: "de:fr:en_US.UTF-8" gives
    // "de", "fr" and "en-US". Empty pieces, "C" and "POSIX" name no language and are dropped, so
    // the list may be empty.
    std::vector<std::string> codes;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find(':', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        std::string code = joined.substr(start, end - start);
        // "de_AT.UTF-8@euro" is "de-AT".
        code = code.substr(0, code.find_first_of(".@"));
        std::replace(code.begin(), code.end(), '_', '-');
        if (!code.empty() && code != "C" && code != "POSIX") {
            codes.push_back(code);
        }
        start = end + 1;
    }
    return codes;
}

// Preferences are tried in order, and a shared language for an earlier one beats an exact match
// for a later one. With "en" and "pt-BR" offered, the preferences "pt-PT", "en" give "pt-BR".
const Locale* Localization::BestFor(const std::vector<std::string>& preferred) {
    // Codes compare without case; "de-AT" and "de" share the language "de".
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    auto language = [](std::string_view code) { return code.substr(0, code.find('-')); };
    for (const std::string& wanted : preferred) {
        const Locale* sameLanguage = nullptr;
        for (const auto& locale : State().available) {
            if (same(locale.key.Code(), wanted)) {
                return &locale;
            }
            // Only the first offered locale of the same language is remembered, and the search
            // goes on because an exact match may still follow.
            if (!sameLanguage && same(language(locale.key.Code()), language(wanted))) {
                sameLanguage = &locale;
            }
        }
        if (sameLanguage) {
            return sameLanguage;
        }
    }
    return nullptr;
}

}  // namespace Engine
