// The settings popup as a player meets it: the HUD's cog opens it over the
// island, its switches turn the game's sound and vibration off and on, and
// the choice is still there after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/objects/Scene.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/SmallControls.h"
#include "game/screens/VibrationSettingsComponent.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponent;
using Zembrin::Tessel::Backbone::Users::Components::AudioSettingsComponent;
using Zembrin::Tessel::UI::Popup;
using Zembrin::Tessel::UI::PopupsSpawner;
using Zembrin::Tessel::UI::SimpleToggle;

constexpr const char* kCog = "HUD/Safe Area/Settings";
constexpr const char* kSound = "Card/Sound/Switch";
constexpr const char* kVibration = "Card/Vibration/Switch";
constexpr const char* kClose = "Card/Close";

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

}  // namespace
