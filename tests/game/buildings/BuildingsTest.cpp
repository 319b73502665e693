// The buildings of the profile: their levels, purchases and saved levels,
// and the tutorial's progress beside them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "engine/services/Preferences.h"
#include "game/analytics/AnalyticsHelper.h"
#include "tests/support/BuildingsFixture.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace Zembrin::Bramblewick::Content::Buildings;
using Testing::FailureOf;
using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::Backbone::Id;
using Zembrin::Tessel::Backbone::Saveable;
using Zembrin::Tessel::Backbone::SerializableQueue;

// Drives the buildings and the tutorial of a fixture profile through purchases and through saves
// that are written, damaged and read back. The plain tests buy with a set balance and watch the
// events. The save tests either take the player's whole state and apply it to a fresh profile, or
// build the buildings' record by hand and hand it straight to the component. The analytics tests
// add a scene and a data folder of their own and read back the log that the purchases leave. After
// a reset the components must be fetched again, and listeners added to the new ones.
class BuildingsTest : public Testing::BuildingsFixture {
protected:
    ContentTable* Table() { return database.Load<ContentTable>("Table.json"); }
    // Takes the first of the list, which follows the order MinionA, MinionB; at() throws if the
    // list is empty.
    MinionBuilding& MinionA() { return *Buildings().MinionBuildings().at(0); }
    // The profile saved, made fresh, and loaded again, as a restart does.
    void SaveAndRestore() {
        const auto saved = Player()->GetState();
        Carrier().Reset();
        Player()->SetState(saved, Table());
    }
};

TEST_F(BuildingsTest, AFreshProfileHasItsBuildingsUnbuiltButTheJuiceProcessor) {
    auto& b = Buildings();
    ASSERT_EQ(b.MinionBuildings().size(), 2u);
    EXPECT_EQ(b.MinionBuildings()[0]->GetId(),
              database.Load<MinionBuildingCreator>("MinionA.json")->GetId());
    EXPECT_EQ(b.MinionBuildings()[1]->GetId(),
              database.Load<MinionBuildingCreator>("MinionB.json")->GetId());
    EXPECT_EQ(b.Home()->GetId(), database.Load<HomeBuildingCreator>("Home.json")->GetId());
    // The element type is spelled out because the pointers are to different building classes, from
    // which a plain braced list could not deduce one type.
    for (IBuilding* building :
         std::initializer_list<IBuilding*>{b.Home().get(), b.MinionBuildings()[0].get(),
                                           b.MinionBuildings()[1].get(), b.Shop().get()}) {
        EXPECT_EQ(building->Level(), 0u);
        EXPECT_FALSE(building->IsBuilt());
        EXPECT_FALSE(building->IsMaxLevel());
        EXPECT_FALSE(building->ShouldShowTutorialOnNextPopupOpen());
    }
    // The processor starts at level 1, not 0, so it counts as built and has a rate from the start:
    // 10 juice for a coin.
    EXPECT_EQ(b.JuiceProcessor()->Level(), 1u);
    EXPECT_TRUE(b.JuiceProcessor()->IsBuilt());
    EXPECT_EQ(b.JuiceProcessor()->JuiceToGoldRatio(), 10u);
    EXPECT_EQ(b.Home()->CurrentLevelTemplate(), database.Load<Engine::Template>("LookA.json"));
    EXPECT_EQ(b.Home()->CurrentLevelData().MaxIslandLevel(), 2);
    // Reads the row after the current one without moving the building: level 0 allows island level
    // 2, level 1 allows 4.
    EXPECT_EQ(b.Home()->NextLevelData().MaxIslandLevel(), 4);
}

TEST_F(BuildingsTest, BuyingWithExactlyThePriceRaisesTheLevelOnceChangedBeforeIncreased) {
    SetCoins(100);
    MinionBuilding& minion = MinionA();
    // Each handler notes the level it finds when called, so the list shows both the order of the
    // events and that the level was already raised before the first of them.
    std::vector<std::string> seen;
    auto changed = minion.LevelChanged().Add(Engine::Delegate<>::Kept(
        [&] { seen.push_back("changed at " + std::to_string(minion.Level())); }));
    auto increased = minion.LevelIncreased().Add(Engine::Delegate<>::Kept(
        [&] { seen.push_back("increased at " + std::to_string(minion.Level())); }));

    // 100 coins against a price of 100: the comparison must let an equal balance through, and the
    // purchase then leaves 0.
    ASSERT_TRUE(minion.CanIncreaseLevel(*Player()));
    minion.IncreaseLevel(*Player());
    EXPECT_EQ(Coins(), 0u);
    EXPECT_EQ(minion.Level(), 1u);
    EXPECT_TRUE(minion.IsBuilt());
    EXPECT_EQ(seen, (std::vector<std::string>{"changed at 1", "increased at 1"}));
    EXPECT_EQ(minion.CurrentLevelData().MinionsAmount(), 1u);
    EXPECT_EQ(minion.CurrentLevelData().HarvestBonus(), 5u);
}

TEST_F(BuildingsTest, AShortBalanceIsRefusedAndChangesNothing) {
    // One coin under the price of 100, the nearest balance that must be refused.
    SetCoins(99);
    MinionBuilding& minion = MinionA();
    int events = 0;
    auto changed = minion.LevelChanged().Add(Engine::Delegate<>::Kept([&] { ++events; }));
    auto increased = minion.LevelIncreased().Add(Engine::Delegate<>::Kept([&] { ++events; }));

    EXPECT_FALSE(minion.CanIncreaseLevel(*Player()));
    // A refused purchase throws instead of returning quietly. The checks after it show that the
    // refusal comes before coins, level or events are touched.
    EXPECT_EQ(FailureOf([&] { minion.IncreaseLevel(*Player()); }), "Bad boy");
    EXPECT_EQ(Coins(), 99u);
    EXPECT_EQ(minion.Level(), 0u);
    EXPECT_EQ(events, 0);
}

TEST_F(BuildingsTest, AThreeLevelTableEndsAtLevelTwoAndSellsNothingThere) {
    SetCoins(1000);
    MinionBuilding& minion = MinionA();
    minion.IncreaseLevel(*Player());
    EXPECT_FALSE(minion.IsMaxLevel());
    // From level 1 the next row is the last of the table, level 2, so its look can still be read
    // here.
    EXPECT_EQ(minion.NextLevelData().Template(), database.Load<Engine::Template>("LookC.json"));
    minion.IncreaseLevel(*Player());
    EXPECT_EQ(minion.Level(), 2u);
    EXPECT_TRUE(minion.IsMaxLevel());
    // 1000 less 100 for level 1 and 150 for level 2.
    EXPECT_EQ(Coins(), 750u);

    // The last level's price is 0, so the balance covers it; the building
    // still sells nothing beyond its table.
    int events = 0;
    // Added only after the two good purchases, so that the count covers the refused third one
    // alone.
    auto changed = minion.LevelChanged().Add(Engine::Delegate<>::Kept([&] { ++events; }));
    EXPECT_FALSE(minion.CanIncreaseLevel(*Player()));
    // The message differs from that of a short balance, which shows that the end of the table is
    // what stopped the purchase, not the price.
    EXPECT_EQ(FailureOf([&] { minion.IncreaseLevel(*Player()); }),
              "Max level of MinionA.json already reached!");
    EXPECT_EQ(minion.Level(), 2u);
    EXPECT_EQ(Coins(), 750u);
    EXPECT_EQ(events, 0);
    // At the last level there is no next row to read, so a caller has to ask IsMaxLevel() before
    // NextLevelData().
    EXPECT_THROW(minion.NextLevelData(), std::out_of_range);
}

TEST_F(BuildingsTest, SavedLevelsComeBackWithoutRaisingLevelChanged) {
    SetCoins(1000);
    Buildings().Home()->IncreaseLevel(*Player());
    Buildings().MinionBuildings()[1]->IncreaseLevel(*Player());
    Buildings().JuiceProcessor()->IncreaseLevel(*Player());
    Buildings().Shop()->SetShouldShowTutorialOnNextPopupOpen(true);
    const auto saved = Player()->GetState();

    Carrier().Reset();
    int changes = 0;
    // The listener goes on the home of the fresh profile, after the reset and before the load. The
    // load then takes that home from level 0 to 1 and must stay silent.
    auto watch =
        Buildings().Home()->LevelChanged().Add(Engine::Delegate<>::Kept([&] { ++changes; }));
    Player()->SetState(saved, Table());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Buildings().Home()->Level(), 1u);
    EXPECT_EQ(Buildings().JuiceProcessor()->Level(), 2u);
    EXPECT_EQ(Buildings().JuiceProcessor()->JuiceToGoldRatio(), 5u);
    // Only the second minion building was bought, so a mix-up between the two records would show
    // as 1 and 0 here.
    EXPECT_EQ(Buildings().MinionBuildings()[0]->Level(), 0u);
    EXPECT_EQ(Buildings().MinionBuildings()[1]->Level(), 1u);
    EXPECT_EQ(Buildings().Shop()->Level(), 0u);
    EXPECT_FALSE(Buildings().Shop()->ShouldShowTutorialOnNextPopupOpen());  // not saved
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    for (const auto& outcome : Player()->LastLoadOutcomes()) {
        EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
    }
}

// The component's record written by hand, as a damaged or older file has it.
class SavedBuildingsTest : public BuildingsTest {
protected:
    // The level's JSON is queued as a string inside the entry. That nesting is why the messages
    // checked below give a path through payload._items[0] and then a second one, $.level, within
    // that string.
    static Saveable::State Entry(Id id, const std::string& levelJson) {
        Saveable::State entry;
        entry.id = std::move(id);
        entry.payload.Enqueue(levelJson);
        return entry;
    }
    // Takes the id from the creator's asset, or an empty one if the asset does not load;
    // Entry("Home.json", 7) carries {"level":7}.
    Saveable::State Entry(const char* creator, uint32_t level) {
        return Entry(database.Load<Engine::Asset>(creator) ? Id(Guid(creator)) : Id(),
                     "{\"level\":" + std::to_string(level) + "}");
    }
    std::string Guid(const char* creator) {
        // The leading star applies to the end of the chain, the optional guid, not to the cast.
        // The creator must therefore load as an identified asset that has a guid.
        return *dynamic_cast<Zembrin::Tessel::Backbone::IdentifiedAsset*>(
                    database.Load<Engine::Asset>(creator))
                    ->GetId()
                    .Guid();
    }
    // Fills the three single buildings and leaves the minion list empty, for a test to add the
    // entries it needs.
    BuildingsComponent::BuildingsState Levels(uint32_t home, uint32_t processor, uint32_t shop) {
        BuildingsComponent::BuildingsState state;
        state.HomeState = Entry("Home.json", home);
        state.JuiceProcessorState = Entry("Processor.json", processor);
        state.ShopState = Entry("Shop.json", shop);
        return state;
    }
    // Serializes the record into a payload of one string and gives it to the component directly,
    // without a reset, so a building that the record does not reach keeps the level it had.
    void Apply(const BuildingsComponent::BuildingsState& state) {
        SerializableQueue<std::string> payload;
        payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
        Buildings().SetPayload(payload, Table());
    }
};

TEST_F(SavedBuildingsTest, MinionEntriesFindTheirBuildingByIdAndUnknownOnesAreLeftOut) {
    auto state = Levels(0, 1, 0);
    // The stray entry stands first on purpose: matched by position instead of by id, it would
    // raise MinionA to level 1.
    state.MinionBuildingsStates = {Entry(Id("a-building-no-longer-there"), "{\"level\":1}"),
                                   Entry("MinionB.json", 1)};
    Apply(state);
    EXPECT_EQ(Buildings().MinionBuildings()[0]->Level(), 0u);  // no entry: kept
    EXPECT_EQ(Buildings().MinionBuildings()[1]->Level(), 1u);
    // Not saved again: told, so that the player's file is kept aside.
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error,
                                    "the buildings: at $.MinionBuildingsStates[0]: "
                                    "a-building-no-longer-there names no minion building of the "
                                    "game; that record is left out"));
}

TEST_F(SavedBuildingsTest, ALevelPastTheTableIsSetToTheLastLevelWithAWarningNamingTheBuilding) {
    auto state = Levels(7, 2, 1);
    // 4000000000 still fits an unsigned 32-bit level but not a signed one, so a signed conversion
    // on the way would turn it negative instead of past the end.
    state.MinionBuildingsStates = {Entry("MinionA.json", 4000000000u)};
    Apply(state);
    // The saved 7 is brought down to 2, the last level of the home's table, rather than the entry
    // being dropped.
    EXPECT_EQ(Buildings().Home()->Level(), 2u);
    EXPECT_EQ(Buildings().MinionBuildings()[0]->Level(), 2u);
    EXPECT_EQ(Buildings().JuiceProcessor()->Level(), 2u);  // in range: as saved
    EXPECT_EQ(Buildings().Shop()->Level(), 1u);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning,
                                    "the buildings: at $.HomeState.payload._items[0]: at $.level: "
                                    "7 is past the last level of Home.json (2); it is set to 2"));
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning,
                                    "at $.MinionBuildingsStates[0].payload._items[0]: at $.level: "
                                    "4000000000 is past the last level of MinionA.json"));
    // At its max level it can be read and sells nothing.
    SetCoins(500);
    EXPECT_TRUE(Buildings().Home()->IsMaxLevel());
    EXPECT_FALSE(Buildings().Home()->CanIncreaseLevel(*Player()));
}

TEST_F(SavedBuildingsTest, AnEntryOfAnotherBuildingIsRefusedAndTheOthersStillLoad) {
    auto state = Levels(1, 2, 1);
    // The home has a slot of its own, so the id is checked against the building there. The entry
    // asks for level 1, and the home staying at 0 shows that none of it was applied.
    state.HomeState = Entry("Shop.json", 1);  // a shop's entry where the home's should be
    Apply(state);
    EXPECT_EQ(Buildings().Home()->Level(), 0u);
    EXPECT_EQ(Buildings().JuiceProcessor()->Level(), 2u);
    EXPECT_EQ(Buildings().Shop()->Level(), 1u);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "the buildings: at $.HomeState: "));
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error,
                                    "Ids mismatch; that building keeps its level"));
}

TEST_F(BuildingsTest, TheTutorialsProgressIsSavedAndAppliedFinishedThenStepThenStarted) {
    TutorialComponent& fresh = Tutorial();
    EXPECT_FALSE(fresh.IsStarted().Value());
    EXPECT_FALSE(fresh.IsFinished().Value());
    EXPECT_EQ(fresh.LastStepId, Id());

    fresh.MarkAsStarted();
    fresh.SetLastStepId(Id("step-3"));
    fresh.MarkAsFinished();
    const auto saved = Player()->GetState();
    Carrier().Reset();

    // Fetched anew, since the reset gave the profile a fresh tutorial component; the handlers must
    // be on this one before the state is applied.
    TutorialComponent& loaded = Tutorial();
    std::vector<std::string> order;
    auto finished = loaded.IsFinished().ValueChanged().Add(Engine::Delegate<bool>::Kept([&](bool) {
        // An id that is not set has no guid, hence the "none".
        order.push_back("finished, step " + loaded.LastStepId.Guid().value_or("none"));
    }));
    auto started = loaded.IsStarted().ValueChanged().Add(Engine::Delegate<bool>::Kept([&](bool) {
        order.push_back("started, step " + loaded.LastStepId.Guid().value_or("none"));
    }));
    Player()->SetState(saved, Table());
    // Unlike a building's level, these flags do raise their change events on a load. A listener to
    // the finished flag runs while the step is still unset; one to the started flag can already
    // read step-3.
    EXPECT_EQ(order, (std::vector<std::string>{"finished, step none", "started, step step-3"}));
    EXPECT_TRUE(loaded.IsFinished().Value());
    EXPECT_TRUE(loaded.IsStarted().Value());
    EXPECT_EQ(loaded.LastStepId, Id("step-3"));
}

}  // namespace

namespace {

// The home's purchases as analytics hears them, in a data folder of the
// test's own: nothing during the tutorial, the old and the new level after.
class HomeAnalyticsTest : public BuildingsTest {
protected:
    HomeAnalyticsTest() {
        folder = Testing::ScratchFolder("home-analytics");
        // Clears what an earlier run may have left, as old events in the log would be counted with
        // this test's.
        std::filesystem::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
        // Comes after the folder is set, so that the preferences are read anew with the test's own
        // folder in place.
        Engine::Preferences::Reload();
        Engine::AnalyticsClient::SetOverrides({});
    }
    ~HomeAnalyticsTest() override {
        // Released here because the base class's destructor runs only after this body, when the
        // folder has already been removed.
        runtime.reset();
        Engine::Preferences::Reload();
        std::filesystem::remove_all(folder);
    }
    // The level events analytics.jsonl holds, as "name properties".
    std::vector<std::string> LevelEvents() const {
        std::vector<std::string> events;
        const auto path = folder / Engine::AnalyticsClient::kLocalFileName;
        // No log file means no event was written, and the test reads that as an empty list.
        if (!std::filesystem::exists(path)) {
            return events;
        }
        const std::string text = Engine::ReadAllText(path.string());
        // One JSON record a line. The next start is one past the newline, so after the closing
        // newline it equals the size and the loop ends.
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            const auto line = Engine::ParseJson(text.substr(start, end - start), "analytics.jsonl");
            const std::string name = line.Find("name")->Text();
            // With position 0, rfind can match only at the very beginning, which makes it a prefix
            // test; other events are passed over.
            if (name.rfind("level_", 0) == 0) {
                events.push_back(name + " " + line.Find("properties")->Dump());
            }
            start = end + 1;
        }
        return events;
    }
    std::filesystem::path folder;
};

TEST_F(HomeAnalyticsTest, AHomePurchaseAfterTheTutorialReportsTheLevelLeftAndTheLevelReached) {
    Engine::Scene* scene = world()->CreateScene("Main");
    Engine::SceneObject::CreateIn(scene, "Game")->AddComponent<AnalyticsHelper>();
    Frame();
    // Enough for both of the home's levels and the 100 of MinionA's first. A purchase short of
    // coins would throw, so the silence about the minion building is not that of a refused
    // purchase.
    SetCoins(400);
    Buildings().Home()->IncreaseLevel(*Player());  // during the tutorial
    Frame();
    // The step from level 0 to 1 goes unreported while the tutorial is unfinished, and the list
    // below shows that it is not made up for later.
    EXPECT_TRUE(LevelEvents().empty());

    Tutorial().MarkAsFinished();
    Buildings().Home()->IncreaseLevel(*Player());
    Buildings().MinionBuildings()[0]->IncreaseLevel(*Player());  // not the home: nothing
    Frame();
    // The home goes from 1 to 2: the level left is completed first, then the level reached is
    // started.
    EXPECT_EQ(LevelEvents(), (std::vector<std::string>{"level_completed {\"level_id\":1}",
                                                       "level_started {\"level_id\":2}"}));
}

}  // namespace
