#pragma once

#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/RegisterAssetTypes.h"
#include "engine/assets/StringTable.h"
#include "engine/platform/Localization.h"

namespace Testing {

// The game's own string tables, read once for the test program.
inline const std::vector<Engine::LocaleTexts>& GameLanguages() {
    static const std::vector<Engine::LocaleTexts> languages = [] {
        Engine::RegisterAssetTypes();
        Engine::AssetDatabase assets(BRAMBLEWICK_ASSETS_DIR);
        std::vector<Engine::LocaleTexts> out;
        for (const auto* table :
             assets.Load<Engine::LanguageList>("locales/Languages.json")->tables) {
            out.push_back(table->ToLocaleTexts());
        }
        return out;
    }();
    return languages;
}

// Every test begins as a player with the game in English: the game's
// languages offered, English chosen.
inline void SpeakEnglish() {
    Engine::Localization::SetLanguages(GameLanguages());
    Engine::Localization::ChooseLocale({"en"});
}

}  // namespace Testing
