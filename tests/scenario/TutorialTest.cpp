// A new player's tutorial on the game's own island, headless, through the
// pointer only: the stick, and taps on what the tutorial points at. The
// game is killed in the middle (the disk keeps what was written before) and
// started again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/objects/Scene.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/serialization/Json.h"
#include "engine/services/Preferences.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/Tutorial.h"
#include "game/buildings/Bridges.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/MinionBuildingView.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Island.h"
#include "game/screens/StatUpgrades.h"
#include "game/shared/PopupTutorialController.h"
#include "game/tutorial/Steps.h"
#include "game/tutorial/UiHide.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using Tessel::Core::Snippets::Tutorial::TutorialController;
using Zembrin::Bramblewick::Tutorial::UiHide::UiHideController;
using Zembrin::Bramblewick::Tutorial::UiHide::UiHideState;
using Names = std::vector<std::string>;

class TutorialTest : public Testing::GameFixture {
protected:
    TutorialTest() {
        Engine::Preferences::Reload();
        Engine::AnalyticsClient::SetOverrides({});
    }
    ~TutorialTest() override {
        Shutdown();
        Engine::Preferences::Reload();
    }

    void Start() {
        Engine::Screen::Reset();
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frame();
    }
    // The game is killed: nothing more reaches the disk. What the files held
    // is put back after the runtime's own end has written over them.
    void Kill() {
        const fs::path save = folder / "main.save";
        const fs::path events = folder / Engine::AnalyticsClient::kLocalFileName;
        const std::string kept = Engine::ReadAllText(save.string());
        const std::string sent = Engine::ReadAllText(events.string());
        Shutdown();
        Engine::WriteAllTextAtomic(save.string(), kept);
        Engine::WriteAllTextAtomic(events.string(), sent);
    }

    Engine::Scene* Main() { return world()->FindScene("Main"); }
    Engine::SceneObject* Find(const std::string& path) { return Main()->Find(path); }
    template <class T>
    T& Get(const std::string& path) {
        return *Find(path)->GetComponent<T>();
    }
    TutorialController& Controller() { return Get<TutorialController>("Tutorial"); }
    UiHideController& Interface() { return Get<UiHideController>("Tutorial"); }
    int32_t Step() { return Controller().CurrentStepIndex(); }
    Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent& Container() {
        return *Player()
                    ->GetComponent<Zembrin::Bramblewick::Users::HarvesterContainer::
                                       HarvesterContainerComponent>();
    }
    uint32_t Coins() {
        using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
        return (*Player()->GetComponent<EconomicComponent>())
            [*assets->Load<Zembrin::Tessel::Economics::Currency>("economy/Gold.json")];
    }
    Zembrin::Tessel::UI::Popup* OpenPopup() {
        const auto& popups = Get<Zembrin::Tessel::UI::PopupsSpawner>("Popups").Popups();
        return popups.empty() ? nullptr : popups.front().Get();
    }

    bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frame();
        }
        return done();
    }
    // The step begun, and its camera back on the character with the stick shown.
    bool ReachStep(int32_t step, UiHideState interface) {
        const bool reached = FramesUntil(
            [&] { return Step() == step && Interface().State.Value() == interface; }, 60 * 12);
        Frames(30);  // the stick's panel fades in
        return reached;
    }
    Engine::Vector3 CharacterAt() { return Find("Character")->GetTransform()->Position(); }
    // The finger on the stick, turned every frame towards `target` on the
    // ground, until `arrived` holds; lifted after.
    bool WalkTo(Engine::Vector3 target, const std::function<bool()>& arrived, int maxFrames = 900) {
        const Engine::Vector2 size = Engine::Screen::Size();
        const Engine::Vector2 centre(size.x * 0.5f, size.y * 0.4f);
        Engine::PointerRouter::Press(centre);
        Frame();
        bool done = arrived();
        for (int i = 0; i < maxFrames && !done; ++i) {
            const Engine::Vector3 to = target - CharacterAt();
            const float length = std::hypot(to.x, to.z);
            const Engine::Vector2 way =
                length > 0.05f ? Engine::Vector2(to.x, to.z) / length : Engine::Vector2(0.0f);
            Engine::PointerRouter::Move(centre + way * (0.15f * size.x));  // up is north
            Frame();
            done = arrived();
        }
        Engine::PointerRouter::Release(centre);
        Frame();
        return done;
    }
    Engine::Vector3 At(const std::string& path) { return Find(path)->GetTransform()->Position(); }
    // A finger on the middle of what the object shows, lifted at once.
    void Tap(Engine::SceneObject* object) {
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->IsActiveInTree()) << object->Path();
        const Engine::Vector2 at = object->GetComponent<Engine::UiRect>()->ScreenRect().Center();
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        Frame();
    }
    // The events of analytics.jsonl, the launches' own left out.
    Names Events() {
        Names events;
        const fs::path path = folder / Engine::AnalyticsClient::kLocalFileName;
        const std::string text = fs::exists(path) ? Engine::ReadAllText(path.string()) : "";
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            const auto line = Engine::ParseJson(text.substr(start, end - start), "analytics.jsonl");
            const std::string name = line.Find("name")->Text();
            if (name.rfind("session_", 0) != 0) {
                events.push_back(name + " " + line.Find("properties")->Dump());
            }
            start = end + 1;
        }
        return events;
    }
};

TEST_F(TutorialTest, ANewPlayerGoesThroughEveryStepAcrossAKillAndARestart) {
    using namespace Zembrin::Bramblewick::Buildings;
    Start();
    // 1: walking. Only the stick is there, and the hint with its hand.
    ASSERT_EQ(Step(), 0);
    EXPECT_EQ(Interface().State.Value(), UiHideState::JoystickView);
    Frames(40);
    EXPECT_TRUE(Find("HUD/Safe Area/Hint")->IsActiveInTree());
    EXPECT_FALSE(Find("HUD/Safe Area/Upgrades")->IsActiveInTree());
    EXPECT_FALSE(Find("HUD/Safe Area/Currencies")->IsActiveInTree());
    const Engine::Vector3 home = CharacterAt();
    ASSERT_TRUE(WalkTo(
        home + Engine::Vector3(0, 0, 1), [&] { return Step() == 1; }, 120));

    // 2: collecting, a whole first backpack at the bush the arrow shows.
    ASSERT_TRUE(ReachStep(1, UiHideState::HarvestingData));
    EXPECT_TRUE(Find("Navigation Pointer/Arrow")->IsActiveInTree());
    const Engine::Vector3 bush = At("Island/Bushes/Home/Home Bush (8)");
    ASSERT_TRUE(WalkTo(bush, [&] { return Container().AmountValue() > 0; }));
    EXPECT_EQ(Get<Engine::Text>("HUD/Safe Area/Tutorial Panel/Text").GetText().rfind("Collect ", 0),
              0u);
    ASSERT_TRUE(FramesUntil([&] { return Step() == 2; }, 150 * 60));
    EXPECT_EQ(Container().AmountValue(), Container().CapacityValue());

    // 3: the exchange on the pad, then off it.
    ASSERT_TRUE(ReachStep(2, UiHideState::HarvestingData));
    EXPECT_EQ(Get<Engine::Text>("HUD/Safe Area/Tutorial Panel/Text").GetText(), "Exchange juice!");
    auto& processor = Get<JuiceProcessorBuildingView>("Buildings/Juice Processor");
    ASSERT_TRUE(WalkTo(At("Buildings/Juice Processor/Exchange Pad"),
                       [&] { return processor.CurrentExchangePopup() != nullptr; }));
    Frames(20);
    // The guide points at Sell, not at the processor's level beside it.
    const auto& guide = *processor.CurrentExchangePopup()->TutorialController;
    EXPECT_TRUE(guide.IsShowing());
    EXPECT_EQ(guide.targetButton->Owner(),
              processor.CurrentExchangePopup()->Owner()->Find("Card/Exchange"));
    Tap(processor.CurrentExchangePopup()->Owner()->Find("Card/Exchange"));
    EXPECT_EQ(Container().AmountValue(), 0u);
    ASSERT_TRUE(WalkTo(home, [&] { return Step() == 3; }));

    // 4: the minion house, bought through its popup.
    ASSERT_TRUE(ReachStep(3, UiHideState::HarvestingData));
    EXPECT_EQ(Get<Engine::Text>("HUD/Safe Area/Tutorial Panel/Text").GetText(),
              "Build minions house!");
    auto& hut = Get<MinionBuildingView>("Buildings/Minion Hut");
    ASSERT_TRUE(WalkTo(At("Buildings/Minion Hut"), [&] { return hut.CurrentPopup() != nullptr; }));
    Frames(20);
    Tap(hut.CurrentPopup()->Owner()->Find("Card/Buy"));
    EXPECT_TRUE(hut.Building()->IsBuilt());
    ASSERT_TRUE(WalkTo(home, [&] { return Step() == 4; }));

    // Killed as the gift comes; the next start resumes there, at once in
    // the state the minion step left, without a second start or step event.
    const Names beforeKill = Events();
    Kill();
    Start();
    EXPECT_EQ(Step(), 4);
    EXPECT_EQ(Interface().State.Value(), UiHideState::UpgradesTutorial);
    EXPECT_TRUE(Find("HUD/Safe Area/Upgrades")->IsActiveInTree());  // no fade: already there
    EXPECT_EQ(Events(), beforeKill);

    // 5: the gift, taken.
    ASSERT_TRUE(FramesUntil([&] { return OpenPopup() && OpenPopup()->IsShown(); }, 60));
    const uint32_t coins = Coins();
    Tap(OpenPopup()->Owner()->Find("Card/Take"));
    EXPECT_EQ(Coins(), coins + 35);
    EXPECT_EQ(Step(), 5);

    // 6: the upgrades button, then the buy button the popup's guide shows.
    Frames(40);
    ASSERT_TRUE(Find("HUD/Upgrades Guide")->GetComponent<Engine::UiGroup>()->alpha > 0.9f);
    Tap(Find("HUD/Safe Area/Upgrades"));
    ASSERT_TRUE(FramesUntil([&] { return OpenPopup() && OpenPopup()->IsShown(); }, 60));
    Frames(30);
    Tap(OpenPopup()->Owner()->Find("Card/Speed/Buy"));
    EXPECT_EQ(Coins(), coins + 35 - 15);
    Frames(30);
    Tap(OpenPopup()->Owner()->Find("Card/Close"));
    ASSERT_TRUE(FramesUntil([&] { return Step() == 6; }, 60));

    // 7: the home, then the flight to the bridge it opens.
    ASSERT_TRUE(ReachStep(6, UiHideState::UpgradesTutorial));
    EXPECT_EQ(Get<Engine::Text>("HUD/Safe Area/Tutorial Panel/Text").GetText(), "Build your home");
    auto& house = Get<HomeBuildingView>("Buildings/Home");
    ASSERT_TRUE(WalkTo(At("Buildings/Home"), [&] { return house.CurrentPopup() != nullptr; }));
    Frames(20);
    Tap(house.CurrentPopup()->Owner()->Find("Card/Buy"));
    EXPECT_EQ(house.Building()->Level(), 1u);
    auto& bridge =
        Get<Zembrin::Bramblewick::Island::BridgeController>("Island/Bridges/North Bridge");
    ASSERT_TRUE(WalkTo(home, [&] { return house.CurrentPopup() == nullptr; }));
    EXPECT_TRUE(bridge.box->IsActive()) << "the tutorial holds the bridge until its flight";
    ASSERT_TRUE(FramesUntil([&] { return Step() == -1; }, 60 * 10));

    EXPECT_TRUE(Player()
                    ->GetComponent<Zembrin::Tessel::Backbone::Users::Components::Specific::
                                       Tutorial::TutorialComponent>()
                    ->IsFinished()
                    .Value());
    EXPECT_EQ(Interface().State.Value(), UiHideState::All);
    EXPECT_FALSE(bridge.box->IsActive());
    EXPECT_EQ(Events(),
              (Names{"tutorial_started {}", "tutorial_step_completed {\"step\":1}",
                     "tutorial_step_completed {\"step\":2}", "tutorial_step_completed {\"step\":3}",
                     "tutorial_step_completed {\"step\":4}", "tutorial_step_completed {\"step\":5}",
                     "tutorial_step_completed {\"step\":6}", "tutorial_step_completed {\"step\":7}",
                     "tutorial_completed {}", "level_started {\"level_id\":1}"}));
    ExpectNoErrors();

    // Finished, it never comes back: everything shows from the start.
    Start();
    EXPECT_EQ(Step(), -1);
    EXPECT_EQ(Interface().State.Value(), UiHideState::All);
    EXPECT_EQ(Events().size(), 10u);
}

// The guided upgrade bought (walk speed at level 1, 22 coins left, its next
// level 25) and the game gone before the upgrades popup closed. The profile
// written then holds the step's record, the levels bought when it began:
// the step ends at once. A profile that holds no record (a game of before)
// gets no guide over the price it cannot pay, and closing the popup ends
// the step. Either way the tutorial goes on to the home.
TEST_F(TutorialTest, AnUpgradeBoughtBeforeARestartDoesNotLockTheUpgradeStep) {
    using namespace Zembrin::Bramblewick;
    using Zembrin::Tessel::Backbone::Users::User;
    using Zembrin::Tessel::Backbone::Users::UserCarrier;
    using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
    using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
    using Zembrin::Tessel::Economics::Transaction;
    using Zembrin::Tessel::Economics::TransactionKind;
    Start();  // a new game, to read the steps' ids
    const auto gift = Find("Tutorial")->FindInTree<Tutorial::Steps::ReceiveCoinsStep>()->GetId();
    const auto upgrade = Find("Tutorial")->FindInTree<Tutorial::Steps::BuyUpgradeStep>()->GetId();
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "the step's record saved" : "no record saved");
        Shutdown();
        {
            Engine::AssetDatabase db(BRAMBLEWICK_ASSETS_DIR);
            auto user = db.Load<UserCarrier>("profile/UserCarrier.json")
                            ->DefaultUserCreator()
                            ->Create<User>();
            auto tutorial = user->GetComponent<TutorialComponent>();
            tutorial->MarkAsStarted();
            tutorial->SetLastStepId(gift);
            if (recorded) {
                tutorial->CurrentStep = {upgrade, false, 0};
            }
            auto economy = user->GetComponent<EconomicComponent>();
            auto* gold = db.Load<Zembrin::Tessel::Economics::Currency>("economy/Gold.json");
            economy->Process(Transaction(TransactionKind::Withdraw, gold, (*economy)[*gold]));
            economy->Process(Transaction(TransactionKind::Deposit, gold, 22));
            const auto* speed =
                db.Load<Users::Upgrades::FloatStatUpgradesCreator>("upgrades/MoveSpeed.json");
            user->GetComponent<Users::Upgrades::UpgradesComponent>()
                ->Find<float>(speed->GetId())
                .SetLevel(1);
            user->GetComponent<Users::Buildings::BuildingsComponent>()
                ->MinionBuildings()[0]
                ->SetLevel(1);
            ASSERT_TRUE(Zembrin::Tessel::StateSaver::SaveMainLocalState(user->GetState()));
        }
        Start();
        if (recorded) {
            EXPECT_EQ(Step(), 6);
        } else {
            ASSERT_EQ(Step(), 5);
            Frames(40);
            ASSERT_GT(Find("HUD/Upgrades Guide")->GetComponent<Engine::UiGroup>()->alpha, 0.9f);
            Tap(Find("HUD/Safe Area/Upgrades"));
            ASSERT_TRUE(FramesUntil([&] { return OpenPopup() && OpenPopup()->IsShown(); }, 60));
            Engine::SceneObject* popup = OpenPopup()->Owner();
            EXPECT_FALSE(popup->FindInTree<Tutorial::PopupTutorialController>(true)->IsShowing());
            EXPECT_FALSE(
                popup->Find("Card/Speed/Buy")->GetComponent<Engine::Button>()->IsInteractable());
            Tap(popup->Find("Card/Close"));
            EXPECT_TRUE(FramesUntil([&] { return Step() == 6; }, 60));
        }
        EXPECT_EQ(Coins(), 22u);
        ExpectNoErrors();
    }
}

}  // namespace
