// The hoover outfits of the profile, and the hoover wearing them.
#include <gtest/gtest.h>

#include "tests/support/FailureOf.h"
#include "tests/support/HarvestFixture.h"

namespace {

using Testing::FailureOf;
using Zembrin::Bramblewick::Outfits::Hoovers::HoverOutfit;
using Zembrin::Bramblewick::Outfits::Hoovers::HoverOutfitCreator;
using Zembrin::Bramblewick::Users::OutfitsComponent;
using Zembrin::Bramblewick::Users::OutfitsComponentCreator;
using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::Backbone::Id;
using Zembrin::Tessel::Backbone::SerializableQueue;

// Gives the tests short ways to a profile's outfits. The component is looked up through Player()
// on each call and no reference is kept, so the same helpers serve before and after a
// Carrier().Reset(). Outfits are named by asset file: the creator is loaded for its id, and the
// outfit itself, with its owned flag, comes from the component.
class OutfitsTest : public Testing::HarvestFixture {
protected:
    OutfitsComponent& Outfits() { return *Player()->GetComponent<OutfitsComponent>(); }
    std::shared_ptr<HoverOutfit> Outfit(const char* file) {
        return Outfits().Find(database.Load<HoverOutfitCreator>(file)->GetId());
    }
    // Names the worn outfit by the asset path of its SpecificModel, so it compares directly with a
    // file name such as "Plain.json". The current value is dereferenced, so some outfit must be
    // worn.
    std::string Worn() {
        return Outfits().CurrentHoverOutfit().Value()->SpecificModel()->AssetPath();
    }
    ContentTable* Table() { return database.Load<ContentTable>("Table.json"); }
};

TEST_F(OutfitsTest, AFreshProfileOwnsAndWearsItsInitialOutfit) {
    ASSERT_EQ(Outfits().HoverOutfits().size(), 3u);
    EXPECT_TRUE(Outfit("Plain.json")->IsObtained().Value());
    EXPECT_FALSE(Outfit("Striped.json")->IsObtained().Value());
    EXPECT_FALSE(Outfit("Shiny.json")->IsObtained().Value());
    EXPECT_EQ(Worn(), "Plain.json");
    EXPECT_EQ(Outfit("Shiny.json")->Price().Volume, 20u);
    EXPECT_EQ(Outfit("Shiny.json")->Template(), database.Load<Engine::Template>("ShinyLook.json"));

    const Id unknown("no-such-outfit");
    EXPECT_EQ(FailureOf([&] { Outfits().Find(unknown); }),
              "Hover outfit not found for id#no-such-outfit");
    // found starts out non-null, so the null afterwards shows that a failed TryFind clears its
    // argument and does not leave the old outfit in it.
    std::shared_ptr<HoverOutfit> found = Outfit("Plain.json");
    EXPECT_FALSE(Outfits().TryFind(found, unknown));
    EXPECT_EQ(found, nullptr);
    // Retired.json still loads as an asset but is not among the profile's three outfits. Create
    // itself fails with its id in the message, so a bad list is reported before anyone asks for an
    // outfit.
    const std::string retired = database.Load<HoverOutfitCreator>("Retired.json")->Guid();
    EXPECT_EQ(
        FailureOf([&] {
            database.Load<OutfitsComponentCreator>("BadOutfits.json")->Create<OutfitsComponent>();
        }),
        "Hover outfit not found for id#" + retired);
}

TEST_F(OutfitsTest, OwnedAndWornOutfitsComeBackFromTheSave) {
    Outfit("Shiny.json")->IsObtained() = true;
    Outfits().CurrentHoverOutfit() = Outfit("Shiny.json");
    const auto saved = Player()->GetState();
    // Back to the initial outfit first; without this the checks after SetState could pass on
    // values left in memory by the lines above.
    Carrier().Reset();
    EXPECT_EQ(Worn(), "Plain.json");
    Player()->SetState(saved, Table());
    EXPECT_TRUE(Outfit("Shiny.json")->IsObtained().Value());
    EXPECT_FALSE(Outfit("Striped.json")->IsObtained().Value());
    EXPECT_EQ(Worn(), "Shiny.json");
}

// A saved choice counts when the outfit is both owned and part of the game. Otherwise the player
// is left in Plain.json, and loading goes on without a failure.
TEST_F(OutfitsTest, OnlyAnOwnedOutfitOfTheGameIsWornFromTheSave) {
    struct Case {
        const char* name;
        const char* selected;
        bool stripedOwned;
        const char* worn;
    };
    const Case cases[] = {
        {"an owned outfit", "Striped.json", true, "Striped.json"},
        {"one the player does not own", "Striped.json", false, "Plain.json"},
        {"one no longer in the game", "Retired.json", true, "Plain.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves Striped.json owned and worn, and the second expects neither.
        Carrier().Reset();
        OutfitsComponent::OutfitsState state;
        // Both records get the case's owned flag. In the third case Retired.json is therefore
        // saved as owned, and it is its absence from the game, not a missing purchase, that keeps
        // it from being worn.
        for (const char* file : {"Striped.json", "Retired.json"}) {
            Zembrin::Tessel::Backbone::Saveable::State entry;
            entry.id = database.Load<HoverOutfitCreator>(file)->GetId();
            // The state is text within text: an outfit's flag is serialized into its entry's
            // payload, and the whole state with these entries is serialized again into the
            // component's payload.
            entry.payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(
                Zembrin::Bramblewick::Outfits::OutfitState{c.stripedOwned}));
            state.HoverOutfitStates.push_back(entry);
        }
        state.SelectedHoverOutfit = database.Load<HoverOutfitCreator>(c.selected)->GetId();
        SerializableQueue<std::string> payload;
        payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
        Outfits().SetPayload(payload, Table());
        EXPECT_EQ(Outfit("Striped.json")->IsObtained().Value(), c.stripedOwned);
        EXPECT_EQ(Worn(), c.worn);
    }
}

// Buying an outfit and wearing one are progress the profile manager writes
// at the frame's end; wearing the one already worn is not.
TEST_F(OutfitsTest, BuyingOrWearingAnOutfitIsNotedAsProgress) {
    // Taking the note clears it, as the last two checks show. This first call discards whatever
    // making the profile noted.
    Player()->TakeProgressNote();
    Outfits().CurrentHoverOutfit() = Outfit("Plain.json");
    EXPECT_FALSE(Player()->TakeProgressNote());
    Outfit("Shiny.json")->IsObtained() = true;
    EXPECT_TRUE(Player()->TakeProgressNote());
    Outfits().CurrentHoverOutfit() = Outfit("Shiny.json");
    EXPECT_TRUE(Player()->TakeProgressNote());
    EXPECT_FALSE(Player()->TakeProgressNote());
}

class HooverSpawnerTest : public OutfitsTest {
protected:
    HooverSpawnerTest() { Load(); }
    Zembrin::Bramblewick::Harvesting::HooverSpawner& Spawner() {
        return Get<Zembrin::Bramblewick::Harvesting::HooverSpawner>("Character/Spawner");
    }
    // The models under the spawner once the frame has ended.
    std::vector<std::string> Shown() {
        // A replaced model is gone once the frame has ended, so a list made without this frame
        // could still hold the old one beside the new.
        Frame();
        std::vector<std::string> names;
        for (const auto& child : Find("Character/Spawner")->Children()) {
            names.push_back(child->Name());
        }
        return names;
    }
};

TEST_F(HooverSpawnerTest, TheWornOutfitsLookReplacesTheModelShown) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(Shown(), (Names{"Plain Look"}));  // the placeholder went at the start
    EXPECT_EQ(Spawner().Model()->GetTransform()->LocalPosition(), Engine::Vector3(0, 0, 0.5f));

    Outfits().CurrentHoverOutfit() = Outfit("Striped.json");
    EXPECT_EQ(Shown(), (Names{"Striped Look"}));

    // Worn again: nothing is made anew.
    Engine::SceneObject* model = Spawner().Model();
    Outfits().CurrentHoverOutfit() = Outfit("Striped.json");
    // Pointers are compared because a rebuilt model would carry the same name, "Striped Look".
    EXPECT_EQ(Spawner().Model(), model);

    // Two changes in one frame leave one model, the last.
    Outfits().CurrentHoverOutfit() = Outfit("Shiny.json");
    Outfits().CurrentHoverOutfit() = Outfit("Plain.json");
    EXPECT_EQ(Shown(), (Names{"Plain Look"}));

    // An outfit with no look, or none at all, leaves the model as it is.
    HoverOutfitCreator bare;
    // A creator filled from no asset gives an outfit without a template: the spawner warns and
    // keeps its model. A null outfit is accepted as well.
    Spawner().SwapHoover(bare.Create<HoverOutfit>());
    Spawner().SwapHoover(nullptr);
    EXPECT_EQ(Shown(), (Names{"Plain Look"}));
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "an outfit without a look"));

    // With nothing under it, a look is simply added.
    Engine::Object::DestroyNow(Spawner().Model());
    Spawner().SwapHoover(Outfit("Shiny.json"));
    EXPECT_EQ(Shown(), (Names{"Shiny Look"}));
}

TEST_F(HooverSpawnerTest, AGoneSpawnerNoLongerDressesTheHoover) {
    Engine::SceneObject* model = Spawner().Model();
    auto worn = Outfits().CurrentHoverOutfit().ValueChanged();
    // Other listeners may be on the same event, so the test expects one fewer than before and not
    // zero.
    const size_t listening = worn.Count();
    // Destroys the component alone. Its scene object stays with the model under it, which is why
    // Find still works below.
    Engine::Object::DestroyNow(&Spawner());
    EXPECT_EQ(worn.Count(), listening - 1);
    Outfits().CurrentHoverOutfit() = Outfit("Striped.json");
    // A frame passes so that a swap, had one been made, would show among the children.
    Frame();
    ASSERT_EQ(Find("Character/Spawner")->Children().size(), 1u);
    EXPECT_EQ(Find("Character/Spawner")->Children()[0].get(), model);
}

}  // namespace
