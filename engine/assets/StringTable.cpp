/*
 * Loads one language's texts and number and letter rules, and hands sets of languages to the game.
 * LoadContent keeps the texts in file order, ToLocaleTexts turns a table into the form
 * Localization takes, and Install passes on the converted tables. Gaps compares each later table
 * with the first, by key and by placeholders, and only reports.
 */
#include "engine/assets/StringTable.h"

#include <algorithm>
#include <unordered_set>

#include "engine/assets/FieldLoader.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Localization.h"
#include "engine/serialization/Json.h"

namespace Engine {

namespace {
// The "{n}" a text names, in order and each once.
std::vector<char> Placeholders(const std::string& text) {
    std::vector<char> found;
    // Adding to i instead of subtracting from size() keeps texts shorter than three characters
    // from wrapping round. "{1} of {0}, {1}" gives 1, 0, 1 and in the end 0, 1; "{10}" does not
    // count, as only one digit fits.
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9') {
            found.push_back(text[i + 1]);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
}  // namespace

void StringTable::LoadContent(const JsonValue& document, AssetLoadContext& context) {
    Asset::LoadContent(document, context);
    const JsonValue* texts = document.Find("texts");
    // Without texts the load ends here, so the checks of locale and capitals below do not run.
    if (!texts || !texts->IsObject()) {
        context.Problem("texts", "expected an object of texts by key");
        return;
    }
    std::unordered_set<std::string> seen;
    for (const auto& [key, value] : texts->Members()) {
        if (!value.IsString()) {
            context.Problem("texts." + key, std::string("expected a text, found ") +
                                                JsonValue::TypeName(value.GetType()));
        } else if (!seen.insert(key).second) {
            // The first text of a key stays and later ones are dropped, so keys in _texts are
            // unique.
            context.Problem("texts." + key, "the key is given twice");
        } else {
            _texts.emplace_back(key, value.Text());
        }
    }
    if (locale.empty()) {
        context.Problem("fields.locale", "a string table names its locale");
    }
    // Counts code points, not bytes, because a letter and its capital may differ in UTF-8 length.
    if (Codepoints(lowerCase).size() != Codepoints(upperCase).size()) {
        context.Problem("fields.upperCase", "has not one capital for each letter of lowerCase");
    }
    if (specialUpperCase.size() % 2 != 0) {
        context.Problem("fields.specialUpperCase", "holds pairs: a letter, then its capitals");
    }
}

LocaleTexts StringTable::ToLocaleTexts() const {
    LocaleTexts out;
    out.locale = Locale{{locale}, name};
    out.thousandsSeparator = thousandsSeparator;
    out.decimalSeparator = decimalSeparator;
    out.groupingFrom = groupingFrom;
    out.lowerCase = Codepoints(lowerCase);
    out.upperCase = Codepoints(upperCase);
    // Takes entries two by two; the bound leaves out a last entry without a partner, so three
    // entries give one pair.
    for (size_t i = 0; i + 1 < specialUpperCase.size(); i += 2) {
        out.specialUpperCase.emplace_back(specialUpperCase[i], specialUpperCase[i + 1]);
    }
    out.texts.insert(_texts.begin(), _texts.end());
    return out;
}

void LanguageList::Install() const {
    std::vector<LocaleTexts> languages;
    // Null entries are skipped and the others keep their order.
    for (const StringTable* table : tables) {
        if (table) {
            languages.push_back(table->ToLocaleTexts());
        }
    }
    Localization::SetLanguages(std::move(languages));
}

std::vector<std::pair<std::string, std::string>> LanguageList::Gaps() const {
    std::vector<std::pair<std::string, std::string>> gaps;
    // Without a first table there is nothing to compare with, so the result is empty.
    if (tables.empty() || !tables.front()) {
        return gaps;
    }
    const StringTable& first = *tables.front();
    std::unordered_map<std::string, const std::string*> fallback;
    for (const auto& [key, text] : first.Texts()) {
        fallback.emplace(key, &text);
    }
    for (size_t t = 1; t < tables.size(); ++t) {
        const StringTable* table = tables[t];
        if (!table) {
            continue;
        }
        std::unordered_map<std::string, const std::string*> own;
        for (const auto& [key, text] : table->Texts()) {
            own.emplace(key, &text);
            auto it = fallback.find(key);
            if (it == fallback.end()) {
                // If the first table has keys a and b and this one b and c, c is reported here and
                // a in the loop below.
                gaps.emplace_back(table->AssetPath(), "at texts." + key + ": a key that " +
                                                          first.AssetPath() + " does not have");
            } else if (Placeholders(text) != Placeholders(*it->second)) {
                gaps.emplace_back(table->AssetPath(),
                                  "at texts." + key +
                                      ": the values it puts in (\"{0}\", ...) are "
                                      "not those of " +
                                      first.AssetPath());
            }
        }
        // Walks the first table's list and not the map, so that missing keys are reported in file
        // order.
        for (const auto& [key, text] : first.Texts()) {
            if (!own.count(key)) {
                gaps.emplace_back(table->AssetPath(), "at texts." + key + ": missing in locale \"" +
                                                          table->locale + "\" (the " +
                                                          first.locale + " text shows)");
            }
        }
    }
    return gaps;
}

}  // namespace Engine
