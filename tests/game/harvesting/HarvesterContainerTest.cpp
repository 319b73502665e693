// The harvester container of the profile and the backpacks that fill it.
#include <gtest/gtest.h>

#include <limits>

#include "engine/tween/Tween.h"
#include "tests/support/FailureOf.h"
#include "tests/support/HarvestFixture.h"

namespace {

using Testing::FailureOf;
using Zembrin::Bramblewick::Harvesting::CharacterBackpackController;
using Zembrin::Bramblewick::Harvesting::MinionBackpackController;
using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerAddingResult;
using Result = HarvesterContainerAddingResult;
namespace Stats = ZembrinGames::Tessel::Stats;

// Unlike BackpackTest, this fixture does not call Load: its tests work on the container itself and
// reach for no backpack.
class HarvesterContainerTest : public Testing::HarvestFixture {
protected:
    // A capacity of the test's own, in place of the profile's stat.
    void Capacity(uint32_t capacity) {
        // On a second call this destroys the stat made before, so the container must be handed the
        // new one before its capacity is read again.
        own = std::make_unique<Stats::UintStat>();
        own->Initialize(nullptr, capacity);
        TheContainer().SetCapacityStat(own.get());
    }
    // Kept as a member because the container is given only a raw pointer: a stat local to Capacity
    // would be gone by the time the test asked for the capacity.
    std::unique_ptr<Stats::UintStat> own;
};

// Each row sets the capacity and the held amount, then checks the forecast of CanAdd against what
// Add really does. With 7 of 10 held, adding 5 is answered AblePartially, takes 3, ends at 10 and
// raises Filled once. A full container throws, even for an amount of 0, and raises no Filled.
TEST_F(HarvesterContainerTest, AddsWhatFitsAndNothingOnceFull) {
    struct Case {
        uint32_t held, capacity, amount;
        Result answer;
        const char* failure;  // of Add, or null
        uint32_t added, after;
        int filled;
    };
    const Case cases[] = {
        {7, 10, 3, Result::Able, nullptr, 3, 10, 0},  // exactly full: no Filled
        {7, 10, 5, Result::AblePartially, nullptr, 3, 10, 1},
        {0, 10, 0, Result::Able, nullptr, 0, 0, 0},
        {10, 10, 1, Result::Unable, "Container is full!", 0, 10, 0},
        {10, 10, 0, Result::Unable, "Container is full!", 0, 10, 0},
        // Above the capacity (it dropped, or a save says so): full, not a
        // free space wrapped round to four billion.
        {12, 10, 1, Result::Unable, "Container is full!", 0, 12, 0},
        {12, 10, 0, Result::Unable, "Container is full!", 0, 12, 0},
        {0, 0, 0, Result::Unable, "Container is full!", 0, 0, 0},
        {0, std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max(),
         Result::Able, nullptr, std::numeric_limits<uint32_t>::max(),
         std::numeric_limits<uint32_t>::max(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " of " << c.capacity << ", add " << c.amount);
        Capacity(c.capacity);
        Hold(c.held);
        int filled = 0;
        // Connected after Hold, so that only what Add raises is counted.
        Engine::Connection counting =
            TheContainer().Filled().Add(Engine::Delegate<>::Kept([&] { ++filled; }));
        // Asked before Add, which changes the answer: once 3 have gone into 7 of 10, the same
        // question gives Unable.
        EXPECT_EQ(TheContainer().CanAdd(c.amount), c.answer);
        // Stays 0 when Add throws, since the assignment is then never reached; the refused rows
        // expect that 0.
        uint32_t added = 0;
        EXPECT_EQ(FailureOf([&] { added = TheContainer().Add(c.amount); }),
                  c.failure ? c.failure : "(nothing thrown)");
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(TheContainer().AmountValue(), c.after);
        EXPECT_EQ(filled, c.filled);
    }
}

TEST_F(HarvesterContainerTest, CapacityFollowsItsStatAndClearingEmpties) {
    EXPECT_EQ(TheContainer().CapacityValue(), 10u);
    EXPECT_EQ(TheContainer().CapacityStat(),
              &(StatOf<uint32_t, Stats::UintStatModel>("Capacity.json")));
    Hold(10);
    EXPECT_EQ(TheContainer().CanAdd(5), Result::Unable);
    Stats::UintModifier more(10, Stats::ModifierType::Flat,
                             database.Load<Stats::UintStatModel>("Capacity.json"));
    // The container is not told of the change, yet sees it: it reads its stat when asked. 10 + 10
    // makes a capacity of 20, so 5 more fit on top of the 10 held.
    StatOf<uint32_t, Stats::UintStatModel>("Capacity.json").AddModifier(&more);
    EXPECT_EQ(TheContainer().CanAdd(5), Result::Able);

    int cleared = 0;
    Engine::Connection counting =
        TheContainer().Cleared().Add(Engine::Delegate<>::Kept([&] { ++cleared; }));
    EXPECT_EQ(TheContainer().Clear(), 10u);
    EXPECT_EQ(TheContainer().Clear(), 0u);  // empty, and still told
    EXPECT_EQ(cleared, 2);
    // The stat was given the address of a local, which must be taken out before the test returns.
    StatOf<uint32_t, Stats::UintStatModel>("Capacity.json").RemoveModifier(&more);
}

TEST_F(HarvesterContainerTest, TheAmountIsSavedAndTheCapacityIsNot) {
    Hold(7);
    const auto saved = Player()->GetState();
    // Brings the amount to 0, so the 7 found later can come only from the saved state.
    Carrier().Reset();
    EXPECT_EQ(TheContainer().AmountValue(), 0u);
    Player()->SetState(saved, database.Load<Zembrin::Tessel::Backbone::ContentTable>("Table.json"));
    EXPECT_EQ(TheContainer().AmountValue(), 7u);
    EXPECT_EQ(TheContainer().CapacityValue(), 10u);
}

TEST_F(HarvesterContainerTest, ItNeedsTheStatsMadeBeforeIt) {
    using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponentCreator;
    auto* creator = database.Load<HarvesterContainerComponentCreator>("ContainerComponent.json");
    // Made straight from its creator and given to no user, so nothing has supplied a capacity
    // stat.
    auto lone = creator->Create<Container>();
    EXPECT_EQ(FailureOf([&] { lone->Capacity(); }),
              "The harvester container has no capacity stat yet");
    // A user with nothing added to it: the search AssignUser makes in it finds no match and
    // throws.
    auto nobody = std::make_shared<Zembrin::Tessel::Backbone::Users::User>();
    EXPECT_EQ(FailureOf([&] { lone->AssignUser(nobody); }),
              "Sequence contains no matching element");
}

// Loads the scene first, as the character, the minion and the tank are looked up in it by name.
class BackpackTest : public Testing::HarvestFixture {
protected:
    BackpackTest() { Load(); }
    CharacterBackpackController& Character() {
        return Get<CharacterBackpackController>("Character");
    }
    MinionBackpackController& Minion() { return Get<MinionBackpackController>("Minion"); }
    float TankScale() { return Find("Character/Tank")->GetTransform()->LocalScale().x; }
};

// Only the part that fits is paid: 7 of 10 held leaves room for 3 of the 5, and the balance gets
// the same 3. Hold fills the container without touching the balance, and a refused AddJuice leaves
// the balance as it was.
TEST_F(BackpackTest, TheCharactersBackpackFillsTheContainerAndTheBalanceAlike) {
    Hold(7);
    EXPECT_EQ(Character().AddJuice(5), 3u);
    EXPECT_EQ(TheContainer().AmountValue(), 10u);
    EXPECT_EQ(JuiceBalance(), 3u);
    EXPECT_TRUE(Character().IsFull());
    EXPECT_EQ(FailureOf([&] { Character().AddJuice(1); }), "Container is full!");
    EXPECT_EQ(JuiceBalance(), 3u);
}

TEST_F(BackpackTest, ARefusedDepositAddsNothingToTheContainer) {
    using Zembrin::Tessel::Economics::Transaction;
    using Zembrin::Tessel::Economics::TransactionKind;
    // Leaves room for just 2 more in a uint32_t, so a deposit of 5 cannot fit. The container is
    // empty and could take all 5, so the refusal comes from the balance.
    const uint32_t nearLimit = std::numeric_limits<uint32_t>::max() - 2;
    Economy().Process(Transaction(TransactionKind::Deposit, &Juice(), nearLimit));
    EXPECT_EQ(FailureOf([&] { Character().AddJuice(5); }),
              "Transaction can not be proceed successful");
    EXPECT_EQ(TheContainer().AmountValue(), 0u);
    EXPECT_EQ(JuiceBalance(), nearLimit);
}

// The scale runs in a straight line from min to max with the filled share, held at max above it: 5
// of 10 gives 0.33 + 0.5 * 1.67 = 1.165, and 12 of 10 gives 2.
TEST_F(BackpackTest, TheModelSwellsWithTheFillAndShrinksWhenEmptied) {
    struct Case {
        uint32_t held;
        uint32_t capacity;
        float scale;
    };
    const float min = 0.33f, max = 2.0f;
    const Case cases[] = {
        {0, 10, min}, {5, 10, (min + max) / 2}, {10, 10, max}, {12, 10, max},
        {0, 0, min},  // no capacity: empty, not a scale of NaN
        {3, 0, min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " of " << c.capacity);
        auto stat = std::make_unique<Stats::UintStat>();
        stat->Initialize(nullptr, c.capacity);
        TheContainer().SetCapacityStat(stat.get());
        Hold(c.held);
        Character().Initialize();  // shows the fill as it starts
        EXPECT_NEAR(TankScale(), c.scale, 1e-5f);
        // The row's stat dies at the end of this pass, so the container gets the profile's stat
        // back first. That also makes the capacity 10 again for the steps after the loop.
        TheContainer().SetCapacityStat(&StatOf<uint32_t, Stats::UintStatModel>("Capacity.json"));
    }
    Hold(0);
    // Growth shows at once, with no frame run before the check. Shrinking takes time: it is still
    // under way after 0.1 s and done by 0.25 s.
    Character().AddJuice(10);
    EXPECT_NEAR(TankScale(), max, 1e-5f);
    TheContainer().Clear();
    Seconds(0.1f);
    EXPECT_GT(TankScale(), min);  // on its way down
    Seconds(0.15f);
    EXPECT_NEAR(TankScale(), min, 1e-5f);
}

TEST_F(BackpackTest, AGoneBackpackNoLongerHearsTheContainerCleared) {
    const size_t listening = TheContainer().Cleared().Count();
    Engine::Transform* tank = Find("Character/Tank")->GetTransform();
    // Destroys the component alone, at once and not at the end of a frame, so the listener count
    // can be checked on the next line while the tank's transform stays usable.
    Engine::Object::DestroyNow(&Character());
    EXPECT_EQ(TheContainer().Cleared().Count(), listening - 1);
    Hold(5);
    TheContainer().Clear();
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(tank->LocalScale().x, 0.33f);  // as it was: nobody shrank it
}

// A minion's juice stays in its own backpack: 48 of 50 leaves room for 2 of the 5, and neither the
// container nor the balance moves. Unloading then pays all 50 into the balance and empties the
// backpack.
TEST_F(BackpackTest, AMinionsBackpackKeepsItsJuiceUntilItUnloads) {
    Minion().SetCapacity(50);
    Minion().AddJuice(48);
    EXPECT_EQ(Minion().AddJuice(5), 2u);
    EXPECT_EQ(Minion().CurrentJuice(), 50u);
    EXPECT_EQ(Minion().CanAddJuice(0), Result::Unable);
    EXPECT_EQ(FailureOf([&] { Minion().AddJuice(1); }), "Container is full!");
    EXPECT_EQ(TheContainer().AmountValue(), 0u);
    EXPECT_EQ(JuiceBalance(), 0u);
    Minion().Unloading();
    EXPECT_EQ(JuiceBalance(), 50u);
    EXPECT_EQ(Minion().CurrentJuice(), 0u);
}

}  // namespace
