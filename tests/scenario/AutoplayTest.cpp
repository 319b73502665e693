// The autoplay bot in the game, headless: it sees the screen as a player
// does and plays only through touches, and its report reads the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/bramblewick/Bot.h"
#include "app/bramblewick/Monkey.h"
#include "app/bramblewick/Progress.h"
#include "app/bramblewick/SoftLockWatch.h"
#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/objects/Scene.h"
#include "engine/platform/Localization.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/snippets/Popups.h"
#include "game/buildings/AwayEarnings.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/outfits/Outfits.h"
#include "game/screens/StatUpgrades.h"
#include "game/shared/VibrationSettingsComponent.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SetField.h"

namespace {

using Bramblewick::Autoplay::Bot;
using Bramblewick::Autoplay::Progress;
using Bramblewick::Autoplay::Snapshot;
using Bramblewick::Autoplay::SoftLockWatch;
using Zembrin::Bramblewick::Users::OutfitsComponent;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
using Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent;
using Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponent;
using Zembrin::Tessel::Backbone::Users::Components::AudioSettingsComponent;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;

// The router's finger, remembering what it did.
class WatchedFinger final : public Bramblewick::Autoplay::Finger {
public:
    void Press(Engine::Vector2 at) override {
        ++presses;
        down = true;
        Engine::PointerRouter::Press(at);
    }
    void Move(Engine::Vector2 at) override {
        ++moves;
        Engine::PointerRouter::Move(at);
    }
    void Release(Engine::Vector2 at) override {
        down = false;
        Engine::PointerRouter::Release(at);
    }
    int presses = 0;
    int moves = 0;
    bool down = false;
};

// A finger whose touches reach nothing: a game that takes no input.
class DeadFinger final : public Bramblewick::Autoplay::Finger {
public:
    void Press(Engine::Vector2) override {}
    void Move(Engine::Vector2) override {}
    void Release(Engine::Vector2) override {}
};

class AutoplayTest : public Testing::GameFixture {
protected:
    // A profile past the tutorial, with the whole interface shown.
    void Start() {
        Engine::Screen::Reset();
        Boot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Player()->GetComponent<TutorialComponent>()->MarkAsFinished();
        Reboot();  // saved as it closes
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frames(120);  // the interface shows itself again
        ASSERT_TRUE(Player()->GetComponent<TutorialComponent>()->IsFinished().Value());
    }
    // Frames with the bot playing at the start of each, as the game runs it:
    // fixed 1/60 s frames, or, with `perSecond` set, frames that follow the
    // wall clock at that rate.
    void Play(Bot& bot, float seconds, const std::function<bool()>& until = nullptr) {
        const float end = Engine::Time::SinceStart() + seconds;
        while (Engine::Time::SinceStart() < end && !(until && until())) {
            bot.Step();
            if (perSecond > 0.0) {
                FramesOnClock(perSecond, 1.0 / perSecond);
            } else {
                Frame();
            }
        }
    }
    double perSecond = 0.0;
    HarvesterContainerComponent& Container() {
        return *Player()->GetComponent<HarvesterContainerComponent>();
    }
    OutfitsComponent& Outfits() { return *Player()->GetComponent<OutfitsComponent>(); }
    BuildingsComponent& Buildings() { return *Player()->GetComponent<BuildingsComponent>(); }
    void Deposit(uint32_t coins) {
        using namespace Zembrin::Tessel::Economics;
        Player()
            ->GetComponent<Zembrin::Tessel::Backbone::Users::Components::EconomicComponent>()
            ->Process(Transaction(TransactionKind::Deposit,
                                  assets->Load<Currency>("economy/Gold.json"), coins));
    }
    // Every stat and every building at its last level, but the shop
    // `shopShort` levels below it; every outfit owned.
    void BuyAllBut(uint32_t shopShort) {
        for (const auto& ladder : Player()->GetComponent<UpgradesComponent>()->StatUpgrades) {
            ladder->SetLevel(ladder->LevelsAmount());
        }
        auto toTheTop = [](auto& building, uint32_t short_) {
            uint32_t top = building.Level();
            while (!building.IsMaxLevel()) {
                building.SetLevel(building.Level() + 1);
                ++top;
            }
            building.SetLevel(top - short_);
        };
        toTheTop(*Buildings().Home(), 0);
        toTheTop(*Buildings().JuiceProcessor(), 0);
        for (const auto& hut : Buildings().MinionBuildings()) {
            toTheTop(*hut, 0);
        }
        toTheTop(*Buildings().Shop(), shopShort);
        for (const auto& outfit : Outfits().HoverOutfits()) {
            outfit->IsObtained() = true;
        }
    }
    Engine::Scene* Main() { return world()->FindScene("Main"); }
    // The cheapest outfit not owned yet, and a bot that saves for it, the
    // `other` popup seen at half its price.
    std::shared_ptr<Zembrin::Bramblewick::Users::HoverOutfit> SaveForCheapestOutfit(
        Bot& bot, const char* other) {
        std::shared_ptr<Zembrin::Bramblewick::Users::HoverOutfit> wanted;
        for (const auto& outfit : Outfits().HoverOutfits()) {
            if (!outfit->IsObtained().Value() &&
                (!wanted || outfit->Price().Volume < wanted->Price().Volume)) {
                wanted = outfit;
            }
        }
        if (wanted) {
            const int64_t price = wanted->Price().Volume;
            bot.RememberCheapest("Outfits Popup", price);
            bot.RememberCheapest(other, (price + 1) / 2);
        }
        return wanted;
    }
};

TEST_F(AutoplayTest, SeesTheBalancesTheCharacterAndTheButtonsAPlayerSees) {
    Start();
    WatchedFinger finger;
    Bot bot(finger);
    const auto& eyes = bot.Eyes();
    EXPECT_EQ(eyes.Coins(), 10);
    EXPECT_EQ(eyes.Juice(), 0);
    EXPECT_EQ(eyes.BackpackAmount(), 0);
    EXPECT_EQ(eyes.BackpackCapacity(), 60);
    EXPECT_FALSE(eyes.BackpackFull());
    EXPECT_EQ(eyes.ShownNumber("HUD/Safe Area/Hint/Text"), std::nullopt);  // words, no number

    // The camera looks at the character: it stands near the middle of the screen.
    const auto at = eyes.OnScreen(eyes.Character()->GetTransform()->Position());
    ASSERT_TRUE(at);
    const Engine::Vector2 size = Engine::Screen::Size();
    EXPECT_NEAR(at->x / size.x, 0.5f, 0.1f);
    EXPECT_GT(at->y / size.y, 0.2f);
    EXPECT_LT(at->y / size.y, 0.8f);
    EXPECT_FALSE(eyes.BushesWithBerries().empty());

    // The cog is one of the HUD's buttons; once its popup covers it, it is
    // not shown any more, and the popup's buttons are.
    auto buttons = eyes.Buttons();
    ASSERT_GE(buttons.size(), 1u);
    const auto cog = eyes.ButtonAt("HUD/Safe Area/Settings");
    ASSERT_TRUE(cog);
    EXPECT_TRUE(cog->pressable);
    EXPECT_FALSE(cog->Number());
    bot.Tap(*cog);
    bot.Step();
    Frame();
    bot.Step();
    Frames(30);
    auto* spawner = Main()->Find("Popups")->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>();
    EXPECT_EQ(spawner->Popups().size(), 1u);
    buttons = eyes.Buttons();
    EXPECT_FALSE(buttons.empty());
    for (const auto& shown : buttons) {
        EXPECT_NE(shown.path, "HUD/Safe Area/Settings");
    }
    EXPECT_TRUE(eyes.PopupShown());
    EXPECT_EQ(eyes.PopupButtons().size(), buttons.size());

    // Left to itself, the bot closes a popup that offers nothing to buy,
    // without touching its switches, and goes back to the bushes.
    Play(bot, 3.0f);
    EXPECT_TRUE(std::none_of(spawner->Popups().begin(), spawner->Popups().end(), [](auto& p) {
        return p.Get() && p->Owner()->Name() == "Settings Popup";
    }));
    EXPECT_NE(
        std::find(bot.Tapped().begin(), bot.Tapped().end(), "Popups/Settings Popup/Card/Close"),
        bot.Tapped().end());
    EXPECT_TRUE(Player()->GetComponent<AudioSettingsComponent>()->MasterState.Value());
    EXPECT_TRUE(Player()->GetComponent<VibrationSettingsComponent>()->IsOn.Value());
    ExpectNoErrors();
}

// Coins to spend: the bot walks to the buildings and opens the upgrades, and
// buys through their buttons until the popups offer nothing it can pay.
TEST_F(AutoplayTest, WithCoinsItBuysBuildingsAndLooksAtTheUpgrades) {
    Start();
    using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
    using Zembrin::Tessel::Economics::Currency;
    using Zembrin::Tessel::Economics::Transaction;
    using Zembrin::Tessel::Economics::TransactionKind;
    auto economy = Player()->GetComponent<EconomicComponent>();
    auto* gold = assets->Load<Currency>("economy/Gold.json");
    economy->Process(Transaction(TransactionKind::Deposit, gold, 290));  // 300 in all
    auto& buildings =
        *Player()->GetComponent<Zembrin::Bramblewick::Users::Buildings::BuildingsComponent>();
    const uint32_t homeBefore = buildings.Home()->Level();
    WatchedFinger finger;
    Bot bot(finger);
    Play(bot, 60.0f);

    const uint32_t coins = (*economy)[*gold];
    EXPECT_LT(coins, 300u);
    EXPECT_GT(buildings.Home()->Level(), homeBefore) << "the home was built with the coins";
    EXPECT_NE(std::find(bot.Tapped().begin(), bot.Tapped().end(), "HUD/Safe Area/Upgrades"),
              bot.Tapped().end());
    auto* spawner = Main()->Find("Popups")->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>();
    EXPECT_TRUE(spawner->Popups().empty()) << "the upgrades are closed once nothing is affordable";
    ExpectNoErrors();
}

// A full backpack and the coins for the processor's next level: on the pad
// the bot buys the level on the exchange card, as a player would, then sells
// at the new rate.
TEST_F(AutoplayTest, OnThePadItBuysTheProcessorsNextLevelThenSellsAtItsRate) {
    Start();
    auto& processor = *Buildings().JuiceProcessor();
    const uint32_t price = processor.CurrentLevelData().PassPrice().Volume;
    const uint32_t capacity = Container().CapacityValue();
    using namespace Zembrin::Tessel::Economics;
    auto economy =
        Player()->GetComponent<Zembrin::Tessel::Backbone::Users::Components::EconomicComponent>();
    auto* gold = assets->Load<Currency>("economy/Gold.json");
    Deposit(price - (*economy)[*gold]);
    economy->Process(Transaction(TransactionKind::Deposit,
                                 assets->Load<Currency>("economy/Juice.json"), capacity));
    Container().Add(capacity);
    WatchedFinger finger;
    Bot bot(finger);
    Play(bot, 40.0f, [&] { return Container().AmountValue() == 0; });
    ASSERT_EQ(processor.Level(), 2u);
    EXPECT_EQ(Container().AmountValue(), 0u);
    EXPECT_EQ((*economy)[*gold], capacity / processor.JuiceToGoldRatio()) << "sold at the new rate";
    const auto& tapped = bot.Tapped();
    const auto sell = std::find(tapped.begin(), tapped.end(), "Sell");
    const auto upgrade =
        std::find(tapped.begin(), tapped.end(), "Upgrade " + std::to_string(price));
    ASSERT_NE(upgrade, tapped.end());
    EXPECT_LT(upgrade, sell);
    EXPECT_EQ(bot.CheapestSeen("Exchange Popup"), processor.CurrentLevelData().PassPrice().Volume);
    ExpectNoErrors();
}

// The bot as a slow display runs it: game time follows the wall clock at
// 10 and 30 frames a second, as well as in the fixed frames of --fast (0).
class AutoplayAtAFrameRate : public AutoplayTest, public testing::WithParamInterface<double> {};

TEST_P(AutoplayAtAFrameRate, FromAFreshStartItFillsTheBackpackAndSellsItByTouchesAlone) {
    Start();
    perSecond = GetParam();
    WatchedFinger finger;
    Bot bot(finger);
    using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
    auto economy = Player()->GetComponent<EconomicComponent>();
    auto* gold = assets->Load<Zembrin::Tessel::Economics::Currency>("economy/Gold.json");
    const Engine::Vector3 start = bot.Eyes().Character()->GetTransform()->Position();
    Play(bot, 120.0f, [&] { return Container().AmountValue() >= Container().CapacityValue(); });
    EXPECT_EQ(Container().AmountValue(), 60u) << "the first backpack fills in about a minute";
    EXPECT_LT(Engine::Time::SinceStart(), 100.0f);
    EXPECT_GT(glm::distance(start, bot.Eyes().Character()->GetTransform()->Position()), 1.0f);
    EXPECT_GE(finger.presses, 1);
    EXPECT_GT(finger.moves, 10);

    // Full: off to the pad, where the popup's button sells it for coins.
    uint32_t most = 0;
    Play(bot, 60.0f, [&] {
        most = std::max(most, (*economy)[*gold]);
        return Container().AmountValue() == 0;
    });
    EXPECT_EQ(Container().AmountValue(), 0u) << "the backpack is emptied by the sale";
    EXPECT_GT(most, 10u) << "the sale brought coins";
    EXPECT_NE(std::find(bot.Tapped().begin(), bot.Tapped().end(), "Sell"), bot.Tapped().end());
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Rates, AutoplayAtAFrameRate, testing::Values(0.0, 10.0, 30.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param > 0.0
                                        ? std::to_string(static_cast<int>(info.param)) + "PerSecond"
                                        : std::string("FixedFrames");
                         });

// From a new profile the bot plays the tutorial through at the frame rates
// of a software renderer and a slow phone, in about the game time it takes
// in fixed frames (three minutes): its taps, the camera's flights, the
// popups' fades and the guides all run on game time.
class AutoplayTutorialAtAFrameRate : public AutoplayTest,
                                     public testing::WithParamInterface<double> {};

TEST_P(AutoplayTutorialAtAFrameRate, ItPlaysTheTutorialThrough) {
    Engine::Screen::Reset();
    Boot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    perSecond = GetParam();
    auto tutorial = Player()->GetComponent<TutorialComponent>();
    WatchedFinger finger;
    Bot bot(finger);
    Play(bot, 300.0f, [&] { return tutorial->IsFinished().Value(); });
    EXPECT_TRUE(tutorial->IsFinished().Value());
    EXPECT_LT(Engine::Time::SinceStart(), 240.0f);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Rates, AutoplayTutorialAtAFrameRate, testing::Values(10.0, 30.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "PerSecond";
                         });

TEST_F(AutoplayTest, TheReportWritesTheSeriesAndNamesPurchases) {
    Start();
    Progress progress(*assets);
    const auto path = folder / "series.csv";
    progress.WriteSeriesTo(path.string(), 1.0);
    WatchedFinger finger;
    Bot bot(finger);
    const float end = Engine::Time::SinceStart() + 30.0f;
    while (Engine::Time::SinceStart() < end) {
        bot.Step();
        Frame();
        progress.Step();
    }
    progress.Flush("quit");
    std::ifstream file(path);
    std::vector<std::string> rows;
    for (std::string row; std::getline(file, row);) {
        rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 30u);
    EXPECT_EQ(rows[0].rfind("seconds,coins,juice,backpack,", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find("MoveSpeed"), std::string::npos);
    EXPECT_NE(rows[0].find(",Home,JuiceProcessor,"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find(",ClassicOutfit,"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[0].substr(rows[0].size() - 23), ",minions,tutorial,event");
    EXPECT_EQ(rows[1].substr(rows[1].size() - 6), ",start");
    EXPECT_EQ(rows.back().substr(rows.back().size() - 5), ",quit");
    EXPECT_GT(progress.Last().juice, 0) << "30 s, the first look at each shop, bring juice";
    const auto columns = std::count(rows[0].begin(), rows[0].end(), ',');
    for (const auto& row : rows) {
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), columns) << row;
    }

    // Levels that rise between two snapshots are purchases, named with the new level.
    Snapshot before, after;
    before.stats = {{"MoveSpeed", 1}, {"HooverPower", 0}};
    before.buildings = {{"Home", 0}};
    after = before;
    EXPECT_EQ(Progress::Purchases(before, after), "");
    after.coins = 5;
    EXPECT_EQ(Progress::Purchases(before, after), "");
    after.stats = {{"MoveSpeed", 2}, {"HooverPower", 0}};
    after.buildings = {{"Home", 1}};
    after.outfits = {{"BubbleOutfit", 1}};
    before.outfits = {{"BubbleOutfit", 0}};
    EXPECT_EQ(Progress::Purchases(before, after), "MoveSpeed 2; Home 1; BubbleOutfit 1");
    EXPECT_FALSE(before.SameProgress(after));
    ExpectNoErrors();
}

// Where the bot pays: while an outfit costs no more than twice the
// cheapest other price it has seen (or nothing else is left), it saves its
// coins for the outfit screen.
TEST(AutoplaySaving, ItSavesForAnOutfitWhileOtherPricesComeNearIt) {
    struct Case {
        std::vector<std::pair<const char*, std::optional<int64_t>>> seen;
        bool saves;
    };
    const Case cases[] = {
        {{}, false},
        {{{"Outfits Popup", 150}}, false},  // nothing else seen yet
        {{{"Outfits Popup", 150}, {"Upgrades Popup", 74}}, false},
        {{{"Outfits Popup", 150}, {"Upgrades Popup", 75}}, true},
        {{{"Outfits Popup", 150}, {"Upgrades Popup", 75}, {"Home Popup", 20}}, false},
        {{{"Outfits Popup", 150}, {"Upgrades Popup", {}}, {"Home Popup", {}}}, true},
        {{{"Outfits Popup", {}}, {"Upgrades Popup", {}}}, false},  // every outfit owned
    };
    for (const auto& [seen, saves] : cases) {
        WatchedFinger finger;
        Bot bot(finger);
        std::string what;
        for (const auto& [popup, price] : seen) {
            bot.RememberCheapest(popup, price);
            what += std::string(popup) + " " + (price ? std::to_string(*price) : "-") + "; ";
        }
        EXPECT_EQ(bot.SavesForAnOutfit(), saves) << what;
        EXPECT_EQ(bot.MaySpendIn("Upgrades Popup"), !saves) << what;
        EXPECT_EQ(bot.MaySpendIn("Shop Popup"), !saves) << what;
        EXPECT_TRUE(bot.MaySpendIn("Outfits Popup")) << what;
    }
}

// Saving for the cheapest outfit: nothing else is bought, the star is
// pressed once the balance covers it, and one tap buys and wears it.
TEST_F(AutoplayTest, ItSavesForAnOutfitThenBuysAndWearsItWithOneTap) {
    Start();
    WatchedFinger finger;
    Bot bot(finger);
    const auto wanted = SaveForCheapestOutfit(bot, "Upgrades Popup");
    ASSERT_TRUE(wanted);
    const int64_t price = wanted->Price().Volume;
    Deposit(static_cast<uint32_t>(price));
    ASSERT_TRUE(bot.SavesForAnOutfit());
    Progress progress(*assets);
    Snapshot before, after;
    ASSERT_TRUE(progress.Take(before));
    Play(bot, 40.0f, [&] { return wanted->IsObtained().Value(); });

    ASSERT_TRUE(wanted->IsObtained().Value()) << "the star was not pressed, or the block";
    EXPECT_EQ(Outfits().CurrentHoverOutfit().Value(), wanted) << "bought and worn at once";
    ASSERT_TRUE(progress.Take(after));
    EXPECT_EQ(after.coins, before.coins - price);
    EXPECT_EQ(after.stats, before.stats) << "nothing else bought before it";
    EXPECT_EQ(after.buildings, before.buildings) << "nothing else bought before it";
    EXPECT_EQ(Progress::Purchases(before, after), after.worn + " 1");
    EXPECT_NE(std::find(bot.Tapped().begin(), bot.Tapped().end(), "HUD/Safe Area/Outfits"),
              bot.Tapped().end());

    // What the screen offers next is remembered; the popup is closed.
    Play(bot, 5.0f);
    auto* spawner = Main()->Find("Popups")->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>();
    EXPECT_TRUE(spawner->Popups().empty());
    std::optional<int64_t> next;
    for (const auto& outfit : Outfits().HoverOutfits()) {
        if (!outfit->IsObtained().Value() && (!next || outfit->Price().Volume < *next)) {
            next = outfit->Price().Volume;
        }
    }
    EXPECT_EQ(bot.CheapestSeen("Outfits Popup"), next);
    ExpectNoErrors();
}

// Saving for an outfit while a new shop level has made it forget the
// upgrades' prices: it opens the upgrades once to look, buys nothing there,
// and the prices it sees end the saving.
TEST_F(AutoplayTest, SavingForAnOutfitItStillLooksAtTheUpgradesOnce) {
    Start();
    Deposit(40);  // the first upgrades' prices, not the outfit's
    WatchedFinger finger;
    Bot bot(finger);
    const auto wanted = SaveForCheapestOutfit(bot, "Shop Popup");
    ASSERT_TRUE(wanted);
    ASSERT_GT(wanted->Price().Volume, 50u);
    ASSERT_TRUE(bot.SavesForAnOutfit());
    Progress progress(*assets);
    Snapshot before, after;
    ASSERT_TRUE(progress.Take(before));
    Play(bot, 10.0f, [&] { return bot.HasLookedIn("Upgrades Popup"); });

    ASSERT_TRUE(bot.HasLookedIn("Upgrades Popup")) << "the arrow was not pressed";
    EXPECT_FALSE(bot.SavesForAnOutfit()) << "the upgrades cost far less than half the outfit";
    ASSERT_TRUE(progress.Take(after));
    EXPECT_EQ(after.stats, before.stats) << "nothing bought while it saved";
    EXPECT_EQ(after.coins, before.coins);
    ExpectNoErrors();
}

// The shop's last level seen dimmed, then bought: its card offers nothing
// more, and however many coins come after, the bot does not walk back to it.
TEST_F(AutoplayTest, ABuildingAtItsLastLevelIsNotVisitedAgain) {
    Start();
    BuyAllBut(1);
    const auto price =
        static_cast<int64_t>(Buildings().Shop()->CurrentLevelData().PassPrice().Volume);
    WatchedFinger finger;
    Bot bot(finger);
    Play(bot, 60.0f, [&] { return bot.CheapestSeen("Shop Popup").has_value(); });
    ASSERT_EQ(bot.CheapestSeen("Shop Popup"), price);
    Deposit(static_cast<uint32_t>(price));
    Play(bot, 60.0f, [&] { return Buildings().Shop()->IsMaxLevel(); });
    ASSERT_TRUE(Buildings().Shop()->IsMaxLevel());
    Play(bot, 40.0f);  // its card seen at the last level, the other buildings' first look
    Deposit(5000);
    int visiting = 0;
    const float end = Engine::Time::SinceStart() + 50.0f;
    while (Engine::Time::SinceStart() < end) {
        bot.Step();
        Frame();
        visiting += std::string_view(bot.CurrentGoal()) == "buildings";
    }
    EXPECT_EQ(visiting, 0) << "the bot walked back to a building with nothing on sale";
    ExpectNoErrors();
}

// Every stat at the unbuilt shop's limit, and the shop dearer than any of
// them: the locked upgrades are no price, to the bot or to the soft-lock
// watch; the bot buys the shop's level and then an upgrade past the old limit.
// The game speaks French: the bot reads its labels by key, not as shown
// ("Boutique niv. 1"), and its figures as figures.
TEST_F(AutoplayTest, AStatWaitingOnTheShopSendsTheBotToBuyTheShop) {
    Start();
    ASSERT_TRUE(Engine::Localization::ChooseLocale({"fr"}));
    BuyAllBut(0);
    auto& shop = *Buildings().Shop();
    shop.SetLevel(0);
    const int32_t limit = shop.UpgradesMaxLevel();
    const auto& ladders = Player()->GetComponent<UpgradesComponent>()->StatUpgrades;
    for (const auto& ladder : ladders) {
        ladder->SetLevel(limit);
    }
    using Zembrin::Tessel::Economics::Currency;
    const uint32_t shopPrice = 200;
    ASSERT_TRUE(Testing::SetField(
        const_cast<Zembrin::Bramblewick::Content::Buildings::ShopBuildingLevelData&>(
            shop.CurrentLevelData()),
        "_passPrice",
        Zembrin::Tessel::Economics::CurrencyVolume(assets->Load<Currency>("economy/Gold.json"),
                                                   shopPrice)));
    Progress progress(*assets);
    Snapshot now;
    ASSERT_TRUE(progress.Take(now));
    EXPECT_EQ(now.cheapestOnSale, shopPrice) << "only the shop is on sale";

    WatchedFinger finger;
    Bot bot(finger);
    bot.RememberCheapest("Shop Popup", shopPrice);  // seen before: out of reach
    Play(bot, 30.0f, [&] { return bot.WaitsOnShop().has_value(); });
    EXPECT_EQ(bot.WaitsOnShop(), 1);
    EXPECT_TRUE(bot.HasLookedIn("Upgrades Popup"));
    EXPECT_EQ(bot.CheapestSeen("Upgrades Popup"), std::nullopt) << "a lock is no price";

    // 260: the shop, then no second shop level (65) but a walk speed's (60).
    Deposit(250);
    auto raised = [&] {
        return std::any_of(ladders.begin(), ladders.end(),
                           [&](const auto& ladder) { return ladder->Level() > limit; });
    };
    Play(bot, 90.0f, raised);
    EXPECT_EQ(shop.Level(), 1u);
    EXPECT_TRUE(raised()) << bot.Describe();
    EXPECT_FALSE(bot.WaitsOnShop());
    ExpectNoErrors();
}

// Back after an hour away with the hut built: the bot takes what the
// minions brought as soon as the welcome-back popup shows. About 0.5 CPU
// seconds.
TEST_F(AutoplayTest, ItTakesWhatTheMinionsBroughtWhenItComesBack) {
    using Zembrin::Bramblewick::Users::AwayEarnings::AwayEarningsComponent;
    Engine::ManualCalendarClock calendar(1.8e9);
    Engine::CalendarClockInUse inUse(calendar);
    Start();
    Buildings().MinionBuildings().at(0)->SetLevel(1);
    Player()->GetComponent<AwayEarningsComponent>()->MarkLeft(calendar.Now());
    calendar.Advance(3600.0);
    Reboot();  // saved as it closes
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    auto away = Player()->GetComponent<AwayEarningsComponent>();
    ASSERT_GT(away->Offer().juice, 0u);

    WatchedFinger finger;
    Bot bot(finger);
    Play(bot, 5.0f, [&] { return away->Offer().juice == 0; });
    EXPECT_EQ(away->Offer().juice, 0u);
    EXPECT_NE(std::find(bot.Tapped().begin(), bot.Tapped().end(), "Collect"), bot.Tapped().end());
    ExpectNoErrors();
}

// The soft-lock watch over a made-up game, second by second: what trips it,
// when, and what keeps it quiet.
TEST(SoftLockWatch, TripsOnlyWhereAPlayerWouldBeStuck) {
    struct Case {
        const char* what;
        // Sets the game at a second; says whether the bot means to harvest.
        std::function<bool(double, Snapshot&)> at;
        double tripsAt;  // negative: never within the run
        const char* why;
    };
    // Coins that cover the cheapest price (20) from `from` on, and a backpack
    // that changes every ten seconds unless told otherwise.
    auto rich = [](double from) {
        return [from](double t, Snapshot& s) {
            s.coins = t >= from ? 30 : 10;
            s.backpack = static_cast<int64_t>(t / 10.0);
            return true;
        };
    };
    const Case cases[] = {
        {"affordable and nothing bought", rich(0.0), 300.0, "nothing bought"},
        {"affordable only from 100 s", rich(100.0), 400.0, "nothing bought"},
        {"a purchase every four minutes",
         [&](double t, Snapshot& s) {
             s.stats[0].second = static_cast<int32_t>(t / 240.0);
             return rich(0.0)(t, s);
         },
         -1.0, ""},
        {"a tutorial step after four minutes",
         [&](double t, Snapshot& s) {
             s.tutorialStep = t < 240.0 ? "step-1" : "step-2";
             return rich(0.0)(t, s);
         },
         540.0, "nothing bought"},
        {"the balance below every price",
         [](double t, Snapshot& s) {
             s.backpack = static_cast<int64_t>(t / 10.0);
             return true;
         },
         -1.0, ""},
        {"the backpack still while harvesting", [](double, Snapshot&) { return true; }, 120.0,
         "the backpack stayed at 0"},
        {"harvesting half the time", [](double t, Snapshot&) { return std::fmod(t, 20.0) < 10.0; },
         240.0, "the backpack stayed at 0"},
        {"everything bought",
         [](double, Snapshot& s) {
             s.cheapestOnSale.reset();
             s.coins = 1000;
             return true;
         },
         -1.0, ""},
    };
    for (const auto& [what, at, tripsAt, why] : cases) {
        SoftLockWatch watch;
        Snapshot s;
        s.stats = {{"MoveSpeed", 0}};
        s.cheapestOnSale = 20;
        double tripped = -1.0;
        for (int frame = 0; frame <= 900 * 60 && tripped < 0.0; ++frame) {
            s.seconds = frame / 60.0;
            const bool harvesting = at(s.seconds, s);
            if (watch.Step(s, harvesting)) {
                tripped = s.seconds;
            }
        }
        if (tripsAt < 0.0) {
            EXPECT_FALSE(watch.Tripped()) << what << ": " << watch.Why();
            continue;
        }
        EXPECT_NEAR(tripped, tripsAt, 1.0 / 30.0) << what << ": " << watch.Why();
        EXPECT_EQ(watch.Why().rfind(why, 0), 0u) << what << ": " << watch.Why();
    }
}

// In the game: a screen that takes no touch leaves the backpack as it is
// while the bot means to harvest, and coins it can spend unspent; the watch
// names each with what the bot saw. Once everything is bought it is silent.
TEST_F(AutoplayTest, TheSoftLockWatchNamesAGameThatTakesNoTouch) {
    Start();
    DeadFinger finger;
    Bot bot(finger);
    Progress progress(*assets);
    auto watchFor = [&](SoftLockWatch::Limits limits, float seconds) {
        SoftLockWatch watch(limits);
        const float end = Engine::Time::SinceStart() + seconds;
        while (Engine::Time::SinceStart() < end && !watch.Tripped()) {
            bot.Step();
            Frame();
            progress.Step();
            if (progress.Started()) {
                watch.Step(progress.Last(), bot.MeansToHarvest());
            }
        }
        return watch;
    };
    auto stuck = watchFor({300.0, 10.0}, 20.0f);
    EXPECT_EQ(stuck.Why().rfind("the backpack stayed at 0 for 10 s", 0), 0u) << stuck.Why();
    const std::string saw = bot.Describe();
    EXPECT_EQ(
        saw.rfind(std::string("goal ") + bot.CurrentGoal() + "; coins 10, juice 0, backpack 0 of ",
                  0),
        0u)
        << saw;
    EXPECT_NE(saw.find("[HUD/Safe Area/Upgrades]"), std::string::npos) << saw;

    Deposit(1000);
    stuck = watchFor({10.0, 300.0}, 20.0f);
    EXPECT_EQ(stuck.Why().rfind("nothing bought and no tutorial step for 10 s", 0), 0u)
        << stuck.Why();
    EXPECT_NE(stuck.Why().find("1010 coins"), std::string::npos) << stuck.Why();

    BuyAllBut(0);
    const auto quiet = watchFor({10.0, 10.0}, 20.0f);
    EXPECT_FALSE(quiet.Tripped()) << quiet.Why();
    EXPECT_FALSE(progress.Last().cheapestOnSale) << "everything is bought";
    ExpectNoErrors();
}

// What the monkey checks after every frame: a balance that went below zero
// (kept unsigned, it wraps round) and two popups open on one canvas; a popup
// that is closing is gone.
TEST_F(AutoplayTest, TheMonkeyNamesABalanceBelowZeroAndTwoOpenPopups) {
    Start();
    Bramblewick::Autoplay::Monkey monkey(7);
    Progress progress(*assets);
    Snapshot now;
    ASSERT_TRUE(progress.Take(now));
    EXPECT_EQ(monkey.Check(now), std::nullopt);
    Snapshot wrapped = now;
    wrapped.coins = 4294967295;  // 0 less 1, as an unsigned balance holds it
    const auto belowZero = monkey.Check(wrapped);
    ASSERT_TRUE(belowZero);
    EXPECT_NE(belowZero->find("seed 7): the coin balance went below zero"), std::string::npos)
        << *belowZero;

    auto* spawner = Main()->Find("Popups")->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>();
    auto* settings =
        spawner->CreatePopup(*assets->Load<Engine::Template>("templates/SettingsPopup.json"));
    auto* upgrades =
        spawner->CreatePopup(*assets->Load<Engine::Template>("templates/UpgradesPopup.json"));
    settings->Show().Forget();
    upgrades->Show().Forget();
    Frames(30);
    const auto twoOpen = monkey.Check(now);
    ASSERT_TRUE(twoOpen);
    EXPECT_NE(twoOpen->find("2 popups stand open over each other in Popups: Settings Popup, "
                            "Upgrades Popup"),
              std::string::npos)
        << *twoOpen;
    upgrades->CloseAndDestroySync();
    Frame();
    EXPECT_EQ(monkey.Check(now), std::nullopt);
    ExpectNoErrors();
}

}  // namespace

namespace {

class Discard final : public Engine::ILogSink {
public:
    void Write(const Engine::LogEntry&) override {}
};

// The bot's and the report's own work, apart from the game's frame between
// them (whose berries allocate now and then).
// The bot's and the report's own work while it walks and harvests, apart
// from the game's frame between them (whose berries allocate now and then)
// and from the frames it handles popups in (it reads their buttons then).
TEST_F(AutoplayTest, TheBotAndItsReportAllocateNothingWhileItHarvests) {
    Start();
    WatchedFinger finger;
    Bot bot(finger);
    Progress progress(*assets);
    progress.WriteSeriesTo((folder / "series.csv").string(), 1.0);
    uint64_t own = 0;
    int counted = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const bool walking = std::string_view(bot.CurrentGoal()) == "harvest" &&
                                 !bot.Eyes().PopupShown() && !bot.FingerBusy();
            uint64_t before = Bench::AllocationCount();
            bot.Step();
            uint64_t mine = Bench::AllocationCount() - before;
            Frame();
            before = Bench::AllocationCount();
            progress.Step();
            mine += Bench::AllocationCount() - before;
            if (walking && std::string_view(bot.CurrentGoal()) == "harvest") {
                own += mine;
                ++counted;
            }
        }
    };
    frames(600);  // the first walk, every list at its size
    const auto kept = Engine::Log::Sinks();
    Engine::Log::SetSinks({std::make_shared<Discard>()});
    own = 0;
    counted = 0;
    frames(4800);  // over a minute: a progress line, rows, bushes chosen anew
    Engine::Log::SetSinks(kept);
    EXPECT_GT(counted, 600);  // ten seconds of it at least
    EXPECT_EQ(own, 0u);
}

}  // namespace
