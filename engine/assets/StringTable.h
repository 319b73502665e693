#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"

namespace Engine {

struct LocaleTexts;

// One language's texts by key, with how it writes numbers and capitals: a
// file under locales/. Its "texts" object maps each key to its text, in
// which "{0}", "{1}" stand for the values the game puts in.
class StringTable : public Asset {
public:
    std::string locale;  // its code, "de"
    std::string name;    // in its own words, "Deutsch"
    std::string thousandsSeparator = ",";
    std::string decimalSeparator = ".";
    int32_t groupingFrom = 4;
    std::string lowerCase;  // letter for letter, the capitals below
    std::string upperCase;
    std::vector<std::string> specialUpperCase;  // pairs: "ß", "SS"

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("locale", self.locale);
        v.Field("name", self.name);
        v.Field("thousandsSeparator", self.thousandsSeparator);
        v.Field("decimalSeparator", self.decimalSeparator);
        v.Field("groupingFrom", self.groupingFrom);
        v.Field("lowerCase", self.lowerCase);
        v.Field("upperCase", self.upperCase);
        v.Field("specialUpperCase", self.specialUpperCase);
    }

    // In the order of the file.
    const std::vector<std::pair<std::string, std::string>>& Texts() const { return _texts; }
    LocaleTexts ToLocaleTexts() const;

protected:
    void LoadContent(const JsonValue& document, AssetLoadContext& context) override;

private:
    std::vector<std::pair<std::string, std::string>> _texts;
};

// The languages the game offers, the first the one every other falls back
// to where it lacks a text.
class LanguageList : public Asset {
public:
    std::vector<StringTable*> tables;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("tables", self.tables);
    }

    // Offers these languages to the game.
    void Install() const;
    // Every text a language lacks that the first has, and every text it has
    // that the first lacks, as "locales/de.json" and its problem.
    std::vector<std::pair<std::string, std::string>> Gaps() const;
};

}  // namespace Engine
