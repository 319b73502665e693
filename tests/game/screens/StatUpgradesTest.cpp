// The upgrade ladders: each keeps one modifier on its stat, levels bought
// with the profile's currency and kept in the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/stats/Stats.h"
#include "game/GameTypes.h"
#include "game/screens/StatUpgrades.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ProfileFixture.h"

namespace {

using namespace ZembrinGames::Tessel::Stats;
using namespace Zembrin::Bramblewick::Users::Upgrades;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::StatsComponent;
using Zembrin::Tessel::Economics::Currency;

using Testing::FailureOf;

class LadderTest : public Testing::ProfileFixture {
protected:
    // Loading is lazy: the game's kinds are known before the first file loads.
    LadderTest() : Testing::ProfileFixture("game") { Zembrin::Bramblewick::RegisterGameTypes(); }
    StatsComponent& Stats() { return *Current()->GetComponent<StatsComponent>(); }
    UpgradesComponent& Upgrades() { return *Current()->GetComponent<UpgradesComponent>(); }
    IntStatModel* Power() { return database.Load<IntStatModel>("Power.json"); }
    FloatStatModel* Speed() { return database.Load<FloatStatModel>("Speed.json"); }
    UintStatModel* Capacity() { return database.Load<UintStatModel>("Capacity.json"); }
};

TEST_F(LadderTest, LevelsRaiseTheStatOneModifierAtATime) {
    auto& power = Upgrades().Find<int32_t>(Power());
    auto& stat = Stats().Find<int32_t>(Power());
    EXPECT_EQ(power.Level(), 0);
    EXPECT_EQ(power.LevelsAmount(), 2);
    EXPECT_EQ(stat.CurrentValue(), 10);
    std::vector<int32_t> seenByHandler;
    power.LevelChanged() +=
        Engine::Delegate<>::Kept([&] { seenByHandler.push_back(stat.CurrentValue()); });
    power.IncreaseLevel();
    EXPECT_EQ(stat.CurrentValue(), 15);
    EXPECT_EQ(power.PassPrice().Volume, 7u);  // record 1's price
    power.IncreaseLevel();
    EXPECT_EQ(stat.CurrentValue(), 20);
    EXPECT_TRUE(power.IsMaxLevel());
    EXPECT_EQ(seenByHandler, (std::vector<int32_t>{10, 15}));  // the previous level's value
    EXPECT_EQ(FailureOf([&] { power.IncreaseLevel(); }), "Max MoveSpeed level already reached!");
    EXPECT_EQ(stat.Modifiers().size(), 1u);
    EXPECT_THROW(power.NextModifierValue(), Engine::IndexOutOfRange);

    auto& speed = Upgrades().Find<float>(Speed());
    auto& speedStat = Stats().Find<float>(Speed());
    std::vector<float> values{speedStat.CurrentValue()};
    speed.IncreaseLevel();
    values.push_back(speedStat.CurrentValue());
    speed.IncreaseLevel();
    values.push_back(speedStat.CurrentValue());
    EXPECT_EQ(values, (std::vector<float>{4.0f, (0.1f + 1.0f) * 4.0f, 5.0f}));

    auto& capacity = Upgrades().Find<uint32_t>(Capacity());
    EXPECT_EQ(capacity.LevelsAmount(), 0);
    EXPECT_TRUE(capacity.IsMaxLevel());
    EXPECT_EQ(FailureOf([&] { capacity.IncreaseLevel(); }), "Max MoveSpeed level already reached!");
    EXPECT_EQ(FailureOf([&] { Upgrades().Find<float>(Zembrin::Tessel::Backbone::Id("nope")); }),
              "Upgrades for Id#nope not found");
    EXPECT_EQ(FailureOf([&] {
                  FloatStatModel other;
                  Upgrades().Find<float>(&other);
              }),
              "Upgrades for given stat model not found");
}

TEST_F(LadderTest, BuyingPaysThenRaisesAndAFailedPaymentRaisesNothing) {
    auto& power = Upgrades().Find<int32_t>(Power());
    auto economy = Current()->GetComponent<EconomicComponent>();
    auto* gold = database.Load<Currency>("Gold.json");
    BuyNextLevel(power, *economy);
    EXPECT_EQ((*economy)[*gold], 95u);
    EXPECT_EQ(power.Level(), 1);
    economy->Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Withdraw, gold, 90));
    EXPECT_EQ(FailureOf([&] { BuyNextLevel(power, *economy); }),
              "Transaction can not be proceed successful");
    EXPECT_EQ(power.Level(), 1);
    EXPECT_EQ((*economy)[*gold], 5u);
}

TEST_F(LadderTest, LevelsAreSavedInLadderOrderAndRestored) {
    auto* scene = StartGame();
    Upgrades().Find<int32_t>(Power()).IncreaseLevel();
    Upgrades().Find<float>(Speed()).SetLevel(2);
    std::vector<Zembrin::Tessel::Backbone::Id> order;
    for (const auto& ladder : Upgrades().StatUpgrades) {
        order.push_back(ladder->GetId());
    }
    // Integer ladders, then float, then unsigned, whatever the creator's field order.
    EXPECT_EQ(order, (std::vector<Zembrin::Tessel::Backbone::Id>{
                         Zembrin::Tessel::Backbone::Id("00000000-0000-4000-8000-0000000e0020"),
                         Zembrin::Tessel::Backbone::Id("00000000-0000-4000-8000-0000000e0021"),
                         Zembrin::Tessel::Backbone::Id("00000000-0000-4000-8000-0000000e0022")}));
    StopGame(scene);
    scene = StartGame();
    EXPECT_EQ(Upgrades().Find<int32_t>(Power()).Level(), 1);
    EXPECT_EQ(Stats().Find<int32_t>(Power()).CurrentValue(), 15);
    EXPECT_EQ(Upgrades().Find<float>(Speed()).Level(), 2);
    EXPECT_FLOAT_EQ(Stats().Find<float>(Speed()).CurrentValue(), 5.0f);
    StopGame(scene);
}

TEST_F(LadderTest, SavedLevelsOfMissingLaddersAreDroppedAndTooHighOnesLogged) {
    const std::string upgrades =
        R"({"levels":[{"level":1,"creatorId":{"_guid":"retired-ladder"}},)"
        R"({"level":9,"creatorId":{"_guid":"00000000-0000-4000-8000-0000000e0020"}},)"
        R"({"level":1,"creatorId":{"_guid":"00000000-0000-4000-8000-0000000e0021"}}]})";
    std::string escaped;
    for (char c : upgrades) {
        if (c == '"') {
            escaped += "\\\\\\";
        }
        escaped += c;
    }
    WriteSave(
        R"({"id":{"_guid":"00000000-0000-4000-8000-0000000e0040"},"payload":{"_items":["{\"componentStates\":[{\"id\":{\"_guid\":\"00000000-0000-4000-8000-0000000e0032\"},\"payload\":{\"_items\":[\")" +
        escaped + R"(\"]}}]}"]}})");
    auto* scene = StartGame();
    auto& power = Upgrades().Find<int32_t>(Power());
    // Level 9 of three: stored, then making its modifier fails; the load is logged.
    EXPECT_EQ(power.Level(), 9);
    EXPECT_TRUE(power.IsMaxLevel());
    EXPECT_EQ(Stats().Find<int32_t>(Power()).CurrentValue(), 10);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "IndexOutOfRange"));
    StopGame(scene);
    EXPECT_EQ(SaveText().find("retired-ladder"), std::string::npos);
}

TEST_F(LadderTest, UpgradesBeforeStatsCannotMakeAProfile) {
    auto* creator = database.Load<Zembrin::Tessel::Backbone::Users::UserCreator>("BadOrder.json");
    EXPECT_THROW(creator->Create<Zembrin::Tessel::Backbone::Users::User>(),
                 Engine::InvalidOperation);
}

}  // namespace

namespace {

// The game's own profile: real balances, stats and levels through a save.
TEST(GameProfile, BalancesStatsAndLevelsSurviveASave) {
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::ScopedLogCapture log;
    Engine::AssetDatabase assets(BRAMBLEWICK_ASSETS_DIR);
    auto* carrier =
        assets.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json");
    auto* table = assets.Load<Zembrin::Tessel::Backbone::ContentTable>("profile/ContentTable.json");
    auto* gold = assets.Load<Currency>("economy/Gold.json");
    auto* juice = assets.Load<Currency>("economy/Juice.json");
    auto* speed = assets.Load<FloatStatModel>("stats/MoveSpeed.json");
    auto* capacity = assets.Load<UintStatModel>("stats/ContainerCapacity.json");

    carrier->Reset();
    auto user = carrier->Current;
    auto economy = user->GetComponent<EconomicComponent>();
    auto upgrades = user->GetComponent<UpgradesComponent>();
    auto stats = user->GetComponent<StatsComponent>();
    economy->Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Deposit, gold, 500));
    economy->Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Deposit, juice, 77));
    BuyNextLevel(upgrades->Find<float>(speed), *economy);
    BuyNextLevel(upgrades->Find<float>(speed), *economy);
    BuyNextLevel(upgrades->Find<uint32_t>(capacity), *economy);
    const uint32_t goldLeft = (*economy)[*gold];
    const float speedNow = stats->Find<float>(speed).CurrentValue();
    const uint32_t capacityNow = stats->Find<uint32_t>(capacity).CurrentValue();
    const std::string saved = Tessel::Core::Backbone::Serializer::Serialize(user->GetState());

    carrier->Reset();
    auto fresh = carrier->Current;
    fresh->SetState(Tessel::Core::Backbone::Serializer::Deserialize<
                        Zembrin::Tessel::BackBone::ContentBase::Saveable::State>(saved),
                    table);
    auto economy2 = fresh->GetComponent<EconomicComponent>();
    EXPECT_EQ((*economy2)[*gold], goldLeft);
    EXPECT_EQ((*economy2)[*juice], 77u);
    EXPECT_EQ(fresh->GetComponent<UpgradesComponent>()->Find<float>(speed).Level(), 2);
    EXPECT_EQ(fresh->GetComponent<StatsComponent>()->Find<float>(speed).CurrentValue(), speedNow);
    EXPECT_EQ(fresh->GetComponent<StatsComponent>()->Find<uint32_t>(capacity).CurrentValue(),
              capacityNow);
    EXPECT_GT(capacityNow, stats->Find<uint32_t>(capacity).Initial());
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
