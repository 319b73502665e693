// Every text of every language in the box it is drawn in, measured headless
// as the interface lays it out: the keys the scene and the templates name,
// and those the game writes into their texts (headings, levels, the
// tutorial's lines, the signs), with wide values. A text shrinks to fit down
// to its floor or wraps where its box lets it; none may pass its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/StringTable.h"
#include "engine/assets/Template.h"
#include "engine/core/Utf8.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiAtlas.h"
#include "game/RegisterGameTypes.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::TextArgument;

// What the game writes into a text the files leave empty, by the end of
// the text's path; each key with the values it is shown with.
struct Written {
    const char* pathEnd;
    std::vector<std::string> keys;
    std::vector<int64_t> values;
    bool upper = false;
};
const Written kWritten[] = {
    {"Heading/Name",
     {"building.home", "building.minion", "building.shop", "building.processor"},
     {},
     true},
    {"Heading/Level/Text", {"card.level"}, {5}},
    {"Next Level/Value",
     {"card.home.opens_grove", "card.home.opens_golden_point", "card.home.opens_snowy_glade",
      "card.home.bigger", "card.home.finest", "card.current_plus_gain", "card.current_minus_loss"},
     {99, 99}},
    {"Upgrade Limit/Value", {"card.shop.limit"}, {15, 15}},
    {"Minions/Value", {"card.current_plus_gain"}, {999, 999}},
    {"Bonus/Value", {"card.current_plus_gain"}, {999, 999}},
    {"JuiceProcessor Popup/Card/Rate/Value", {"card.processor_rate"}, {99}},
    {"Offer/Change", {"exchange.rate_change"}, {99, 99}},
    {"Locked/Text", {"upgrades.shop_level"}, {9}},
    {"Tutorial Panel/Text",
     {"tutorial.exchange", "tutorial.build_minions", "tutorial.build_home", "tutorial.collect"},
     {9999, 9999}},
    {"Sign/Text", {"island.bridge_sign"}, {9}},
    {"Save Failed Popup/Card/Message", {"save.failed.message"}, {}},
    // The time away fills the message: "1 h 59 min" at the longest, about
    // as wide as the ten characters of 99,999,999.
    {"Welcome Back Popup/Card/Message", {"welcome.message"}, {99999999}},
    {"Welcome Back Popup/Card/Amount", {"welcome.amount"}, {99999}},
    {"/Gain", {"upgrades.gain"}, {99}},
};
// Shown on a screen of its own, across the whole window, when the game
// cannot start; the "+N" that rises free over the island, the same figure in
// every language, drawn past its anchor's box; and the hours and minutes
// away, which are parts of the welcome-back message, measured there.
const char* const kOwnScreen[] = {"startup.failed", "float.plus", "welcome.hours",
                                  "welcome.minutes"};

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class TextsFitTest : public Testing::EngineFixture {
protected:
    TextsFitTest() {
        Zembrin::Bramblewick::RegisterGameTypes();
        Engine::Screen::Reset();  // the design's 1080 x 1920
    }
    ~TextsFitTest() override { Engine::Screen::Reset(); }

    // Whether `shown` fits the text's box at the size the text takes for it.
    void ExpectFits(const Engine::Text& text, const std::string& key, const std::string& shown,
                    const std::string& what) {
        keysMeasured.insert(key);
        const auto* rect = text.Owner()->GetComponent<Engine::UiRect>();
        ASSERT_NE(rect, nullptr) << what;
        const Engine::Vector2 box = rect->CanvasRect().size;
        const float size =
            Engine::FittingFontSize(shown, text.fontSize, text.minFontSize, box, text.wrap);
        std::vector<Engine::PlacedGlyph> glyphs;
        const Engine::Vector2 block =
            Engine::LayoutText(shown, size, box, Engine::TextAlign::TopLeft, text.wrap, glyphs);
        ++measured;
        EXPECT_TRUE(block.x <= box.x + 0.5f && block.y <= box.y + 0.5f)
            << what << ": \"" << shown << "\" takes " << block.x << " x " << block.y << " at "
            << size << ", its box " << box.x << " x " << box.y;
    }

    void CheckTree(const std::string& file, const Engine::SceneObject& root) {
        for (const Engine::Text* text : root.FindAllInTree<Engine::Text>(true)) {
            const std::string path = text->Owner()->Path();
            for (const Engine::Locale& locale : Engine::Localization::OfferedLocales()) {
                const std::string where = file + " " + path + " in " + locale.key.Code();
                if (!text->key.empty()) {
                    ExpectFits(
                        *text, text->key,
                        Engine::Localization::Compose(text->key, {}, text->upperCase, &locale.key),
                        where);
                }
                for (const Written& w : kWritten) {
                    if (!EndsWith(path, w.pathEnd)) {
                        continue;
                    }
                    std::vector<TextArgument> values;
                    for (int64_t v : w.values) {
                        values.push_back(TextArgument::Of(v));
                    }
                    for (const std::string& key : w.keys) {
                        ExpectFits(*text, key,
                                   Engine::Localization::Compose(key, values, w.upper, &locale.key),
                                   where + " (" + key + ")");
                    }
                }
                // The language row names every language in its own words.
                if (EndsWith(path, "Language/Choice/Name")) {
                    for (const Engine::Locale& named : Engine::Localization::OfferedLocales()) {
                        ExpectFits(*text, {}, named.name, where);
                    }
                }
            }
        }
    }

    int measured = 0;
    std::set<std::string> keysMeasured;
};

TEST_F(TextsFitTest, EveryTextOfEveryLanguageFitsItsBox) {
    Engine::AssetDatabase assets(BRAMBLEWICK_ASSETS_DIR);
    ASSERT_EQ(Engine::Localization::OfferedLocales().size(), 5u);
    for (const std::string& file : assets.AssetFiles()) {
        if (file.rfind("scenes/", 0) == 0 && file.find('/', 7) == std::string::npos) {
            for (const auto& root : assets.Load<Engine::SceneAsset>(file)->Roots()) {
                CheckTree(file, *root);
            }
        } else if (file.rfind("templates/", 0) == 0) {
            CheckTree(file, assets.Load<Engine::Template>(file)->Prototype());
        }
    }
    // Every text of the tables was put in some box (the save card's two
    // paragraphs below).
    auto* languages = assets.Load<Engine::LanguageList>("locales/Languages.json");
    for (const auto& [key, english] : languages->tables.front()->Texts()) {
        const bool elsewhere =
            key.rfind("save.damaged.", 0) == 0 ||
            std::find(std::begin(kOwnScreen), std::end(kOwnScreen), key) != std::end(kOwnScreen);
        EXPECT_TRUE(elsewhere || keysMeasured.count(key)) << key << " was in no box";
    }
    EXPECT_GT(measured, 500);
}

// The interface font's atlas holds every letter and mark the languages
// write, those the tables use now and those they will (the French
// ligatures, the German low quote, the narrow no-break space).
TEST_F(TextsFitTest, EveryLetterOfEveryLanguageIsInTheFont) {
    const Engine::UiAtlas& atlas = Engine::UiAtlas::Get();
    ASSERT_TRUE(atlas.HasFont());
    const Engine::Glyph* missing = &atlas.GlyphFor(0x10FFFF);
    std::u32string letters =
        U"\u0152\u0153\u0178\u201A\u201E\u201C\u2039\u203A\u202F«»ÄÖÜßÉÈÊËÀÂÇÎÏÔÙÛÑÁÍÓÚÃÕ¡¿";
    for (const Engine::LocaleTexts& language : Testing::GameLanguages()) {
        letters += language.lowerCase + language.upperCase;
        for (const auto& [key, text] : language.texts) {
            letters += Engine::Codepoints(text);
        }
    }
    for (char32_t c : letters) {
        if (c != U'\n') {
            EXPECT_NE(&atlas.GlyphFor(c), missing) << "U+" << std::hex << uint32_t(c);
        }
    }
}

// French sets "!", "?", ":" and ";" off by a narrow no-break space: a plain
// one lets the mark wrap alone onto a line of its own.
TEST_F(TextsFitTest, FrenchMarksStayWithTheirWord) {
    for (const Engine::LocaleTexts& language : Testing::GameLanguages()) {
        if (language.locale.key.Code() != "fr") {
            continue;
        }
        for (const auto& [key, text] : language.texts) {
            for (const char* mark : {" !", " ?", " :", " ;"}) {
                EXPECT_EQ(text.find(mark), std::string::npos) << key << ": \"" << text << "\"";
            }
        }
    }
}

// The damaged-save card's message is two of its texts, one under the other.
TEST_F(TextsFitTest, TheSaveCardsMessagesFitInEveryLanguage) {
    Engine::AssetDatabase assets(BRAMBLEWICK_ASSETS_DIR);
    const Engine::SceneObject& card =
        assets.Load<Engine::Template>("templates/DamagedSavePopup.json")->Prototype();
    const auto* message = card.Find("Card/Message")->GetComponent<Engine::Text>();
    ASSERT_NE(message, nullptr);
    for (const Engine::Locale& locale : Engine::Localization::OfferedLocales()) {
        for (const char* first : {"save.damaged.unreadable", "save.damaged.read_in_part"}) {
            for (const char* second : {"save.damaged.copy_kept", "save.damaged.copy_in_browser",
                                       "save.damaged.no_copy"}) {
                const TextArgument both[] = {TextArgument::OfKey(first),
                                             TextArgument::OfKey(second)};
                ExpectFits(*message, {},
                           Engine::Localization::Compose("{0}\n\n{1}", both, false, &locale.key),
                           locale.key.Code() + " " + first + " + " + second);
            }
        }
    }
}

}  // namespace
