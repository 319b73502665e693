// Stats with ordered modifiers, and the profile component that holds them.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/backbone/stats/Stats.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ProfileFixture.h"

namespace {

using namespace ZembrinGames::Tessel::Stats;
using Zembrin::Tessel::Backbone::Users::Components::StatsComponent;

using Testing::FailureOf;

// Checks how a stat works out its current value from an initial value and an ordered list of
// modifiers, first on bare float, int and unsigned stats, then on the stats component of a loaded
// profile. A stat must be initialized once with its model and initial value; after that, adding or
// removing a modifier recounts the value.
TEST(Stats, ModifiersApplyInTheOrderAdded) {
    FloatStatModel model;
    struct Case {
        std::vector<std::pair<float, ModifierType>> modifiers;
        float expected;
    };
    // From 2, flat 1 then multiply 0.5 gives (2 + 1) * 1.5 = 4.5; the other way round gives 2 *
    // 1.5 + 1 = 4.
    for (const auto& c :
         std::vector<Case>{{{{1.0f, ModifierType::Flat}, {0.5f, ModifierType::Multiply}}, 4.5f},
                           {{{0.5f, ModifierType::Multiply}, {1.0f, ModifierType::Flat}}, 4.0f},
                           {{}, 2.0f}}) {
        FloatStat stat;
        stat.Initialize(&model, 2.0f);
        std::vector<FloatModifier> mods;
        // The stat is handed pointers into this vector, so it must not reallocate while modifiers
        // are being added.
        mods.reserve(c.modifiers.size());
        for (auto [change, type] : c.modifiers) {
            mods.emplace_back(change, type, &model);
            stat.AddModifier(&mods.back());
        }
        EXPECT_FLOAT_EQ(stat.CurrentValue(), c.expected);
    }
}

TEST(Stats, IntegerStatsMultiplyByChangePlusOneAndWrap) {
    IntStatModel intModel;
    IntStat power;
    power.Initialize(&intModel, 3);
    IntModifier doubled(1, ModifierType::Multiply, &intModel);
    power.AddModifier(&doubled);
    EXPECT_EQ(power.CurrentValue(), 6);
    power.AddModifier(&doubled);  // twice: applied twice
    EXPECT_EQ(power.CurrentValue(), 12);
    // Removes one of the two entries, so the value halves to 6 and does not fall back to 3.
    power.RemoveModifier(&doubled);
    EXPECT_EQ(power.CurrentValue(), 6);
    power.RemoveModifier(&doubled);
    EXPECT_EQ(power.CurrentValue(), 3);
    EXPECT_EQ(FailureOf([&] { power.RemoveModifier(&doubled); }),
              "Modifier is not in list of modifers!");
    EXPECT_EQ(FailureOf([&] { power.Initialize(&intModel, 1); }), "Already initialized");

    UintStatModel uintModel;
    UintStat capacity;
    capacity.Initialize(&uintModel, std::numeric_limits<uint32_t>::max());
    UintModifier plusOne(1, ModifierType::Flat, &uintModel);
    capacity.AddModifier(&plusOne);
    // The largest 32-bit value plus 1 wraps round to 0 instead of failing or clamping.
    EXPECT_EQ(capacity.CurrentValue(), 0u);
}

TEST(Stats, ARecountToTheSameValueSetsButDoesNotChange) {
    FloatStatModel model;
    FloatStat stat;
    stat.Initialize(&model, 2.0f);
    int sets = 0, changes = 0;
    // Subscribed after Initialize, so only the recount caused by the modifier is counted: 2 + 0 is
    // set again, but it is no change.
    stat.Current().ValueSet() += Engine::Delegate<float>::Kept([&](float) { ++sets; });
    stat.Current().ValueChanged() += Engine::Delegate<float>::Kept([&](float) { ++changes; });
    FloatModifier neutral(0.0f, ModifierType::Flat, &model);
    stat.AddModifier(&neutral);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(changes, 0);
}

// The stats component of the small economy profile.
class StatsComponentTest : public Testing::ProfileFixture {
protected:
    StatsComponentTest() : Testing::ProfileFixture("economy") {}
    StatsComponent& Stats() { return *Current()->GetComponent<StatsComponent>(); }
    IntStatModel* Power() { return database.Load<IntStatModel>("Power.json"); }
};

TEST_F(StatsComponentTest, ContainerFindsTheFirstStatOfItsKindAndModel) {
    // The lookup needs both the value type and the model to match.
    EXPECT_EQ(Stats().Find<int32_t>(Power()).Initial(), 10);  // listed twice: the first
    const std::string failure = FailureOf([&] {
        IntStatModel stranger;
        // The failure text carries the model's name, so it is set before the lookup.
        stranger.SetName("Stranger");
        Stats().Find<int32_t>(&stranger);
    });
    EXPECT_EQ(failure, "Stat not found for model Stranger");
}

}  // namespace
