// Back on the island after a while away, as main runs it: the player
// played, quit, and starts again with the device's clock two hours on; the
// welcome-back popup offers what the hut's minion brought meanwhile, its
// button pays it once, and only then. A save that could not be read whole
// is told first, one popup at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/core/WallClock.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Localization.h"
#include "engine/services/Preferences.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/buildings/AwayEarnings.h"
#include "game/buildings/Buildings.h"
#include "game/startup/SaveNotice.h"
#include "game/startup/WelcomeBack.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Bramblewick::Content::Buildings::MinionBuildingCreator;
using Zembrin::Bramblewick::Startup::DamagedSaveNotice;
using Zembrin::Bramblewick::Startup::WelcomeBackNotice;
using Zembrin::Bramblewick::Startup::WelcomeBackPopup;
using Zembrin::Bramblewick::Users::AwayEarnings::AwayEarningsComponent;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Tessel::Backbone::Users::User;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
using Zembrin::Tessel::Economics::Currency;

class WelcomeBackTest : public Testing::GameFixture {
protected:
    WelcomeBackTest() {
        Engine::Preferences::Reload();
        Engine::AnalyticsClient::SetOverrides({});
    }
    ~WelcomeBackTest() override {
        Shutdown();
        Engine::Preferences::Reload();
        Engine::Device::ForgetCachedIdentifier();
    }

    // A player past the tutorial with the hut at level 1, saved before the
    // first start; `edit` may change the file's text.
    void SavePlayerWithAHut(const std::function<void(std::string&)>& edit = nullptr) {
        assets = std::make_unique<Engine::AssetDatabase>(BRAMBLEWICK_ASSETS_DIR);
        auto* carrier = assets->Load<UserCarrier>("profile/UserCarrier.json");
        auto user = carrier->DefaultUserCreator()->Create<User>();
        user->GetComponent<TutorialComponent>()->MarkAsFinished();
        user->GetComponent<BuildingsComponent>()->MinionBuildings().at(0)->SetLevel(1);
        user->GetComponent<AwayEarningsComponent>()->MarkLeft(calendar.Now());
        std::string text = ::Tessel::Core::Backbone::Serializer::Serialize(user->GetState());
        if (edit) {
            edit(text);
        }
        Engine::WriteAllTextAtomic((folder / "main.save").string(), text);
    }
    // The game starts and its island runs for a few frames, in which a
    // popup would fade in.
    void Start() {
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frames(30);
    }
    // The game quits as a player closes it: the quit hooks, then every scene goes.
    void Quit() {
        runtime->Quit();
        Shutdown();
    }
    template <class T>
    T& Notice(const char* name) {
        return *world()->DefaultScene()->Find(name)->GetComponent<T>();
    }
    WelcomeBackPopup* Offered() { return Notice<WelcomeBackNotice>("Welcome Back Notice").Popup(); }
    uint32_t Juice() {
        return (*Player()->GetComponent<EconomicComponent>())[*assets->Load<Currency>(
            "economy/Juice.json")];
    }
    uint32_t TwoHoursOfTheHut() {
        const float rate = assets->Load<MinionBuildingCreator>("buildings/MinionHut.json")
                               ->LevelsData()
                               .at(1)
                               .AwayJuicePerMinute();
        return static_cast<uint32_t>(std::floor(120.0 * rate));
    }
    void Press(Engine::SceneObject& popup, const char* button) {
        const Engine::Vector2 at =
            popup.Find(button)->GetComponent<Engine::UiRect>()->ScreenRect().Center();
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        Frames(30);
    }
    std::string AnalyticsText() const {
        const std::string path = (folder / Engine::AnalyticsClient::kLocalFileName).string();
        return Engine::FileExists(path) ? Engine::ReadAllText(path) : "";
    }

    Engine::ManualCalendarClock calendar{1.8e9};
    Engine::CalendarClockInUse calendarInUse{calendar};
};

// About 0.7 CPU seconds in the sanitizer build: four starts of the game.
TEST_F(WelcomeBackTest, TwoHoursAwayArePaidOnceWhenTakenAndKeptOverAKill) {
    SavePlayerWithAHut();
    Start();  // a moment of play: nothing to offer
    EXPECT_EQ(Offered(), nullptr);
    Frames(120);
    calendar.Advance(30.0);
    Quit();

    calendar.Advance(2 * 3600.0 + 30.0);
    Start();
    WelcomeBackPopup* popup = Offered();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    const uint32_t brought = TwoHoursOfTheHut();
    ASSERT_GT(brought, 0u);
    auto shown = [&](const char* path) {
        return popup->Owner()->Find(path)->GetComponent<Engine::Text>()->GetText();
    };
    EXPECT_EQ(shown("Card/Amount"), Engine::Localization::FormatNumber(brought) + " juice");
    EXPECT_NE(shown("Card/Message").find("(2 h)"), std::string::npos) << shown("Card/Message");
    const uint32_t before = Juice();

    // Killed before the tap: what is on disk is what the next start finds
    // (once the writer thread has put down what the frame handed it).
    for (Engine::Scene* scene : world()->Scenes()) {
        for (Engine::SceneObject* root : scene->Roots()) {
            for (auto* manager :
                 root->FindAllInTree<Zembrin::Tessel::Backbone::Users::UserManager>()) {
                manager->FinishWriting();
            }
        }
    }
    const std::string onDisk = Engine::ReadAllText((folder / "main.save").string());
    EXPECT_NE(onDisk.find(R"(OfferedJuice\\\":)" + std::to_string(brought)), std::string::npos)
        << "the offer is written as soon as it is made";
    Shutdown();
    Engine::WriteAllTextAtomic((folder / "main.save").string(), onDisk);
    calendar.Advance(600.0);
    Start();
    popup = Offered();
    ASSERT_NE(popup, nullptr) << "the offer outlives a kill";
    EXPECT_EQ(popup->Owner()->Find("Card/Amount")->GetComponent<Engine::Text>()->GetText(),
              Engine::Localization::FormatNumber(brought) + " juice")
        << "the cap was reached: the ten minutes since add nothing";
    EXPECT_EQ(Juice(), before) << "nothing is paid before the tap";

    Press(*popup->Owner(), "Card/Take");
    EXPECT_EQ(Offered(), nullptr);
    EXPECT_EQ(Juice(), before + brought);
    EXPECT_NE(AnalyticsText().find("\"name\":\"away_earnings\",\"properties\":{\"juice\":" +
                                   std::to_string(brought) + ",\"minutes\":120}"),
              std::string::npos)
        << AnalyticsText();
    Quit();

    // Started again at once: nothing more, and the juice taken is kept.
    Start();
    EXPECT_EQ(Offered(), nullptr);
    EXPECT_EQ(Juice(), before + brought);
    Quit();
    const std::string events = AnalyticsText();
    EXPECT_EQ(events.find("away_earnings"), events.rfind("away_earnings")) << "reported once";
}

// Sent to the background, the game notes the moment in the save it writes
// then; brought back without a start, it forgets it: the time in the
// background is not counted, nor, after a kill, the play since. About 0.2
// CPU seconds.
TEST_F(WelcomeBackTest, APauseNotesTheMomentAndAResumeForgetsIt) {
    SavePlayerWithAHut();
    Start();
    auto away = Player()->GetComponent<AwayEarningsComponent>();
    EXPECT_EQ(away->LeftAt(), 0.0) << "counted as the island started";
    calendar.Advance(100.0);
    runtime->SetPaused(true);
    EXPECT_EQ(away->LeftAt(), calendar.Now());
    EXPECT_NE(Engine::ReadAllText((folder / "main.save").string()).find(R"(LeftAt\\\":1800000100)"),
              std::string::npos);
    runtime->SetPaused(false);
    EXPECT_EQ(away->LeftAt(), 0.0);
}

// A damaged save and an offer: the damaged save is told first, and the
// offer only once its popup has gone; never two at once. About 0.2 CPU
// seconds.
TEST_F(WelcomeBackTest, TheDamagedSaveIsToldFirstThenTheOffer) {
    SavePlayerWithAHut([](std::string& text) {
        const std::string on = R"(IsOn\\\":true)";
        ASSERT_NE(text.find(on), std::string::npos);
        text.replace(text.find(on), on.size(), R"(IsOn\\\":7)");
    });
    calendar.Advance(3600.0);
    Start();
    auto& damaged = Notice<DamagedSaveNotice>("Save Notice");
    ASSERT_NE(damaged.Popup(), nullptr);
    EXPECT_EQ(Offered(), nullptr);

    Press(*damaged.Popup()->Owner(), "Card/Play");
    EXPECT_EQ(damaged.Popup(), nullptr);
    ASSERT_NE(Offered(), nullptr);
    EXPECT_TRUE(Offered()->IsShown());
}

}  // namespace
