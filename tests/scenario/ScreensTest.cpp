// The upgrades and outfit screens as a player meets them, through the
// pointer only: coins buy a level of walking speed, and the character then
// walks farther in the same time; coins buy an outfit, and the hoover wears
// it; a restart finds both.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/backbone/stats/Stats.h"
#include "framework/snippets/Popups.h"
#include "game/harvesting/Hoover.h"
#include "game/outfits/Outfits.h"
#include "game/screens/StatUpgrades.h"
#include "game/screens/UpgradesPopup.h"
#include "game/shared/PopupTutorialController.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Economics::Currency;
using ZembrinGames::Tessel::Stats::FloatStatModel;

class ScreensTest : public Testing::GameFixture {
protected:
    ScreensTest() { tutorialDone = true; }  // the HUD buttons, shown once the tutorial is done
    void Start() {
        Engine::Screen::Reset();
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frame();
    }
    Engine::Scene* Main() { return world()->FindScene("Main"); }
    EconomicComponent& Economy() { return *Player()->GetComponent<EconomicComponent>(); }
    Currency& Gold() { return *assets->Load<Currency>("economy/Gold.json"); }
    uint32_t Coins() { return Economy()[Gold()]; }
    Zembrin::Tessel::UI::Popup* Open() {
        auto& popups =
            Main()->Find("Popups")->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>()->Popups();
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
    void OpenFromHud(const char* button, const char* popupName) {
        Tap(Main()->Find(std::string("HUD/Safe Area/") + button));
        Frames(30);
        ASSERT_NE(Open(), nullptr);
        ASSERT_EQ(Open()->Owner()->Name(), popupName);
        ASSERT_TRUE(Open()->IsShown());
    }
    void TapInPopup(const char* path) { Tap(Open()->Owner()->Find(path)); }
    std::string Shown(const char* path) {
        return Open()->Owner()->Find(path)->GetComponent<Engine::Text>()->GetText();
    }
    void Close() {
        TapInPopup("Card/Close");
        Frames(30);
        ASSERT_EQ(Open(), nullptr);
    }
    Engine::Vector3 Where() { return Main()->Find("Character")->GetTransform()->Position(); }
    // The stick held sideways for a second; how far the character went.
    float Walk(float sideways) {
        const Engine::Vector3 from = Where();
        const Engine::Vector2 size = Engine::Screen::Size();
        const Engine::Vector2 centre(size.x * 0.5f, size.y * 0.4f);
        Engine::PointerRouter::Press(centre);
        Frame();
        Engine::PointerRouter::Move(centre + Engine::Vector2(sideways * size.x, 0.0f));
        Frames(60);
        Engine::PointerRouter::Release(centre);
        Frames(10);
        const Engine::Vector3 to = Where();
        return glm::length(Engine::Vector2(to.x - from.x, to.z - from.z));
    }
    int32_t SpeedLevel() {
        using Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent;
        return Player()
            ->GetComponent<UpgradesComponent>()
            ->Find<float>(assets->Load<FloatStatModel>("stats/MoveSpeed.json"))
            .Level();
    }
    std::string HooverModel() {
        auto* spawner = Main()
                            ->Find("Character/Model/Hoover/Spawner")
                            ->GetComponent<Zembrin::Bramblewick::Harvesting::HooverSpawner>();
        return spawner->Model() ? spawner->Model()->Name() : "(none)";
    }
    std::string WornOutfit() {
        return Player()
            ->GetComponent<Zembrin::Bramblewick::Users::OutfitsComponent>()
            ->CurrentHoverOutfit()
            .Value()
            ->SpecificModel()
            ->AssetPath();
    }
};

TEST_F(ScreensTest, CoinsBuyAFasterWalkAndAnOutfitThroughThePointerAndBothStayAfterARestart) {
    Start();
    // The scenario's starting balance: what a few exchanges would have paid.
    Economy().Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Deposit, &Gold(), 500));
    const uint32_t start = Coins();
    const float before = Walk(0.2f);
    ASSERT_GT(before, 1.0f);

    OpenFromHud("Upgrades", "Upgrades Popup");
    EXPECT_EQ(Shown("Card/Speed/Value"), "3.0");
    TapInPopup("Card/Speed/Buy");
    EXPECT_EQ(SpeedLevel(), 1);
    EXPECT_EQ(Coins(), start - 15);
    EXPECT_EQ(Shown("Card/Speed/Value"), "3.3");
    Close();

    // Back the same way, for as long: farther by about the speed's gain.
    const float after = Walk(-0.2f);
    EXPECT_GT(after, before * 1.05f);
    EXPECT_LT(after, before * 1.2f);

    OpenFromHud("Outfits", "Outfits Popup");
    EXPECT_EQ(HooverModel(), "Classic Nozzle");
    const uint32_t bubble = assets
                                ->Load<Zembrin::Bramblewick::Outfits::Hoovers::HoverOutfitCreator>(
                                    "outfits/Bubble.json")
                                ->Price()
                                .Volume;
    ASSERT_LE(15 + bubble, start);
    TapInPopup("Card/Viewport/Content/Bubble");
    EXPECT_EQ(Coins(), start - 15 - bubble);
    EXPECT_EQ(WornOutfit(), "outfits/Bubble.json");
    Frame();
    EXPECT_EQ(HooverModel(), "Bubble Nozzle");
    EXPECT_TRUE(Open()->Owner()->Find("Card/Viewport/Content/Bubble/Selected")->IsActive());
    Close();
    ExpectNoErrors();

    // The game closes and starts again.
    Reboot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frame();
    EXPECT_EQ(SpeedLevel(), 1);
    EXPECT_EQ(Coins(), start - 15 - bubble);
    EXPECT_EQ(WornOutfit(), "outfits/Bubble.json");
    EXPECT_EQ(HooverModel(), "Bubble Nozzle");
    OpenFromHud("Upgrades", "Upgrades Popup");
    EXPECT_EQ(Shown("Card/Speed/Value"), "3.3");
    // Level one's price, as the ladder's asset sets it.
    using Zembrin::Bramblewick::Users::Upgrades::FloatStatUpgradesCreator;
    const auto* ladder = assets->Load<FloatStatUpgradesCreator>("upgrades/MoveSpeed.json");
    EXPECT_EQ(Shown("Card/Speed/Buy/Price/Amount"),
              std::to_string(ladder->LevelsData().at(1).passPrice.Volume));
    ExpectNoErrors();
}

// The tutorial's lesson inside the popup: its guide shades the popup but the
// first row's button, which a tap still reaches, and buys through.
TEST_F(ScreensTest, ThePopupsGuideLeavesOnlyTheFirstRowsButtonToPressAndThePressBuys) {
    Start();
    Economy().Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Deposit, &Gold(), 100));
    OpenFromHud("Upgrades", "Upgrades Popup");
    auto* popup = dynamic_cast<Zembrin::Bramblewick::Screens::UpgradesPopup*>(Open());
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->Tutorial(), nullptr);
    Engine::Task<> lesson = popup->Tutorial()->ShowTutorial();
    Frames(30);
    // Under the shade the other rows and the close button take no touch.
    TapInPopup("Card/Power/Buy");
    TapInPopup("Card/Close");
    EXPECT_EQ(Coins(), 110u);
    EXPECT_FALSE(lesson.IsCompleted());
    ASSERT_NE(Open(), nullptr);

    TapInPopup("Card/Speed/Buy");
    EXPECT_TRUE(lesson.IsCompleted());
    EXPECT_EQ(SpeedLevel(), 1);
    EXPECT_EQ(Coins(), 95u);
    Frames(30);  // the shade fades out: the popup answers again
    Close();
    ExpectNoErrors();
}

}  // namespace
