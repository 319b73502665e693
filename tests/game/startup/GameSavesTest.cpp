// The game's own profile loaded from the smallest saves that each hold one
// damaged record: what cannot be applied as it stands is told with its
// place and makes the load one in part (the player's file is kept aside),
// the rest of the record is taken, and what the game then saves loads whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "game/RegisterGameTypes.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/outfits/Outfits.h"
#include "game/shared/VibrationSettingsComponent.h"
#include "tests/support/SaveFiles.h"

namespace {

using Zembrin::Bramblewick::Users::OutfitsComponent;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
using Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponent;
using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::Backbone::Saveable;
using Zembrin::Tessel::Backbone::Users::ComponentLoadOutcome;
using Zembrin::Tessel::Backbone::Users::User;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
using Serializer = ::Tessel::Core::Backbone::Serializer;

// The database is built on the first call and never deleted, so what it hands out stays usable
// until the process ends. A function-local static is needed because the case table below calls
// GuidOf while googletest is still registering tests, before any fixture exists.
Engine::AssetDatabase& Assets() {
    static Engine::AssetDatabase* assets = [] {
        // Inside the initialiser the registration runs once, and before the first asset can be
        // loaded.
        Zembrin::Bramblewick::RegisterGameTypes();
        return new Engine::AssetDatabase(BRAMBLEWICK_ASSETS_DIR);
    }();
    return *assets;
}

// Ids are read from the assets themselves, so a saved record names whatever id the asset file
// holds now. The path must be one the database can load.
std::string GuidOf(const char* asset) {
    return Assets().Load(asset)->Guid();
}

// A building's saved entry at a level.
std::string Building(const char* asset, int level) {
    // For level 2 the entry's payload is {"level":2}, filed under the building's guid.
    return Testing::EntryOf(GuidOf(asset), "{\"level\":" + std::to_string(level) + "}");
}

// The buildings' record from its four parts, as JSON.
std::string BuildingsRecord(const std::string& home, const std::string& processor,
                            const std::string& minions, const std::string& shop) {
    // The parts go in as they are, with no quoting or check, so each must already be JSON text.
    // That is what lets a case put 42 where an entry belongs, or {} where the list belongs. The
    // list of minion buildings has to bring its own brackets.
    return R"({"HomeState":)" + home + R"(,"JuiceProcessorState":)" + processor +
           R"(,"MinionBuildingsStates":)" + minions + R"(,"ShopState":)" + shop + "}";
}

struct GameSaveCase {
    // Ends the test's name, so it must be unique in the suite and made of letters, digits and
    // underscores only.
    const char* name;
    // Used twice: loaded for its guid, then compared with the path the asset reports, so it must
    // be spelled exactly as the database spells it.
    const char* component;  // the creator file of the damaged record's component
    std::string record;
    // Also settles the lost-data flag the test expects: Loaded means nothing was lost, any other
    // kind means something was.
    ComponentLoadOutcome::Kind kind;
    Engine::LogLevel level;
    // May stop short of the message's end, as the backpack case does at "capacity (", which keeps
    // the capacity's number out of the test.
    const char* logged;  // after the component and the place of its record
    // Runs on the user after the damaged load and before it is saved again.
    std::function<void(User&)> holds;
};

// Found by googletest through the argument's namespace, so it must stay beside the struct. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const GameSaveCase& c, std::ostream* os) {
    *os << c.name;
}

class GameSaves : public ::testing::TestWithParam<GameSaveCase> {
protected:
    // The test calls this several times and counts on getting the same carrier each time, since it
    // resets through one call and reads Current through another.
    UserCarrier& Carrier() { return *Assets().Load<UserCarrier>("profile/UserCarrier.json"); }
    ContentTable* Table() { return Assets().Load<ContentTable>("profile/ContentTable.json"); }

    // A new fixture is made for each case, so the count of messages starts from nothing every
    // time.
    Engine::ScopedLogCapture log;
};

TEST_P(GameSaves, TakeWhatTheyCanAndTellTheRest) {
    const GameSaveCase& c = GetParam();
    // The save holds a single component entry, which is why the damaged record's place in the log
    // is index 0 at both levels.
    const std::string save = Testing::SaveOf(GuidOf("profile/UserCreator.json"),
                                             Testing::EntryOf(GuidOf(c.component), c.record));
    // The carrier outlives the cases, so whatever the previous one loaded is dropped first, and
    // Current is read only after that.
    Carrier().Reset();
    auto user = Carrier().Current;
    user->SetState(Serializer::Deserialize<Saveable::State>(save), Table());
    for (const auto& outcome : user->LastLoadOutcomes()) {
        // The component's model is the asset that created it, and its path tells which outcome
        // belongs to the damaged record. Outcomes of other components are passed over.
        const auto* creator =
            dynamic_cast<const Engine::Asset*>(outcome.component->AsContent().Model());
        if (creator->AssetPath() == c.component) {
            EXPECT_EQ(outcome.kind, c.kind);
        }
    }
    // The flag covers the whole profile, so a loss reported by some other component would fail the
    // currency case, the one that expects Loaded.
    EXPECT_EQ(user->LastLoadLostData(), c.kind != ComponentLoadOutcome::Kind::Loaded);
    const std::string line =
        std::string(c.component) + ", at componentStates[0].payload._items[0]: ";
    // Exactly one: a silent load fails, and so does one that tells the same damage twice.
    EXPECT_EQ(log.Sink().Count(c.level, line + c.logged), 1u) << line + c.logged;
    c.holds(*user);

    // What the game saves then is whole.
    const std::string saved = Serializer::Serialize(user->GetState());
    // The second load must start from a fresh profile, or values left by the first could hide
    // something absent from the saved text. That text is therefore taken before the reset.
    Carrier().Reset();
    Carrier().Current->SetState(Serializer::Deserialize<Saveable::State>(saved), Table());
    EXPECT_FALSE(Carrier().Current->LastLoadLostData());
}

// The hut is the first of the minion buildings. The checks do not stop at a mismatch, so one run
// shows every level that is off.
void HoldsLevels(User& user, uint32_t home, uint32_t processor, uint32_t hut, uint32_t shop) {
    auto buildings = user.GetComponent<BuildingsComponent>();
    EXPECT_EQ(buildings->Home()->Level(), home);
    EXPECT_EQ(buildings->JuiceProcessor()->Level(), processor);
    EXPECT_EQ(buildings->MinionBuildings().at(0)->Level(), hut);
    EXPECT_EQ(buildings->Shop()->Level(), shop);
}

constexpr const char* kBuildings = "profile/components/Buildings.json";

// The name function at the end turns a case into a test such as
// Game/GameSaves.TakeWhatTheyCanAndTellTheRest/EmptyTutorialRecord. In the building cases, an
// expected level of 0 is that of a building whose state was refused or, with an empty list, never
// given.
INSTANTIATE_TEST_SUITE_P(
    Game, GameSaves,
    ::testing::Values(
        // One building's entry of the wrong type: that building keeps its
        // level, the others load.
        GameSaveCase{"HomeStateOfTheWrongType", kBuildings,
                     BuildingsRecord("42", Building("buildings/JuiceProcessor.json", 2),
                                     "[" + Building("buildings/MinionHut.json", 1) + "]",
                                     Building("buildings/Shop.json", 2)),
                     ComponentLoadOutcome::Kind::LoadedInPart, Engine::LogLevel::Error,
                     "the buildings: at $.HomeState: expected an object, found a number; left as "
                     "it was before the load",
                     [](User& user) { HoldsLevels(user, 0, 2, 1, 2); }},
        GameSaveCase{"MinionBuildingsOfTheWrongType", kBuildings,
                     BuildingsRecord(Building("buildings/Home.json", 2),
                                     Building("buildings/JuiceProcessor.json", 2), "{}",
                                     Building("buildings/Shop.json", 1)),
                     ComponentLoadOutcome::Kind::LoadedInPart, Engine::LogLevel::Error,
                     "the buildings: at $.MinionBuildingsStates: expected an array, found an "
                     "object; left as it was before the load",
                     [](User& user) { HoldsLevels(user, 2, 2, 0, 1); }},
        GameSaveCase{"ABuildingWithoutItsLevel", kBuildings,
                     BuildingsRecord(Testing::EntryOf(GuidOf("buildings/Home.json"), "{}"),
                                     Building("buildings/JuiceProcessor.json", 3), "[]",
                                     Building("buildings/Shop.json", 1)),
                     ComponentLoadOutcome::Kind::LoadedInPart, Engine::LogLevel::Error,
                     "the buildings: at $.HomeState.payload._items[0]: buildings/Home.json: at $: "
                     "\"level\" is missing; left as it was before the load",
                     [](User& user) { HoldsLevels(user, 0, 3, 0, 1); }},
        // Nothing in it: a finished tutorial cannot be told from a new one,
        // and a fresh profile's vibration is on.
        GameSaveCase{"EmptyTutorialRecord", "profile/components/Tutorial.json", "{}",
                     ComponentLoadOutcome::Kind::LoadedInPart, Engine::LogLevel::Error,
                     "the tutorial: at $: \"isFinished\", \"isStarted\" and \"lastStepId\" are "
                     "missing; left as it was before the load",
                     [](User& user) {
                         // Not started is the fresh profile's value, which shows the empty record
                         // changed nothing.
                         EXPECT_FALSE(user.GetComponent<TutorialComponent>()->IsStarted().Value());
                     }},
        GameSaveCase{"EmptyVibrationRecord", "profile/components/VibrationSettings.json", "{}",
                     ComponentLoadOutcome::Kind::LoadedInPart, Engine::LogLevel::Error,
                     "the vibration setting: at $: \"IsOn\" is missing",
                     [](User& user) {
                         EXPECT_TRUE(user.GetComponent<VibrationSettingsComponent>()->IsOn.Value());
                     }},
        GameSaveCase{"BackpackOverItsCapacity", "profile/components/HarvesterContainer.json",
                     R"({"CurrentAmount":1e9})", ComponentLoadOutcome::Kind::LoadedInPart,
                     Engine::LogLevel::Warning,
                     "the harvester container: at $.CurrentAmount: 1000000000 is more than its "
                     "capacity (",
                     [](User& user) {
                         auto backpack = user.GetComponent<HarvesterContainerComponent>();
                         // The amount is cut down to the capacity rather than refused, so
                         // 1000000000 ends as a full backpack. Comparing the two values keeps the
                         // test true when the capacity is retuned.
                         EXPECT_EQ(backpack->AmountValue(), backpack->CapacityValue());
                     }},
        // Kept for a later version and written back: told, nothing lost.
        GameSaveCase{
            "ACurrencyTheGameDoesNotHold", "profile/components/Economy.json",
            R"({"accountState":{"accountStates":[{"currencyId":{"_guid":"gems"},"amount":5}]}})",
            ComponentLoadOutcome::Kind::Loaded, Engine::LogLevel::Warning,
            "the balances: at $.accountState.accountStates[0].currencyId: gems names no currency "
            "the player holds; the balance is kept unused and saved again",
            [](User& user) {
                // The profile is serialized anew here, so the id can be found only if the load
                // carried it through to the state.
                EXPECT_NE(Serializer::Serialize(user.GetState()).find("gems"), std::string::npos);
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// A profile the game saved while its tables were shorter (three outfits,
// the hut and the shop at their last level then, 3) loads whole: its levels
// and outfits kept, the levels and outfits added since on sale.
TEST(GameSavesOfEarlierContent, LoadWholeIntoTheLongerTables) {
    // A stored file rather than text built from today's assets, because the test is about content
    // that has grown since the save.
    const std::string save =
        Engine::ReadAllText(std::string(BRAMBLEWICK_TEST_DATA) + "/saves/before-the-glade.save");
    auto& carrier = *Assets().Load<UserCarrier>("profile/UserCarrier.json");
    carrier.Reset();
    auto user = carrier.Current;
    user->SetState(Serializer::Deserialize<Saveable::State>(save),
                   Assets().Load<ContentTable>("profile/ContentTable.json"));
    EXPECT_FALSE(user->LastLoadLostData());
    HoldsLevels(*user, 3, 3, 3, 3);
    auto buildings = user->GetComponent<BuildingsComponent>();
    // Level 3 was the last one then. If the load took it for the last one still, the added levels
    // could not be bought.
    EXPECT_FALSE(buildings->MinionBuildings().at(0)->IsMaxLevel());
    EXPECT_FALSE(buildings->Shop()->IsMaxLevel());
    auto outfits = user->GetComponent<OutfitsComponent>();
    // Stops the test here on another count, since the six digits and the entry at index 1 below
    // depend on it.
    ASSERT_EQ(outfits->HoverOutfits().size(), 6u);
    std::string owned;
    // One digit for each outfit in list order, so a failure shows at a glance which outfit
    // differs.
    for (const auto& outfit : outfits->HoverOutfits()) {
        owned += outfit->IsObtained().Value() ? '1' : '0';
    }
    EXPECT_EQ(owned, "110000");  // the classic nozzle and the bubble bought then
    // The worn outfit must be the list's own second entry, the later of the two owned.
    EXPECT_EQ(outfits->CurrentHoverOutfit().Value(), outfits->HoverOutfits().at(1));
}

}  // namespace
