// The languages as the game speaks them: a text by key with its values, the
// first language standing in for a text another lacks, numbers and capitals
// as each language's table writes them, the device's preferred languages
// and a text on screen following a change of language at once.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/platform/Localization.h"
#include "engine/ui/Graphics.h"

namespace {

using Engine::LocaleKey;
using Engine::Localization;
using Engine::TextArgument;

Engine::LocaleTexts Language(std::string code, std::string thousands, std::string decimal,
                             int32_t groupingFrom,
                             std::unordered_map<std::string, std::string> texts) {
    Engine::LocaleTexts l;
    l.locale = {{std::move(code)}, "name"};
    l.thousandsSeparator = std::move(thousands);
    l.decimalSeparator = std::move(decimal);
    l.groupingFrom = groupingFrom;
    l.lowerCase = U"éœäß";
    l.upperCase = U"ÉŒÄß";
    l.texts = std::move(texts);
    return l;
}

class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() {
        auto de = Language("de", ".", ",", 4, {{"hello", "Hallo {0}!"}, {"only.de", "nur hier"}});
        de.specialUpperCase = {{"ß", "SS"}};
        Localization::SetLanguages({
            Language(
                "en", ",", ".", 4,
                {{"hello", "Hello {0}!"}, {"only.en", "Only {1} and {0}"}, {"pair", "{0}/{1}"}}),
            de,
            Language("es", ".", ",", 5, {}),
            Language("fr", "\u202f", ",", 4, {}),
        });
        Localization::ChooseLocale({"en"});
    }
    ~LocalizationTest() override { Localization::SetOfferedLocales({{{"en"}, "English"}}); }
};

TEST_F(LocalizationTest, ATextComesInTheChosenLanguageElseInTheFirstElseAsWritten) {
    const TextArgument name[] = {TextArgument::OfPlain("Pip")};
    EXPECT_EQ(Localization::Compose("hello", name), "Hello Pip!");
    ASSERT_TRUE(Localization::ChooseLocale({"de"}));
    EXPECT_EQ(Localization::Compose("hello", name), "Hallo Pip!");
    // Missing in German: the English text, its values in German numbers.
    const TextArgument two[] = {TextArgument::Of(1234), TextArgument::Of(5)};
    EXPECT_EQ(Localization::Compose("only.en", two), "Only 5 and 1.234");
    EXPECT_FALSE(Localization::HasText("only.en"));
    // No language has it: the key itself, values still filled in.
    EXPECT_EQ(Localization::Compose("{0} of {1}", two), "1.234 of 5");
    EXPECT_EQ(Localization::Compose("nowhere"), "nowhere");
    // A value it does not get, or a brace that names none, stays as written.
    EXPECT_EQ(Localization::Compose("pair", name), "Pip/{1}");
    EXPECT_EQ(Localization::Compose("{x} {} {12}", two), "{x} {} {12}");
    // Another language than the chosen, by name; a language not offered
    // cannot be chosen and changes nothing.
    const LocaleKey en{"en"};
    EXPECT_EQ(Localization::Compose("hello", name, false, &en), "Hello Pip!");
    EXPECT_FALSE(Localization::ChooseLocale({"xx"}));
    EXPECT_EQ(Localization::ChosenLocale()->key.Code(), "de");
}

TEST_F(LocalizationTest, NumbersAndCapitalsAreWrittenAsEachLanguageWritesThem) {
    const struct {
        const char* locale;
        int64_t number;
        const char* shown;
        int64_t tenths;
        const char* decimal;
    } cases[] = {
        {"en", 999, "999", 15, "1.5"},
        {"en", 1000, "1,000", -3, "-0.3"},
        {"en", -4294967295LL, "-4,294,967,295", 0, "0.0"},
        {"de", 1250, "1.250", 12345, "1.234,5"},
        {"es", 1250, "1250", 25, "2,5"},  // four digits stay together in Spanish
        {"es", 12500, "12.500", 100000, "10.000,0"},
        {"fr", 12500, "12\u202f500", 13, "1,3"},
        {"en", INT64_MIN, "-9,223,372,036,854,775,808", 7, "0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.shown);
        const LocaleKey key{c.locale};
        EXPECT_EQ(Localization::FormatNumber(c.number, &key), c.shown);
        EXPECT_EQ(Localization::FormatTenths(c.tenths, &key), c.decimal);
    }
    const LocaleKey de{"de"}, en{"en"};
    EXPECT_EQ(Localization::UpperCase("Straße, éœ ä", &de), "STRASSE, ÉŒ Ä");
    // English has no special capitals: ß stays, as its table says.
    EXPECT_EQ(Localization::UpperCase("straße", &en), "STRAßE");
    EXPECT_EQ(Localization::Compose("hello", {}, true, &de), "HALLO {0}!");
}

TEST_F(LocalizationTest, TheDevicesLanguagesComeFromItsLocaleSettingsAndFindTheNearestOffered) {
    const struct {
        const char* language;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* all;
        const char* messages;
        const char* lang;
        std::vector<std::string> wanted;
        const char* chosen;
    } cases[] = {
        {"", "", "", "de_AT.UTF-8", {"de-AT"}, "de"},
        {"", "fr_CA.UTF-8@euro", "", "de_DE.UTF-8", {"fr-CA"}, "fr"},
        {"", "", "es_MX", "de_DE", {"es-MX"}, "es"},
        {"pt_BR:es", "", "", "en_US.UTF-8", {"pt-BR", "es", "en-US"}, "es"},
        {"it:de", "", "", "it_IT.UTF-8", {"it", "de", "it-IT"}, "de"},
        {"de", "C", "", "", {}, nullptr},  // the C locale: LANGUAGE is not read
        {"", "", "", "ja_JP.UTF-8", {"ja-JP"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "none");
        ::setenv("LANGUAGE", c.language, 1);
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LC_MESSAGES", c.messages, 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(Localization::DeviceLanguages(), c.wanted);
        const Engine::Locale* best = Localization::BestFor(c.wanted);
        EXPECT_EQ(best ? best->key.Code() : "", c.chosen ? c.chosen : "");
    }
    EXPECT_EQ(Localization::BestFor({"DE-ch"})->key.Code(), "de");
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        ::unsetenv(name);
    }
}

TEST_F(LocalizationTest, AKeyedTextFollowsAChangeOfLanguageAtOnceAndAPlainOneStays) {
    Engine::Text greeting, count, plain;
    greeting.SetKey("hello", TextArgument::OfKey("only.de"));
    count.SetNumber(12500);
    plain.SetText("hello");
    EXPECT_EQ(greeting.GetText(), "Hello only.de!");
    EXPECT_EQ(count.GetText(), "12,500");
    EXPECT_EQ(count.ShownNumber(), 12500);
    const uint32_t revision = count.Revision();
    count.SetNumber(12500);  // the same number: nothing is written
    EXPECT_EQ(count.Revision(), revision);
    greeting.SetUpperCase(true);
    Localization::ChooseLocale({"de"});
    EXPECT_EQ(greeting.GetText(), "HALLO NUR HIER!");
    EXPECT_EQ(count.GetText(), "12.500");
    EXPECT_EQ(plain.GetText(), "hello");
    {
        Engine::Text gone;
        gone.SetKey("hello");
    }  // a text gone is no longer told
    Localization::ChooseLocale({"fr"});
    EXPECT_EQ(count.GetText(), "12\u202f500");
}

}  // namespace
