// The settings popup as a player meets it: the HUD's cog opens it over the
// island, its switches turn the game's sound and vibration off and on, and
// the choice is still there after a restart; its language row switches
// every text on screen at once, and that choice too survives a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Time.h"
#include "engine/objects/Scene.h"
#include "engine/platform/Localization.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/SmallControls.h"
#include "game/shared/VibrationSettingsComponent.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponent;
using Zembrin::Tessel::Backbone::Users::Components::AudioSettingsComponent;
using Zembrin::Tessel::Backbone::Users::Components::LocalizationComponent;
using Zembrin::Tessel::UI::Popup;
using Zembrin::Tessel::UI::PopupsSpawner;
using Zembrin::Tessel::UI::SimpleToggle;

constexpr const char* kCog = "HUD/Safe Area/Settings";
constexpr const char* kSound = "Card/Sound/Switch";
constexpr const char* kVibration = "Card/Vibration/Switch";
constexpr const char* kClose = "Card/Close";
constexpr const char* kLanguage = "Card/Language/Choice";

class SettingsPopupTest : public Testing::GameFixture {
protected:
    SettingsPopupTest() {
        tutorialDone = true;  // the cog, shown once the tutorial is done
        Engine::Audio::SetBackend(sounds);
        Engine::Haptics::SetBackend(pulses);
    }
    ~SettingsPopupTest() override {
        Shutdown();
        Engine::Audio::SetBackend(nullptr);
        Engine::Haptics::SetBackend(nullptr);
    }

    void Start() {
        Boot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frame();
    }
    Engine::Scene* Main() { return world()->FindScene("Main"); }
    PopupsSpawner* Spawner() { return Main()->Find("Popups")->GetComponent<PopupsSpawner>(); }
    Popup* Open() {
        auto& popups = Spawner()->Popups();
        return popups.empty() ? nullptr : popups.front().Get();
    }
    // A finger on the middle of what the object shows, lifted at once.
    void Tap(Engine::SceneObject* object) {
        ASSERT_NE(object, nullptr);
        const Engine::Vector2 at = object->GetComponent<Engine::UiRect>()->ScreenRect().Center();
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        Frame();
    }
    void TapInPopup(const char* path) { Tap(Open()->Owner()->Find(path)); }
    // Taps the cog and lets the popup fade in.
    void OpenSettings() {
        Tap(Main()->Find(kCog));
        Frames(30);
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(Open()->IsShown());
    }
    bool SwitchShowsOn(const char* path) {
        return Open()->Owner()->Find(std::string(path) + "/On")->IsActive();
    }
    std::shared_ptr<AudioSettingsComponent> Audio() {
        return Player()->GetComponent<AudioSettingsComponent>();
    }
    std::shared_ptr<VibrationSettingsComponent> Vibration() {
        return Player()->GetComponent<VibrationSettingsComponent>();
    }

    // The repeating sounds heard now.
    std::vector<std::string> Ambience() const {
        std::vector<std::string> clips;
        for (const auto& [handle, clip] : sounds->repeating) {
            clips.push_back(clip);
        }
        return clips;
    }

    // Every keyed text in the world, and whether each shows its text in
    // `code` (as it would in that language); the count of those that do not.
    int TextsNotIn(const std::string& code, int& keyed) {
        const Engine::LocaleKey locale{code};
        int wrong = 0;
        keyed = 0;
        for (Engine::Scene* scene : world()->Scenes()) {
            for (Engine::SceneObject* root : scene->Roots()) {
                for (const Engine::Text* text : root->FindAllInTree<Engine::Text>(true)) {
                    if (text->key.empty() || !text->Owner()->IsActiveInTree()) {
                        continue;
                    }
                    ++keyed;
                    if (text->GetText() != text->ComposeIn(&locale)) {
                        ADD_FAILURE() << text->Owner()->Path() << " shows \"" << text->GetText()
                                      << "\", not \"" << text->ComposeIn(&locale) << "\"";
                        ++wrong;
                    }
                }
            }
        }
        return wrong;
    }
    std::string Shown(const char* path) {
        return Open()->Owner()->Find(path)->GetComponent<Engine::Text>()->GetText();
    }
    std::string Chosen() {
        const Engine::Locale* chosen = Engine::Localization::ChosenLocale();
        return chosen ? chosen->key.Code() : "";
    }

    std::shared_ptr<Engine::RecordingAudio> sounds = std::make_shared<Engine::RecordingAudio>();
    std::shared_ptr<Engine::RecordingHaptics> pulses = std::make_shared<Engine::RecordingHaptics>();
};

TEST_F(SettingsPopupTest, TheCogOpensThePopupOverAShieldAndItsCrossClosesIt) {
    Start();
    OpenSettings();
    // The island's ambience began with the game, and goes on.
    EXPECT_EQ(sounds->played, (std::vector<std::string>{"sounds/ambient.wav", "sounds/click.wav"}));
    EXPECT_EQ(Ambience(), (std::vector<std::string>{"sounds/ambient.wav"}));
    EXPECT_TRUE(SwitchShowsOn(kSound));
    EXPECT_TRUE(SwitchShowsOn(kVibration));
    // The cog is beneath the open popup: a tap on it opens nothing more.
    Tap(Main()->Find(kCog));
    Frames(30);
    EXPECT_EQ(Spawner()->Popups().size(), 1u);

    TapInPopup(kClose);
    Frames(30);
    EXPECT_TRUE(Spawner()->Popups().empty());
    EXPECT_TRUE(Spawner()->IsSceneClear());
    ExpectNoErrors();
}

TEST_F(SettingsPopupTest, TheSwitchesSilenceTheGameAndStopThePulsesAndSurviveARestart) {
    Start();
    OpenSettings();
    int vibrationChanges = 0;
    Vibration()->IsOn.ValueChanged() +=
        Engine::Delegate<bool>::Kept([&](bool) { ++vibrationChanges; });

    TapInPopup(kSound);
    EXPECT_FALSE(Audio()->MasterState.Value());
    EXPECT_FALSE(SwitchShowsOn(kSound));
    EXPECT_TRUE(Ambience().empty());
    TapInPopup(kVibration);
    TapInPopup(kVibration);
    EXPECT_EQ(vibrationChanges, 2);
    EXPECT_TRUE(Vibration()->IsOn.Value());
    TapInPopup(kVibration);
    EXPECT_FALSE(Vibration()->IsOn.Value());
    EXPECT_EQ(vibrationChanges, 3);

    // With the sound off no click sounds; with vibration off no pulse goes.
    sounds->played.clear();
    TapInPopup(kClose);
    Frames(30);
    Tap(Main()->Find(kCog));
    Frames(30);
    EXPECT_TRUE(sounds->played.empty());
    Engine::Haptics::LightImpact();
    EXPECT_TRUE(pulses->pulses.empty());

    // The game closes and starts again: both are off, and the switches,
    // whose file starts them on, show it. The ambience stays unheard, not
    // even for the first frame.
    Reboot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frame();
    EXPECT_FALSE(Audio()->MasterState.Value());
    EXPECT_FALSE(Vibration()->IsOn.Value());
    OpenSettings();
    EXPECT_FALSE(SwitchShowsOn(kSound));
    EXPECT_FALSE(SwitchShowsOn(kVibration));
    EXPECT_FALSE(Open()->Owner()->Find(kSound)->GetComponent<SimpleToggle>()->State().Value());
    EXPECT_FALSE(Audio()->MasterState.Value());
    EXPECT_TRUE(sounds->played.empty());

    // Sound on again: the switch's own click is heard, and the ambience.
    TapInPopup(kSound);
    EXPECT_TRUE(Audio()->MasterState.Value());
    EXPECT_EQ(std::count(sounds->played.begin(), sounds->played.end(), "sounds/click.wav"), 1);
    EXPECT_EQ(Ambience(), (std::vector<std::string>{"sounds/ambient.wav"}));
    ExpectNoErrors();
}

TEST_F(SettingsPopupTest,
       TheLanguageRowChangesEveryTextInTheSameFrameAndTheChoiceSurvivesARestart) {
    Start();
    OpenSettings();
    EXPECT_EQ(Chosen(), "en");
    EXPECT_EQ(Shown("Card/Language/Choice/Name"), "English");
    EXPECT_EQ(Shown("Card/Ribbon/Title"), "Settings");

    // One tap, one frame: the popup, the HUD and the signs on the island
    // all speak German by the end of it.
    const int64_t frame = Engine::Time::Frame();
    TapInPopup(kLanguage);
    EXPECT_EQ(Engine::Time::Frame(), frame + 1);
    EXPECT_EQ(Chosen(), "de");
    int keyed = 0;
    EXPECT_EQ(TextsNotIn("de", keyed), 0);
    EXPECT_GT(keyed, 15);
    EXPECT_EQ(Shown("Card/Language/Choice/Name"), "Deutsch");
    EXPECT_EQ(Shown("Card/Ribbon/Title"), "Einstellungen");
    EXPECT_EQ(Shown("Card/Sound/Label"), "Ton");
    EXPECT_EQ(
        Main()->Find("Buildings/Home/Build Sign/Text")->GetComponent<Engine::Text>()->GetText(),
        "Haus bauen");
    EXPECT_EQ(Player()->GetComponent<LocalizationComponent>()->LocaleId.Code(), "de");

    // Written at once, as a purchase is; after a restart the game, its
    // first frames included, is in German, and the row says so.
    Reboot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frame();
    EXPECT_EQ(Chosen(), "de");
    EXPECT_EQ(TextsNotIn("de", keyed), 0);
    OpenSettings();
    EXPECT_EQ(Shown("Card/Language/Choice/Name"), "Deutsch");

    // Round the languages and back to English.
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        TapInPopup(kLanguage);
        names.push_back(Shown("Card/Language/Choice/Name"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Español", "Français", "Português", "English"}));
    EXPECT_EQ(TextsNotIn("en", keyed), 0);
    EXPECT_EQ(Shown("Card/Ribbon/Title"), "Settings");
    ExpectNoErrors();
}

// Until the player chooses, the game speaks the device's language where it
// has it; once chosen, the choice holds whatever the device says.
TEST_F(SettingsPopupTest, TheDevicesLanguageHoldsUntilThePlayerChooses) {
    ::setenv("LANGUAGE", "it:fr", 1);
    ::setenv("LC_ALL", "it_IT.UTF-8", 1);
    Start();
    EXPECT_EQ(Chosen(), "fr");
    EXPECT_EQ(Player()->GetComponent<LocalizationComponent>()->LocaleId.Code(), "");
    OpenSettings();
    EXPECT_EQ(Shown("Card/Ribbon/Title"), "Réglages");
    TapInPopup(kLanguage);  // after French: Portuguese
    EXPECT_EQ(Chosen(), "pt");
    ::setenv("LANGUAGE", "de", 1);
    Reboot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    EXPECT_EQ(Chosen(), "pt");
    ExpectNoErrors();
}

}  // namespace
