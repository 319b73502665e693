// The upgrade ladders: each keeps one modifier on its stat, levels bought
// with the profile's currency and kept in the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/stats/Stats.h"
#include "game/RegisterGameTypes.h"
#include "game/screens/StatUpgrades.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/SaveFiles.h"

namespace {

using namespace ZembrinGames::Tessel::Stats;
using namespace Zembrin::Bramblewick::Users::Upgrades;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::StatsComponent;
using Zembrin::Tessel::Economics::Currency;

using Testing::FailureOf;

// Fixture for a profile with small, fixed numbers: Power starts at 10 and has two levels, Speed
// starts at 4, and Capacity has a ladder with no levels. Stats() and Upgrades() go through
// Current() on each call, so after StopGame and StartGame they reach the profile then loaded; a
// ladder reference taken earlier must be fetched again.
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

// A level's modifier replaces the one before it and is not added on top. Power goes 10, 15, 20 and
// ends with a single modifier, so the second record carries the whole rise from 10 to 20, not a
// further step over the first.
TEST_F(LadderTest, LevelsRaiseTheStatOneModifierAtATime) {
    auto& power = Upgrades().Find<int32_t>(Power());
    auto& stat = Stats().Find<int32_t>(Power());
    EXPECT_EQ(power.Level(), 0);
    EXPECT_EQ(power.LevelsAmount(), 2);
    EXPECT_EQ(stat.CurrentValue(), 10);
    // The handler reads the stat while LevelChanged is being raised, which happens before the
    // modifier is exchanged: on the way to level 1 it sees 10, on the way to level 2 it sees 15. A
    // listener cannot read the new value from the stat inside this event.
    std::vector<int32_t> seenByHandler;
    power.LevelChanged() +=
        Engine::Delegate<>::Kept([&] { seenByHandler.push_back(stat.CurrentValue()); });
    power.IncreaseLevel();
    EXPECT_EQ(stat.CurrentValue(), 15);
    // PassPrice is what the next level costs, found under the current level counted from 0. At
    // level 0 that is record 0, which costs 5 in the buying test below (100 gold to 95); at level
    // 1 it is record 1, which costs 7.
    EXPECT_EQ(power.PassPrice().Volume, 7u);  // record 1's price
    power.IncreaseLevel();
    EXPECT_EQ(stat.CurrentValue(), 20);
    EXPECT_TRUE(power.IsMaxLevel());
    EXPECT_EQ(seenByHandler, (std::vector<int32_t>{10, 15}));  // the previous level's value
    EXPECT_EQ(FailureOf([&] { power.IncreaseLevel(); }), "Max MoveSpeed level already reached!");
    EXPECT_EQ(stat.Modifiers().size(), 1u);
    // At the top there is no next record, and asking for its value throws instead of repeating the
    // last one, so IsMaxLevel has to be checked first.
    EXPECT_THROW(power.NextModifierValue(), Engine::IndexOutOfRange);

    auto& speed = Upgrades().Find<float>(Speed());
    auto& speedStat = Stats().Find<float>(Speed());
    std::vector<float> values{speedStat.CurrentValue()};
    speed.IncreaseLevel();
    values.push_back(speedStat.CurrentValue());
    speed.IncreaseLevel();
    values.push_back(speedStat.CurrentValue());
    // Speed's first level scales the base of 4 by 1.1. The vectors are compared exactly, so the
    // middle value is written as a calculation in float: a plain 4.4f could differ from it in the
    // last bit.
    EXPECT_EQ(values, (std::vector<float>{4.0f, (0.1f + 1.0f) * 4.0f, 5.0f}));

    // A ladder without records is valid: level 0 is both its start and its top, and raising it
    // fails as it does on a full one.
    auto& capacity = Upgrades().Find<uint32_t>(Capacity());
    EXPECT_EQ(capacity.LevelsAmount(), 0);
    EXPECT_TRUE(capacity.IsMaxLevel());
    EXPECT_EQ(FailureOf([&] { capacity.IncreaseLevel(); }), "Max MoveSpeed level already reached!");
    // Find takes an id or a stat model, and either way throws when nothing matches instead of
    // returning null. The first message names the id, the second does not name the model.
    EXPECT_EQ(FailureOf([&] { Upgrades().Find<float>(Zembrin::Tessel::Backbone::Id("nope")); }),
              "Upgrades for Id#nope not found");
    EXPECT_EQ(FailureOf([&] {
                  FloatStatModel other;
                  Upgrades().Find<float>(&other);
              }),
              "Upgrades for given stat model not found");
}

// BuyNextLevel withdraws before it raises, so a refused payment throws before the level is
// touched.
TEST_F(LadderTest, BuyingPaysThenRaisesAndAFailedPaymentRaisesNothing) {
    auto& power = Upgrades().Find<int32_t>(Power());
    auto economy = Current()->GetComponent<EconomicComponent>();
    auto* gold = database.Load<Currency>("Gold.json");
    BuyNextLevel(power, *economy);
    EXPECT_EQ((*economy)[*gold], 95u);
    EXPECT_EQ(power.Level(), 1);
    // Leaves 5 gold, two short of the 7 the second level costs. The failed attempt must change
    // neither the 5 nor level 1.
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
    // SetLevel goes straight to level 2, without passing level 1 and without a payment.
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
    // Stopping writes the profile and the next start reads it back, so what is checked afterwards
    // comes from the save.
    StopGame(scene);
    scene = StartGame();
    EXPECT_EQ(Upgrades().Find<int32_t>(Power()).Level(), 1);
    // The save's ladder records hold levels, not stat values, so loading has to put the modifier
    // back on the stat: level 1 gives 15 again.
    EXPECT_EQ(Stats().Find<int32_t>(Power()).CurrentValue(), 15);
    EXPECT_EQ(Upgrades().Find<float>(Speed()).Level(), 2);
    EXPECT_FLOAT_EQ(Stats().Find<float>(Speed()).CurrentValue(), 5.0f);
    StopGame(scene);
}

// A save of the economy and the ladders in which one record goes wrong.
struct RecordCase {
    // Also the end of the test's name, so GoogleTest needs it unique and made of letters and
    // digits.
    const char* name;
    // Records joined by commas, without the array's brackets, which the test adds.
    std::string accounts;  // the account's records
    std::string levels;    // the ladders' records
    // Balances right after loading, before the test buys anything: 100 gold and 0 juice where no
    // usable record was given.
    uint32_t gold, juice;
    int32_t power, speed;
    Engine::LogLevel level;  // of the line naming the record
    // A part of the expected log line, enough to tell the record and the reason.
    const char* logged;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in RecordCase's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

// LadderTest already derives from GoogleTest's Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class SavedRecords : public LadderTest, public ::testing::WithParamInterface<RecordCase> {};

// The amount is pasted in without quotes, so the case decides the JSON: "42" becomes the number
// 42, and "-5" a number an unsigned balance cannot hold.
std::string Account(const char* currency, const std::string& amount) {
    return std::string(R"({"currencyId":{"_guid":")") + currency + R"("},"amount":)" + amount + "}";
}
// The level is pasted in as it is too, so a case that brings its own quotes, like "x", puts a
// string where a number belongs.
std::string Level(const std::string& level, const char* ladder) {
    return R"({"level":)" + level + R"(,"creatorId":{"_guid":")" + ladder + "\"}}";
}
// Records refer to assets by id, so these must equal the ids inside the fixture's asset files: the
// balance saved under kGold is read back through Gold.json.
constexpr const char* kGold = "00000000-0000-4000-8000-0000000e0001";
constexpr const char* kJuice = "00000000-0000-4000-8000-0000000e0002";
// Ids of ladders, the integer one and the float one, as in the order test above.
constexpr const char* kPower = "00000000-0000-4000-8000-0000000e0020";
constexpr const char* kSpeed = "00000000-0000-4000-8000-0000000e0021";

// Records load one by one: the bad one is left out or set into range, its
// neighbours keep their values, the line names the component and the place,
// and the player's file is kept aside before it is written again.
TEST_P(SavedRecords, OneBadRecordCostsOnlyItself) {
    // The balances come first and the levels second, and the messages expected below rely on it:
    // componentStates[0] is the economy, componentStates[1] the ladders. The text is kept for the
    // comparison at the end.
    const std::string save = Testing::SaveOf(
        "00000000-0000-4000-8000-0000000e0040",
        Testing::EntryOf("00000000-0000-4000-8000-0000000e0030",
                         R"({"accountState":{"accountStates":[)" + GetParam().accounts + "]}}") +
            "," +
            Testing::EntryOf("00000000-0000-4000-8000-0000000e0032",
                             R"({"levels":[)" + GetParam().levels + "]}"));
    WriteSave(save);
    auto* scene = StartGame();
    auto economy = Current()->GetComponent<EconomicComponent>();
    EXPECT_EQ((*economy)[*database.Load<Currency>("Gold.json")], GetParam().gold);
    EXPECT_EQ((*economy)[*database.Load<Currency>("Juice.json")], GetParam().juice);
    auto& power = Upgrades().Find<int32_t>(Power());
    EXPECT_EQ(power.Level(), GetParam().power);
    EXPECT_EQ(Upgrades().Find<float>(Speed()).Level(), GetParam().speed);
    // The stat follows the level that was accepted, not the one in the file: a saved 9 is set to 2
    // and gives 10 + 5 * 2 = 20.
    EXPECT_EQ(Stats().Find<int32_t>(Power()).CurrentValue(), 10 + 5 * GetParam().power);
    EXPECT_TRUE(log.Sink().Contains(GetParam().level, GetParam().logged)) << GetParam().logged;
    // The ladder still sells its next level, or says it is at the top.
    if (!power.IsMaxLevel()) {
        // The case's gold must cover this purchase, 5 at level 0 or 7 at level 1, because
        // BuyNextLevel throws on a failed payment. A new case should leave at least that much.
        BuyNextLevel(power, *economy);
        EXPECT_EQ(power.Level(), GetParam().power + 1);
    }
    StopGame(scene);
    // Read after StopGame, when the profile has been written again: the copy still holds the
    // original text, with the record that was left out or changed.
    EXPECT_EQ(Engine::ReadAllText(SavePath() + ".unreadable"), save);
}

// Two outcomes are told apart. A level that is a number outside the ladder is moved to the nearer
// end with a warning, 9 to 2 and -1 to 0. A record that cannot be read or matched is left out with
// an error, so its balance stays at the template's or its ladder at 0. Either way the neighbouring
// record, such as 42 juice or speed level 2, must still load.
INSTANTIATE_TEST_SUITE_P(
    Game, SavedRecords,
    ::testing::Values(
        RecordCase{"NegativeAmount", Account(kGold, "-5") + "," + Account(kJuice, "42"),
                   Level("1", kPower), 100, 42, 1, 0, Engine::LogLevel::Error,
                   "EconomyComponent.json, at componentStates[0].payload._items[0]: the "
                   "balances: at $.accountState.accountStates[0].amount"},
        RecordCase{"WrongTypeOfLevel", Account(kGold, "7"),
                   Level("\"x\"", kPower) + "," + Level("2", kSpeed), 7, 0, 0, 2,
                   Engine::LogLevel::Error,
                   "UpgradesComponent.json, at componentStates[1].payload._items[0]: the upgrade "
                   "levels: at $.levels[0].level"},
        RecordCase{"LevelBeyondTheLadder", Account(kGold, "7"),
                   Level("9", kPower) + "," + Level("1", kSpeed), 7, 0, 2, 1,
                   Engine::LogLevel::Warning,
                   "at $.levels[0].level: 9 is outside the levels of PowerLadder.json (0 to 2); "
                   "it is set to 2"},
        RecordCase{"NegativeLevel", Account(kGold, "7"),
                   Level("-1", kPower) + "," + Level("1", kSpeed), 7, 0, 0, 1,
                   Engine::LogLevel::Warning,
                   "at $.levels[0].level: -1 is outside the levels of PowerLadder.json (0 to 2); "
                   "it is set to 0"},
        // A record that lacks what it is about, or how much, keeps the template's balance.
        RecordCase{"NoCurrencyId", R"({"amount":9},)" + Account(kJuice, "42"), Level("1", kPower),
                   100, 42, 1, 0, Engine::LogLevel::Error,
                   R"(the balances: at $.accountState.accountStates[0]: "currencyId" is missing; )"
                   "that record is left out"},
        RecordCase{"NoAmount", std::string(R"({"currencyId":{"_guid":")") + kGold + "\"}}",
                   Level("1", kPower), 100, 0, 1, 0, Engine::LogLevel::Error,
                   R"(at $.accountState.accountStates[0]: "amount" is missing)"},
        RecordCase{"CurrencyIdOfNone", R"({"currencyId":{"_guid":null},"amount":9})",
                   Level("1", kPower), 100, 0, 1, 0, Engine::LogLevel::Error,
                   "at $.accountState.accountStates[0].currencyId: no currency is named; that "
                   "record is left out"},
        // Not saved again, so not dropped in silence.
        RecordCase{"UnknownLadder", Account(kGold, "7"),
                   Level("1", "retired-ladder") + "," + Level("2", kSpeed), 7, 0, 0, 2,
                   Engine::LogLevel::Error,
                   "the upgrade levels: at $.levels[0].creatorId: retired-ladder names no ladder "
                   "of the game; that record is left out"},
        RecordCase{
            "NoLevel", Account(kGold, "7"),
            std::string(R"({"creatorId":{"_guid":")") + kPower + "\"}}," + Level("1", kSpeed), 7, 0,
            0, 1, Engine::LogLevel::Error,
            R"(the upgrade levels: at $.levels[0]: "level" is missing; that record is left )"
            "out"}),
    [](const auto& info) { return std::string(info.param.name); });

// A balance of a currency the game does not hold (a later version's) is
// kept unused and written back: one warning, and nothing is kept aside.
TEST_F(LadderTest, ABalanceOfACurrencyTheProfileDoesNotHoldIsSavedAgain) {
    // This save has an entry for the economy and none for the ladders. The unknown currency stands
    // second, hence accountStates[1] in the message.
    WriteSave(Testing::SaveOf(
        "00000000-0000-4000-8000-0000000e0040",
        Testing::EntryOf("00000000-0000-4000-8000-0000000e0030",
                         R"({"accountState":{"accountStates":[)" + Account(kGold, "7") + "," +
                             Account("a-later-currency", "5") + "]}}")));
    auto* scene = StartGame();
    EXPECT_EQ(
        (*Current()->GetComponent<EconomicComponent>())[*database.Load<Currency>("Gold.json")], 7u);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Warning,
                               "at $.accountState.accountStates[1].currencyId: a-later-currency "
                               "names no currency the player holds; the balance is kept unused "
                               "and saved again"),
              1u);
    // The balance will be written back, so the load does not count as having lost data, and no
    // copy of the file is needed.
    EXPECT_FALSE(Current()->LastLoadLostData());
    StopGame(scene);
    // The record is JSON text held in a string, inside JSON text that is itself held in a string.
    // Its quotes are escaped twice in the file, and a search for the plain record would find
    // nothing.
    EXPECT_NE(SaveText().find(Testing::Escaped(Testing::Escaped(Account("a-later-currency", "5")))),
              std::string::npos)
        << SaveText();
    EXPECT_FALSE(Engine::FileExists(SavePath() + ".unreadable"));
}

TEST_F(LadderTest, UpgradesBeforeStatsCannotMakeAProfile) {
    // The asset itself loads; it is Create that throws, so no half-made user is returned. A ladder
    // puts its modifier on a stat of the same user, so the stats have to be there first.
    auto* creator = database.Load<Zembrin::Tessel::Backbone::Users::UserCreator>("BadOrder.json");
    EXPECT_THROW(creator->Create<Zembrin::Tessel::Backbone::Users::User>(),
                 Engine::InvalidOperation);
}

}  // namespace

namespace {

// The game's own profile: real balances, stats and levels through a save.
TEST(GameProfile, BalancesStatsAndLevelsSurviveASave) {
    Zembrin::Bramblewick::RegisterGameTypes();
    // Opened before the database, so errors logged while the real assets load count in the last
    // check too.
    Engine::ScopedLogCapture log;
    Engine::AssetDatabase assets(BRAMBLEWICK_ASSETS_DIR);
    auto* carrier =
        assets.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json");
    auto* table = assets.Load<Zembrin::Tessel::Backbone::ContentTable>("profile/ContentTable.json");
    auto* gold = assets.Load<Currency>("economy/Gold.json");
    auto* juice = assets.Load<Currency>("economy/Juice.json");
    auto* speed = assets.Load<FloatStatModel>("stats/MoveSpeed.json");
    auto* capacity = assets.Load<UintStatModel>("stats/ContainerCapacity.json");

    // Puts a new profile into Current. The locals below keep hold of this first one, whose stats
    // are read once more at the end, after the second Reset.
    carrier->Reset();
    auto user = carrier->Current;
    auto economy = user->GetComponent<EconomicComponent>();
    auto upgrades = user->GetComponent<UpgradesComponent>();
    auto stats = user->GetComponent<StatsComponent>();
    // The deposit has to cover the three purchases below, since a failed payment would throw and
    // end the test.
    economy->Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Deposit, gold, 500));
    economy->Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Deposit, juice, 77));
    BuyNextLevel(upgrades->Find<float>(speed), *economy);
    BuyNextLevel(upgrades->Find<float>(speed), *economy);
    BuyNextLevel(upgrades->Find<uint32_t>(capacity), *economy);
    // Taken from the running profile and not written as numbers, so new prices or level values in
    // the game's assets do not break the test.
    const uint32_t goldLeft = (*economy)[*gold];
    const float speedNow = stats->Find<float>(speed).CurrentValue();
    const uint32_t capacityNow = stats->Find<uint32_t>(capacity).CurrentValue();
    const std::string saved = Tessel::Core::Backbone::Serializer::Serialize(user->GetState());

    // The second profile starts from the template again, so the checks below can pass only on what
    // SetState brings in.
    carrier->Reset();
    auto fresh = carrier->Current;
    fresh->SetState(Tessel::Core::Backbone::Serializer::Deserialize<
                        Zembrin::Tessel::BackBone::ContentBase::Saveable::State>(saved),
                    table);
    auto economy2 = fresh->GetComponent<EconomicComponent>();
    EXPECT_EQ((*economy2)[*gold], goldLeft);
    // A fixed number can stand here because the profile starts without juice and none of the three
    // purchases spends it.
    EXPECT_EQ((*economy2)[*juice], 77u);
    EXPECT_EQ(fresh->GetComponent<UpgradesComponent>()->Find<float>(speed).Level(), 2);
    EXPECT_EQ(fresh->GetComponent<StatsComponent>()->Find<float>(speed).CurrentValue(), speedNow);
    EXPECT_EQ(fresh->GetComponent<StatsComponent>()->Find<uint32_t>(capacity).CurrentValue(),
              capacityNow);
    // Guards the comparison above: had the purchase raised nothing, two initial capacities would
    // have matched as well.
    EXPECT_GT(capacityNow, stats->Find<uint32_t>(capacity).Initial());
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
