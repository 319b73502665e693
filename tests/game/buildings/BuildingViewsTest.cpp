// The buildings on the island: their looks, the burst and pulse of a
// purchase, the popups the character opens by walking in, the markings the
// tutorial hides, and the juice exchange on the pad by the processor.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/render/Particles.h"
#include "engine/ui/Graphics.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/JuiceExchange.h"
#include "game/buildings/MinionBuildingView.h"
#include "game/shared/VibrationSettingsComponent.h"
#include "tests/support/BuildingsFixture.h"

namespace {

using namespace Zembrin::Bramblewick::Buildings;
using Zembrin::Bramblewick::Harvesting::JuiceExchangePopup;

// Drives the building views in a loaded scene. A test puts the character or a minion at a
// position, which enters or leaves a volume and so opens or closes a popup, then steps frames and
// reads scales, child names, popups, pulses and sounds. The home answers at {0, 0, 0}, the
// processor at {30, 0, 0} and its exchange pad at {30, 0, 5}; kAway lies outside them. Popups
// close over several frames, so a test must step frames before it counts them or enters the same
// place afresh.
class BuildingViewsTest : public Testing::BuildingsFixture {
protected:
    BuildingViewsTest() { Load(); }
    HomeBuildingView& Home() { return Get<HomeBuildingView>("Home"); }
    JuiceProcessorBuildingView& Processor() { return Get<JuiceProcessorBuildingView>("Processor"); }
    static constexpr Engine::Vector3 kAway{0, 0, -30};
    // Gives the name of the one child under Model. With no child or several it gives their number,
    // so an old look left beside the new one reads "2 looks" and fails the comparison.
    std::string Look(const char* view) {
        auto* model = Find(std::string(view) + "/Model");
        return model->Children().size() == 1 ? model->Children().front()->Name()
                                             : std::to_string(model->Children().size()) + " looks";
    }
    // The path must lead from root to an object with a Text, as neither result is checked before
    // use.
    std::string TextOf(Engine::SceneObject* root, const char* path) {
        return root->Find(path)->GetComponent<Engine::Text>()->GetText();
    }
    // The buy button's click, as the interface button gives it.
    void ClickBuy() {
        // Needs an open popup. The click goes through the button's controller, so a purchase here
        // takes the player's path and not a direct call to IncreaseLevel.
        Home()
            .CurrentPopup()
            ->Owner()
            ->Find("Card/Buy")
            ->GetComponent<BuildingBuyButtonController>()
            ->HandleClick();
    }
    // Counts since pulses was last cleared, and leaves out other strengths.
    int MediumPulses() const {
        return static_cast<int>(std::count(haptics->pulses.begin(), haptics->pulses.end(),
                                           Engine::HapticPulse::Medium));
    }
};

TEST_F(BuildingViewsTest, APurchaseGrowsTheNewLookInWithABurstAndAPulseWhenVibrationIsOn) {
    // Both passes run in one scene, so the body resets the level at its start and walks the
    // character out at its end.
    for (const bool vibration : {true, false}) {
        SCOPED_TRACE(vibration ? "vibration on" : "vibration off");
        Player()
            ->GetComponent<
                Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponent>()
            ->IsOn = vibration;
        // Must come before SetLevel(0): that call gives one of the two pulses expected below, the
        // purchase the other.
        haptics->pulses.clear();
        Buildings().Home()->SetLevel(0);
        // 12 frames of 1/60 s are 0.2 s, longer than a look takes to grow, so the first look is
        // settled before the purchase.
        Frames(12);
        ASSERT_EQ(Look("Home"), "LookA");
        EXPECT_TRUE(Find("Home/Sign")->IsActive());

        // One balance pays for both purchases of this pass; no coins are added before the second
        // click.
        SetCoins(300);
        Place("Character", {0, 0, 0});
        ASSERT_NE(Home().CurrentPopup(), nullptr);
        ClickBuy();
        EXPECT_EQ(Buildings().Home()->Level(), 1u);
        EXPECT_EQ(Look("Home"), "LookB");
        EXPECT_FALSE(Find("Home/Sign")->IsActive());  // built: no call to build
        // Fetched after the click, because the purchase has put a new instance in place of the old
        // look. No frame has passed yet, so the growth still stands at zero.
        Engine::Transform* look = Home().BuildingViewInstance()->GetTransform();
        EXPECT_EQ(look->LocalScale(), Engine::Vector3(0.0f));
        // About 0.067 s into the growth, so the scale must lie strictly between 0 and its final 2.
        Frames(4);
        EXPECT_GT(look->LocalScale().x, 0.0f);
        EXPECT_LT(look->LocalScale().x, 2.0f);
        Frames(6);  // 0.15 s in all
        EXPECT_EQ(look->LocalScale(), Engine::Vector3(2.0f));
        EXPECT_TRUE(Get<Engine::ParticleBurst>("Home/Burst").IsPlaying());
        EXPECT_EQ(MediumPulses(), vibration ? 2 : 0);  // SetLevel(0) changed it too

        // Level 2 has no look of its own: level 1's stays, the same object.
        Engine::SceneObject* kept = Home().BuildingViewInstance();
        ClickBuy();
        EXPECT_EQ(Buildings().Home()->Level(), 2u);
        // A second copy of LookB would have the same name, so the pointer is what proves that the
        // look was not made again.
        EXPECT_EQ(Home().BuildingViewInstance(), kept);
        EXPECT_EQ(Look("Home"), "LookB");
        // The next pass opens its popup by entering, which needs the character outside first; the
        // frames let this popup finish closing.
        Place("Character", kAway);
        Frames(20);
    }
}

TEST_F(BuildingViewsTest, HidingZeroesTheMarkingsOnceAndShowingGrowsThemBack) {
    struct Case {
        const char* name;
        uint32_t level;
        // A built home's sign is left alone by hiding and stays at 2. An unbuilt one's is zeroed
        // and grows back behind the first marking: 36 frames after the show the first is at rest,
        // while the sign is at its peak of 1.1 x 2 = 2.2.
        float signAfterShow;  // the second marking, 2 in the scene
    };
    for (const Case& c : {Case{"built", 1, 2.0f}, Case{"not built", 0, 2.2f}}) {
        SCOPED_TRACE(c.name);
        Buildings().Home()->SetLevel(c.level);
        Engine::Transform* marking = Find("Home/Marking")->GetTransform();
        Engine::Transform* sign = Find("Home/Sign")->GetTransform();
        Home().SetVisibility(false);
        EXPECT_FALSE(Home().IsInteractable());
        EXPECT_EQ(marking->LocalScale(), Engine::Vector3(0.0f));
        EXPECT_EQ(sign->LocalScale(), c.level == 0 ? Engine::Vector3(0.0f) : Engine::Vector3(2.0f));
        // Hiding turns off the volume as well as the interactable flag, which is why walking in
        // below opens nothing.
        EXPECT_FALSE(Get<Engine::BoxVolume>("Home").Enabled());
        Home().SetVisibility(false);  // a second hide does nothing
        EXPECT_EQ(sign->LocalScale(), c.level == 0 ? Engine::Vector3(0.0f) : Engine::Vector3(2.0f));

        // Hidden, it opens nothing.
        Place("Character", {0, 0, 0});
        EXPECT_EQ(Home().CurrentPopup(), nullptr);
        // Outside again before the show, so the volume is switched on with the character not in
        // it.
        Place("Character", kAway);

        Home().SetVisibility(true);
        EXPECT_TRUE(Home().IsInteractable());
        EXPECT_TRUE(Get<Engine::BoxVolume>("Home").Enabled());
        Frames(30);  // 0.5 s: grown past its size
        // The peak is 1.1 times the marking's own size: 1.1 x 3 = 3.3. Reaching it after two hides
        // shows that the second one did not take the zeroed scale as the size to return to.
        EXPECT_NEAR(marking->LocalScale().x, 3.3f, 1e-3f);
        Frames(6);  // then 0.1 s back to it
        EXPECT_NEAR(marking->LocalScale().x, 3.0f, 1e-3f);
        // The marking is 3 by 1 by 3, so y shows that the axes go back to their own sizes and not
        // to one shared factor.
        EXPECT_NEAR(marking->LocalScale().y, 1.0f, 1e-3f);
        EXPECT_NEAR(sign->LocalScale().x, c.signAfterShow, 1e-3f);

        // Hidden again half way through a show: it stays hidden.
        Home().SetVisibility(false);
        Home().SetVisibility(true);
        Frames(10);
        Home().SetVisibility(false);
        // Long enough for the interrupted growth to have raised the marking, had the hide not
        // stopped it.
        Frames(30);
        EXPECT_EQ(marking->LocalScale(), Engine::Vector3(0.0f));
        Home().SetVisibility(true);
        Frames(40);
        // Set by hand because 40 frames are about 0.67 s, and an unbuilt home's sign, 0.1 s behind
        // the first marking, needs about 0.7 s to come to rest. The next case expects the scene's
        // sizes.
        marking->SetLocalScale(Engine::Vector3(3.0f, 1.0f, 3.0f));
        sign->SetLocalScale(Engine::Vector3(2.0f));
    }
}

TEST_F(BuildingViewsTest, OnlyTheCharacterOpensABuildingOrTheExchange) {
    Place("Minion", {0, 0, 0});
    // The same minion, moved from the home to the pad: the two places where the character does
    // open something.
    Place("Minion", {30, 0, 5});
    EXPECT_EQ(Home().CurrentPopup(), nullptr);
    EXPECT_EQ(Processor().CurrentExchangePopup(), nullptr);
    EXPECT_TRUE(Get<Zembrin::Tessel::UI::PopupsSpawner>("Building Popups").Popups().empty());

    Place("Character", {30, 0, 5});
    EXPECT_NE(Processor().CurrentExchangePopup(), nullptr);
    EXPECT_EQ(Processor().CurrentPopup(), nullptr);  // the pad is not the building
    // Going straight from the pad to the building has to close the one popup and open the other in
    // the same move.
    Place("Character", {30, 0, 0});
    EXPECT_EQ(Processor().CurrentExchangePopup(), nullptr);
    EXPECT_NE(Processor().CurrentPopup(), nullptr);
    EXPECT_EQ(TextOf(Processor().CurrentPopup()->Owner(), "Card/Rate/Value"), "10 juice = 1 coin");
    EXPECT_EQ(TextOf(Processor().CurrentPopup()->Owner(), "Card/Heading/Name"), "JUICE PROCESSOR");
}

TEST_F(BuildingViewsTest, WalkingOutClosesThePopupAndAReopenClosesTheOldOneFirst) {
    // An open popup listens to the building's level. Counting from this base shows one extra
    // listener after two openings, so the first popup let go of its own, and none once the last
    // has closed.
    const size_t listeners = Buildings().Home()->LevelChanged().Count();
    Place("Character", {0, 0, 0});
    BuildingPopup<HomeBuilding>* first = Home().CurrentPopup();
    ASSERT_NE(first, nullptr);
    Frames(15);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->Building(), Buildings().Home());

    // Opened again while it is still open (a second entry without a leave).
    Home().ShowPopup();
    BuildingPopup<HomeBuilding>* second = Home().CurrentPopup();
    EXPECT_NE(second, first);
    // Read before a frame passes, while the first popup is still closing; 30 frames later the
    // spawner holds just the second.
    EXPECT_TRUE(first->IsClosing());
    Frames(30);
    auto& spawner = Get<Zembrin::Tessel::UI::PopupsSpawner>("Building Popups");
    ASSERT_EQ(spawner.Popups().size(), 1u);
    EXPECT_EQ(spawner.Popups().front().Get(), second);
    EXPECT_EQ(Buildings().Home()->LevelChanged().Count(), listeners + 1);

    Place("Character", kAway);
    Frames(30);
    EXPECT_EQ(Home().CurrentPopup(), nullptr);
    EXPECT_TRUE(spawner.IsSceneClear());
    EXPECT_EQ(Buildings().Home()->LevelChanged().Count(), listeners);
    Home().HidePopup();  // nothing left to close
}

// Volumes that touch, the character stepping from one into the other and
// back: one card at a time, that of the volume entered last; leaving it
// brings back the card of the one the character still stands in. The
// exchange pad's card takes its turn with the processor's.
TEST_F(BuildingViewsTest, OneCardAtATimeTheVolumeEnteredLast) {
    Find("Shop")->GetTransform()->SetPosition({2.5f, 0, 0});                // touching the home
    Find("Processor/Pad")->GetTransform()->SetLocalPosition({0, 0, 2.5f});  // and the processor
    auto& spawner = Get<Zembrin::Tessel::UI::PopupsSpawner>("Building Popups");
    auto open = [&] {
        std::vector<std::string> names;
        for (const auto& popup : spawner.Popups()) {
            if (popup && !popup->IsClosing()) {
                names.push_back(popup->Owner()->Name());
            }
        }
        return names;
    };
    struct Step {
        const char* where;
        Engine::Vector3 at;
        std::vector<std::string> open;
    };
    using Cards = std::vector<std::string>;
    const Step steps[] = {
        {"in the home", {0, 0, 0}, Cards{"Home Popup"}},
        {"in both, the shop entered last", {1.25f, 0, 0}, Cards{"Shop Popup"}},
        {"out of the home, in the shop", {2.5f, 0, 0}, Cards{"Shop Popup"}},
        {"in both, the home entered last", {1.25f, 0, 0}, Cards{"Home Popup"}},
        {"out of the home: the shop's comes back", {2.5f, 0, 0}, Cards{"Shop Popup"}},
        {"out of both", kAway, Cards{}},
        {"at the processor", {30, 0, 0}, Cards{"JuiceProcessor Popup"}},
        {"onto the pad beside it", {30, 0, 1.25f}, Cards{"Exchange Popup"}},
        {"off the pad: the processor's comes back", {30, 0, 0}, Cards{"JuiceProcessor Popup"}},
        {"onto the pad alone", {30, 0, 3}, Cards{"Exchange Popup"}},
        {"away", kAway, Cards{}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.where);
        Place("Character", step.at);
        EXPECT_EQ(open(), step.open);
        Frames(20);  // the closed ones gone
        EXPECT_EQ(spawner.Popups().size(), step.open.size());
    }
    // A card shut by its step (as the tutorial shuts the exchange) leaves
    // the next step in working.
    Place("Character", {30, 0, 3});
    Processor().CloseExchangePopup();
    Place("Character", {30, 0, 1.25f});
    Place("Character", {30, 0, 3});
    EXPECT_EQ(open(), Cards{"Exchange Popup"});
}

TEST_F(BuildingViewsTest, ABuildingsTutorialFlagStartsThePopupsGuideOnce) {
    SetCoins(100);
    Buildings().Home()->SetShouldShowTutorialOnNextPopupOpen(true);
    int creating = 0;
    auto watch = Home().CreatingPopup().Add(Engine::Delegate<>::Kept([&] {
        ++creating;
        EXPECT_EQ(Home().CurrentPopup(), nullptr);  // raised before the popup is made
    }));
    Place("Character", {0, 0, 0});
    EXPECT_EQ(creating, 1);
    ASSERT_NE(Home().CurrentPopup()->TutorialGuide(), nullptr);
    EXPECT_TRUE(Home().CurrentPopup()->TutorialGuide()->IsShowing());
    EXPECT_FALSE(Buildings().Home()->ShouldShowTutorialOnNextPopupOpen());
    Place("Character", kAway);
    Frames(30);
    Place("Character", {0, 0, 0});
    EXPECT_FALSE(Home().CurrentPopup()->TutorialGuide()->IsShowing());

    // The processor's own popup has no guide: its flag stays for the exchange,
    // which waits, too, for juice worth a coin to sell.
    Buildings().JuiceProcessor()->SetShouldShowTutorialOnNextPopupOpen(true);
    Place("Character", {30, 0, 0});
    ASSERT_NE(Processor().CurrentPopup(), nullptr);
    EXPECT_TRUE(Buildings().JuiceProcessor()->ShouldShowTutorialOnNextPopupOpen());
    Give(Juice(), 9);
    Place("Character", {30, 0, 5});
    ASSERT_NE(Processor().CurrentExchangePopup(), nullptr);
    EXPECT_FALSE(Processor().CurrentExchangePopup()->TutorialController->IsShowing());
    EXPECT_TRUE(Buildings().JuiceProcessor()->ShouldShowTutorialOnNextPopupOpen());
    Place("Character", kAway);
    Frames(30);
    Give(Juice(), 1);
    Place("Character", {30, 0, 5});
    ASSERT_NE(Processor().CurrentExchangePopup(), nullptr);
    EXPECT_TRUE(Processor().CurrentExchangePopup()->TutorialController->IsShowing());
    EXPECT_FALSE(Buildings().JuiceProcessor()->ShouldShowTutorialOnNextPopupOpen());
    Place("Character", kAway);
    Frames(30);
    Place("Character", {30, 0, 5});
    EXPECT_FALSE(Processor().CurrentExchangePopup()->TutorialController->IsShowing());
}

// The guide holds off every touch but its button's, the stick's too: over a
// price the player cannot pay, or a building bought out, it would keep the
// character in the plot for good. Every guide's showing asks for the shop's,
// so after the tutorial the shop is where a player meets it.
TEST_F(BuildingViewsTest, AGuideWaitsForAVisitAtWhichThePlayerCanPay) {
    auto& shop = Get<ShopBuildingView>("Shop");
    const Engine::Vector3 atShop{10, 0, 0};
    struct Case {
        uint32_t coins, level;
        bool guided;
    } cases[] = {{29, 0, false}, {0, 0, false}, {500, 1, false}, {30, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.coins << " coins, level " << c.level);
        SetCoins(c.coins);
        Buildings().Shop()->SetLevel(c.level);
        Buildings().Shop()->SetShouldShowTutorialOnNextPopupOpen(true);
        Place("Character", atShop);
        ASSERT_NE(shop.CurrentPopup(), nullptr);
        EXPECT_EQ(shop.CurrentPopup()->TutorialGuide()->IsShowing(), c.guided);
        EXPECT_EQ(Buildings().Shop()->ShouldShowTutorialOnNextPopupOpen(), !c.guided);
        Place("Character", kAway);
        Frames(30);
        Buildings().Shop()->SetShouldShowTutorialOnNextPopupOpen(false);
    }
}

TEST_F(BuildingViewsTest, AMinionBuildingViewOutsideTheListFailsWhenMade) {
    EXPECT_EQ(Get<MinionBuildingView>("Hut").Building(), Buildings().MinionBuildings()[0]);
    // The failure comes while the clone starts up and does not reach the test as an exception; it
    // is found in the log. With two minion buildings the valid indexes are 0 and 1.
    database.Load<Engine::SceneAsset>("BadHutScene.json")->Clone(*world(), true);
    Frame();
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Exception,
                                    "index 5 is outside the 2 minion buildings"));
}

// --- The exchange ----------------------------------------------------------

class JuiceExchangeTest : public BuildingViewsTest {
protected:
    // The character on the pad, with this much juice in the container and
    // the balance, and the popup's labels refreshed.
    JuiceExchangePopup& Open(uint32_t juice) {
        Give(Juice(), juice);
        // Something has to be in the container for its emptying to be seen: 25 juice puts in 10, 7
        // puts in 7. A container that already holds juice, or a call with 0, adds nothing.
        if (Container().AmountValue() == 0 && juice > 0) {
            Container().Add(std::min(juice, 10u));
        }
        Place("Character", {30, 0, 5});
        EXPECT_NE(Processor().CurrentExchangePopup(), nullptr);
        return *Processor().CurrentExchangePopup();
    }
    std::string Shown(const char* label) {
        return TextOf(Processor().CurrentExchangePopup()->Owner(), label);
    }
};

TEST_F(JuiceExchangeTest, TwentyFiveJuiceAtTenGiveTwoCoinsLeaveFiveAndEmptyTheContainer) {
    JuiceExchangePopup& popup = Open(25);
    EXPECT_EQ(Shown("Card/Worth/Coins"), "2");
    EXPECT_EQ(Shown("Card/Rate/Value"), "10");
    std::vector<uint32_t> gained;
    auto watch = popup.OnAddGold().Add(
        Engine::Delegate<uint32_t>::Kept([&](uint32_t n) { gained.push_back(n); }));
    int cleared = 0;
    auto clears = Container().Cleared().Add(Engine::Delegate<>::Kept([&] { ++cleared; }));

    popup.SubmitExchange();
    EXPECT_EQ(JuiceBalance(), 5u);
    EXPECT_EQ(Coins(), 2u);
    EXPECT_EQ(gained, (std::vector<uint32_t>{2}));
    EXPECT_EQ(Container().AmountValue(), 0u);
    EXPECT_EQ(cleared, 1);
    // The coins rise over the processor with its sound.
    EXPECT_EQ(TextOf(Find("Processor"), "Gold/Text"), "+2");
    EXPECT_EQ(Find("Processor/Gold")->GetTransform()->Position(), Engine::Vector3(30, 3, 0));
    EXPECT_EQ(audio->played, (std::vector<std::string>{"coin.wav"}));
    Frame();
    EXPECT_EQ(Shown("Card/Worth/Coins"), "0");
}

TEST_F(JuiceExchangeTest, TooLittleJuiceOrARateOfZeroMovesNothingButStillEmptiesTheContainer) {
    struct Case {
        const char* name;
        uint32_t processorLevel;
        uint32_t juice;
        const char* rate;
    };
    for (const Case& c : {Case{"7 juice at 10", 1, 7, "10"}, Case{"a rate of 0", 3, 40, "0"}}) {
        SCOPED_TRACE(c.name);
        Buildings().JuiceProcessor()->SetLevel(c.processorLevel);
        JuiceExchangePopup& popup = Open(c.juice);
        EXPECT_EQ(Shown("Card/Worth/Coins"), "0");
        EXPECT_EQ(Shown("Card/Rate/Value"), c.rate);
        int gained = 0;
        auto watch =
            popup.OnAddGold().Add(Engine::Delegate<uint32_t>::Kept([&](uint32_t) { ++gained; }));
        popup.SubmitExchange();
        EXPECT_EQ(JuiceBalance(), c.juice);
        EXPECT_EQ(Coins(), 0u);
        EXPECT_EQ(gained, 0);
        EXPECT_EQ(Container().AmountValue(), 0u);
        Take(Juice(), c.juice);
        Place("Character", kAway);
        Frames(20);
    }
}

TEST_F(JuiceExchangeTest, AnUpgradeWhileOpenShowsTheNewRateTheNextFrame) {
    Open(25);
    // The rate drops from 10 to 5 with the popup open, so the same 25 juice go from 2 coins to 5.
    Buildings().JuiceProcessor()->SetLevel(2);
    Frame();
    EXPECT_EQ(Shown("Card/Rate/Value"), "5");
    EXPECT_EQ(Shown("Card/Worth/Coins"), "5");
}

// The card's row with the processor's next level, against the test table
// (level 1 at 10 juice a coin, 50 to level 2 at 5, 10 to level 3, the last).
TEST_F(JuiceExchangeTest, TheUpgradeRowOffersTheNextRateWhilePayableAndMaxTextAtTheEnd) {
    struct Case {
        const char* name;
        uint32_t level, coins;
        const char* change;  // empty: the offer hidden
        bool clickable;
    };
    for (const Case& c : {Case{"affordable", 1, 50, "10 \u2192 5", true},
                          Case{"one coin short", 1, 49, "10 \u2192 5", false},
                          Case{"the level before the last", 2, 10, "5 \u2192 0", true},
                          Case{"the last level", 3, 5000, "", false}}) {
        SCOPED_TRACE(c.name);
        Buildings().JuiceProcessor()->SetLevel(c.level);
        SetCoins(c.coins);
        Open(0);
        Engine::SceneObject* row =
            Processor().CurrentExchangePopup()->Owner()->Find("Card/Upgrade");
        auto* button = row->Find("Buy")->GetComponent<BuildingBuyButtonController>();
        const bool max = *c.change == '\0';
        EXPECT_EQ(row->Find("Offer")->IsActive(), !max);
        EXPECT_EQ(row->Find("Max Text")->IsActive(), max);
        EXPECT_EQ(button->Owner()->IsActive(), !max);
        if (!max) {
            EXPECT_EQ(TextOf(row, "Offer/Change"), c.change);
            EXPECT_EQ(TextOf(row, "Buy/Price"),
                      std::to_string(
                          Buildings().JuiceProcessor()->CurrentLevelData().PassPrice().Volume));
            EXPECT_EQ(TextOf(row, "Buy/Label"), "Upgrade");
            EXPECT_EQ(button->IsClickable(), c.clickable);
            EXPECT_FLOAT_EQ(row->Find("Buy")->GetComponent<Engine::UiGroup>()->alpha,
                            c.clickable ? 1.0f : 0.7f);
        }
        // A click it cannot pay for (or at the end) buys nothing.
        const uint32_t coins = Coins();
        if (!c.clickable) {
            button->HandleClick();
            EXPECT_EQ(Buildings().JuiceProcessor()->Level(), c.level);
            EXPECT_EQ(Coins(), coins);
        }
        Place("Character", kAway);
        Frames(20);
    }
}

// A level bought on the card: the look grows in with the burst, the card
// shows the new rate and worth at once, and the next exchange is at it.
TEST_F(JuiceExchangeTest, ALevelBoughtOnTheCardGrowsTheVatAndTheNextExchangeUsesItsRate) {
    SetCoins(50);
    JuiceExchangePopup& popup = Open(27);
    EXPECT_EQ(Shown("Card/Worth/Coins"), "2");
    haptics->pulses.clear();
    popup.Owner()
        ->Find("Card/Upgrade/Buy")
        ->GetComponent<BuildingBuyButtonController>()
        ->HandleClick();
    EXPECT_EQ(Buildings().JuiceProcessor()->Level(), 2u);
    EXPECT_EQ(Coins(), 0u);
    EXPECT_EQ(Look("Processor"), "LookB");
    EXPECT_TRUE(Get<Engine::ParticleBurst>("Processor/Burst").IsPlaying());
    EXPECT_EQ(MediumPulses(), 1);
    EXPECT_EQ(audio->played, (std::vector<std::string>{"click.wav", "reward.wav"}));
    EXPECT_EQ(TextOf(popup.Owner(), "Card/Upgrade/Offer/Change"), "5 \u2192 0");
    Frame();
    EXPECT_EQ(Shown("Card/Rate/Value"), "5");
    EXPECT_EQ(Shown("Card/Worth/Coins"), "5");

    popup.SubmitExchange();
    EXPECT_EQ(Coins(), 5u);
    EXPECT_EQ(JuiceBalance(), 2u);
    Frame();
    EXPECT_FALSE(popup.Owner()
                     ->Find("Card/Upgrade/Buy")
                     ->GetComponent<BuildingBuyButtonController>()
                     ->IsClickable());  // 5 coins of the 10 the last level costs
}

// Juice worth no coin (after a sale, or too little): the sell button is
// dimmed and a tap on it does nothing; juice enough for a coin lights it.
TEST_F(JuiceExchangeTest, TheSellButtonIsDimmedAndRefusesTheTapWhileTheJuiceIsWorthNoCoin) {
    JuiceExchangePopup& popup = Open(25);
    Engine::SceneObject* sell = popup.Owner()->Find("Card/Exchange");
    auto& button = *sell->GetComponent<Engine::Button>();
    auto& group = *sell->GetComponent<Engine::UiGroup>();
    Engine::PointerEvent tap;
    EXPECT_TRUE(button.IsInteractable());
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    button.OnTap(tap);  // the sale: 20 juice for 2 coins, 5 left
    EXPECT_EQ(Coins(), 2u);
    Frame();
    EXPECT_EQ(Shown("Card/Worth/Coins"), "0");
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_FLOAT_EQ(group.alpha, 0.7f);

    Container().Add(3);
    int cleared = 0;
    auto clears = Container().Cleared().Add(Engine::Delegate<>::Kept([&] { ++cleared; }));
    button.OnTap(tap);
    EXPECT_EQ(cleared, 0) << "the tap was taken";
    EXPECT_EQ(Container().AmountValue(), 3u);
    EXPECT_EQ(JuiceBalance(), 5u);

    Give(Juice(), 5);  // 10: a coin's worth
    Frame();
    EXPECT_TRUE(button.IsInteractable());
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);

    // A full backpack on a balance worth no coin (only a damaged save has
    // one): the button empties it, the juice stays, the hoover can pick again.
    popup.SubmitExchange();
    Container().Add(Container().CapacityValue());
    Frame();
    ASSERT_EQ(Shown("Card/Worth/Coins"), "0");
    EXPECT_TRUE(button.IsInteractable());
    const uint32_t coins = Coins(), juice = JuiceBalance();
    button.OnTap(tap);
    EXPECT_EQ(Container().AmountValue(), 0u);
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(JuiceBalance(), juice);
}

TEST_F(JuiceExchangeTest, ACoinBalanceThatCannotTakeTheCoinsKeepsTheJuice) {
    // Leaves room for one more coin, while 25 juice bring two. The exchange is refused whole: no
    // single coin is paid, and unlike an exchange worth 0 coins it leaves the container full.
    SetCoins(UINT32_MAX - 1);
    JuiceExchangePopup& popup = Open(25);
    popup.SubmitExchange();
    EXPECT_EQ(JuiceBalance(), 25u);
    EXPECT_EQ(Coins(), UINT32_MAX - 1);
    EXPECT_EQ(Container().AmountValue(), 10u);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning,
                                    "The exchange of 20 juice for 2 coins was refused"));
}

TEST_F(JuiceExchangeTest, LeavingThePadClosesThePopupAndAGonePopupIsNotClosedAgain) {
    JuiceExchangePopup& popup = Open(25);
    Frames(15);
    Place("Character", kAway);
    EXPECT_EQ(Processor().CurrentExchangePopup(), nullptr);
    EXPECT_TRUE(popup.IsClosing());
    Frames(30);
    EXPECT_TRUE(Get<Zembrin::Tessel::UI::PopupsSpawner>("Building Popups").IsSceneClear());
    Processor().CloseExchangePopup();  // nothing open: nothing happens
    EXPECT_FALSE(log.Sink().Contains(Engine::LogLevel::Error, ""));
    EXPECT_FALSE(log.Sink().Contains(Engine::LogLevel::Exception, ""));

    // Entered twice without a leave: the first popup closes and pays no more.
    Open(0);
    JuiceExchangePopup* first = Processor().CurrentExchangePopup();
    Processor().OpenExchangePopup();
    EXPECT_NE(Processor().CurrentExchangePopup(), first);
    EXPECT_TRUE(first->IsClosing());
    first->SubmitExchange();  // the 25 juice for 2 coins, told to nobody
    EXPECT_EQ(Coins(), 2u);
    EXPECT_EQ(TextOf(Find("Processor"), "Gold/Text"), "");
}

}  // namespace
