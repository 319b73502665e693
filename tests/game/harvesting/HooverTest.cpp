// The character's hoover (and a minion's) working the bushes it reaches.
#include <gtest/gtest.h>

#include "tests/support/HarvestFixture.h"

namespace {

using Engine::Vector3;
namespace Stats = ZembrinGames::Tessel::Stats;

// Moves the character, or a minion, to set places and lets time run, so that the hoover finds
// bushes, tears off berries and passes their juice on by itself. A berry takes 10 / 5 = 2 seconds
// to come off and half a second to fly, and the next tear-off starts as the flight does. Juice
// therefore arrives at about 2.5, 4.5 and 6.5 seconds, and the waits of 2.6 and 2.0 end just after
// an arrival.
class HooverTest : public Testing::HarvestFixture {
protected:
    HooverTest() { Load(); }
    Engine::Material& Look() { return *Hoover().HooverMaterial(); }
    float Property(int32_t id) { return Look().Number(id); }
    // Raises a stat of the profile by `change` for the rest of the test.
    template <class TValue, class TModel, class TModifier>
    void Raise(const char* model, TValue change) {
        auto modifier = std::make_shared<TModifier>(change, Stats::ModifierType::Flat,
                                                    database.Load<TModel>(model));
        StatOf<TValue, TModel>(model).AddModifier(modifier.get());
        // The stat holds only the address, so the modifier is kept here. A shared_ptr<void> still
        // destroys it as its real type, which lets one list hold every kind.
        modifiers.push_back(modifier);
    }
    void RaiseCapacity(uint32_t by) {
        Raise<uint32_t, Stats::UintStatModel, Stats::UintModifier>("Capacity.json", by);
    }
    std::string Label() {
        auto* item =
            Get<Zembrin::Bramblewick::Harvesting::FloatingItemComponent>("Character/Hoover").Item();
        return item && item->textLabel ? item->textLabel->GetText() : std::string();
    }
    // The near bush's berries stay eaten for the rest of the test.
    void GrowSlowly() {
        for (int i = 0; i < 3; ++i) {
            // The juice stays at its usual 5, and only the cooldown goes up from 2 seconds.
            Berry(i).Initalize(5, 1000.0f);
        }
    }
    std::vector<std::shared_ptr<void>> modifiers;
};

// Both helpers are needed. With a normal cooldown the first berry would be back before the third
// came off, and with a capacity of 10 the hoover would be full after two berries.
TEST_F(HooverTest, TheNearerBushIsPickedUntilItHasNothingLeft) {
    GrowSlowly();
    RaiseCapacity(100);
    Stand(kBoth);
    ASSERT_EQ(Hoover().BushesInRangeCount(), 2u);
    Seconds(0.1f);
    EXPECT_TRUE(Berry(0).IsTearingOff());
    EXPECT_FALSE(Berry(0, "Far Bush").IsTearingOff());
    // Three berries of 2 s each, then the near bush has none to give.
    Seconds(6.0f);
    EXPECT_FALSE(Bush("Near Bush").HasReadyBerries());
    EXPECT_TRUE(Berry(0, "Far Bush").IsTearingOff());

    // Equal distances: the first of the list; none: nothing.
    EXPECT_EQ(Hoover().GetClosestBush({}), nullptr);
    Stand({0.6f, 0, 0.8f});  // as far from both
    // The farther-named bush is put first on purpose: at equal distance only the order of the list
    // can decide.
    EXPECT_EQ(Hoover().GetClosestBush({&Bush("Far Bush"), &Bush("Near Bush")}), &Bush("Far Bush"));
}

// Starting at 5, one berry brings the container to exactly 10. Filled is not raised for an exact
// fit, so the hoover has to notice the full container without that event.
TEST_F(HooverTest, AFullContainerLetsEveryBerryRestUntilTheBushIsReachedAgain) {
    Hold(5);
    Stand(kNearOnly);
    Seconds(2.6f);  // one berry of 5: exactly full
    EXPECT_EQ(TheContainer().AmountValue(), 10u);
    Frame();
    EXPECT_EQ(Hoover().BushesInRangeCount(), 0u);
    EXPECT_FALSE(Bush().IsPickingBerry());
    // The second berry was already being torn off while the first flew, and it has to go back to
    // rest. The first is left out because it was eaten.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(Berry(static_cast<int>(i)).berryState, BerryState::CanPicked);
    }
    // Emptied, the hoover still waits: the bush is forgotten until reached anew.
    TheContainer().Clear();
    // Long enough for a whole berry to come off and arrive, had the hoover taken up the bush
    // again.
    Seconds(3.0f);
    EXPECT_EQ(TheContainer().AmountValue(), 0u);
    // Leaving and coming back is what makes the bush count as newly reached.
    Stand(kAway);
    Stand(kNearOnly);
    EXPECT_EQ(Hoover().BushesInRangeCount(), 1u);
    Seconds(2.6f);
    EXPECT_EQ(TheContainer().AmountValue(), 5u);

    // Full on arrival, a bush newly reached is not taken at all.
    Hold(10);
    Stand(kAway);
    Stand(kNearOnly);
    EXPECT_EQ(Hoover().BushesInRangeCount(), 0u);
}

// Of the berry's 5 only 3 fit. The container, the balance and the label all go by the amount
// taken, and the other 2 are not kept for later.
TEST_F(HooverTest, WhatDoesNotFitIsLostAndTheLabelShowsWhatWasTaken) {
    Hold(7);
    Stand(kNearOnly);
    Seconds(2.6f);
    EXPECT_EQ(TheContainer().AmountValue(), 10u);
    EXPECT_EQ(JuiceBalance(), 3u);
    EXPECT_EQ(Label(), "+3");
}

// A tear-off (healPoint / power, 2 s here) takes longer than the label's
// second of waiting: while the hoover keeps harvesting, each berry adds to
// the "+N" shown; a pause away from the bushes starts a new one.
TEST_F(HooverTest, BerriesInARowAddUpOnOneLabelAndAPauseStartsANewOne) {
    RaiseCapacity(100);
    const float gap = static_cast<float>(Bush().healPoint) / Hoover().Damage();
    ASSERT_GT(gap, 1.5f);
    Stand(kNearOnly);
    Seconds(gap + 0.6f);  // the first berry's tear-off and flight
    ASSERT_EQ(Label(), "+5");
    auto* label =
        Get<Zembrin::Bramblewick::Harvesting::FloatingItemComponent>("Character/Hoover").Item();
    for (const char* total : {"+10", "+15", "+20"}) {  // the third berry grows back meanwhile
        Seconds(gap - 0.1f);
        EXPECT_TRUE(label->IsActive) << "faded before " << total;
        EXPECT_FLOAT_EQ(label->textLabel->color.a, 1.0f);
        Seconds(0.1f);
        EXPECT_EQ(Label(), total);
    }
    EXPECT_EQ(Find("Floating Items")->Children().size(), 1u);

    // Away for longer than a tear-off: the total fades, and the next berry
    // starts from its own juice.
    Stand(kAway);
    const std::string last = Label();
    Seconds(gap);
    EXPECT_FALSE(label->IsActive);
    Stand(kNearOnly);
    Seconds(gap + 0.6f);
    EXPECT_TRUE(label->IsActive);
    EXPECT_EQ(Label(), "+5") << "after " << last;
}

// Each berry gives 5 * 1.5 = 7.5. Only whole juice is added, so the first gives 7 and keeps 0.5,
// and the second gives 7.5 + 0.5 = 8, for 15 in all.
TEST_F(HooverTest, TheLootBonusCarriesItsFractionToTheNextBerry) {
    RaiseCapacity(100);
    Raise<float, Stats::FloatStatModel, Stats::FloatModifier>("LootBonus.json", 0.5f);  // 1.5
    Stand(kNearOnly);
    Seconds(2.6f);
    EXPECT_EQ(TheContainer().AmountValue(), 7u);  // 7.5
    EXPECT_FLOAT_EQ(Hoover().LootBonusRemainder(), 0.5f);
    Seconds(2.0f);
    EXPECT_EQ(TheContainer().AmountValue(), 15u);  // 8 = 7.5 + 0.5
    EXPECT_FLOAT_EQ(Hoover().LootBonusRemainder(), 0.0f);
    EXPECT_EQ(JuiceBalance(), 15u);
}

TEST_F(HooverTest, TheCharactersHooverPulsesAndHumsAsItsSettingsAllow) {
    using Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponent;
    using Zembrin::Tessel::Backbone::Users::Components::AudioSettingsComponent;
    RaiseCapacity(100);
    Stand(kNearOnly);
    Seconds(2.6f);
    EXPECT_EQ(haptics->pulses, (std::vector<Engine::HapticPulse>{Engine::HapticPulse::Light}));
    EXPECT_EQ(audio->played, (std::vector<std::string>{"suction.wav"}));
    // The second berry still gives its pulse, as only the sound depends on whether one is already
    // playing.
    audio->playing = true;  // still humming: not started again
    Seconds(2.0f);
    EXPECT_EQ(audio->played.size(), 1u);
    EXPECT_EQ(haptics->pulses.size(), 2u);

    // Cleared first, so that the silence after the third berry comes from the setting and not from
    // a hum still running.
    audio->playing = false;
    Player()->GetComponent<VibrationSettingsComponent>()->IsOn = false;
    Player()->GetComponent<AudioSettingsComponent>()->MasterState = false;
    Seconds(2.0f);
    EXPECT_EQ(haptics->pulses.size(), 2u);
    EXPECT_EQ(audio->played.size(), 1u);
    // The third berry's juice arrived, so the two settings silence the effects without stopping
    // the harvest.
    EXPECT_EQ(TheContainer().AmountValue(), 15u);
}

// The minion's bonus is added to each berry, not multiplied: two berries in 4.6 seconds give 2 *
// (5 + 2) = 14. The juice stays in its backpack, and the size of 0.5 comes on top of 1 along all
// three axes.
TEST_F(HooverTest, AMinionsHooverAddsItsBonusAndDoesNotPulse) {
    auto& minion = Get<HooverController>("Minion/Hoover");
    Get<Zembrin::Bramblewick::Harvesting::MinionBackpackController>("Minion").SetCapacity(50);
    minion.SetState(2, 5.0f, 0.5f, nullptr);
    EXPECT_EQ(minion.GetTransform()->LocalScale(), Vector3(1.5f));
    Find("Minion")->GetTransform()->SetPosition(kNearOnly);
    Frame();
    Seconds(4.6f);
    EXPECT_EQ(
        Get<Zembrin::Bramblewick::Harvesting::MinionBackpackController>("Minion").CurrentJuice(),
        14u);
    EXPECT_EQ(TheContainer().AmountValue(), 0u);
    EXPECT_TRUE(haptics->pulses.empty());
}

TEST_F(HooverTest, ItLooksBusyWhileABushInReachHasABerryNotEaten) {
    using Zembrin::Bramblewick::Harvesting::HooverController;
    Engine::Transform* neck = Find("Character/Hoover/Neck")->GetTransform();
    // It starts busy, and the first frame without work calms it.
    EXPECT_FALSE(Hoover().IsHooverActive());
    EXPECT_FLOAT_EQ(Property(HooverController::PropertyGlow), 1.0f);
    EXPECT_FLOAT_EQ(Property(HooverController::PropertySpeed), 1.0f);
    EXPECT_FLOAT_EQ(Property(HooverController::PropertyOpacity), 0.5f);
    // Its own copy: the shared material keeps its look.
    EXPECT_FLOAT_EQ(database.Load<Engine::Material>("Glow.json")->Number("Glow"), 1.0f);

    RaiseCapacity(100);
    GrowSlowly();
    Stand(kNearOnly);
    EXPECT_TRUE(Hoover().IsHooverActive());
    EXPECT_FLOAT_EQ(Property(HooverController::PropertyGlow), 6.0f);
    EXPECT_FLOAT_EQ(Property(HooverController::PropertySpeed), 3.0f);
    EXPECT_FLOAT_EQ(Property(HooverController::PropertyOpacity), 1.5f);
    bool shook = false;
    for (int i = 0; i < 20; ++i) {
        Frame();
        shook = shook || neck->LocalScale() != Vector3(1.0f);
    }
    EXPECT_TRUE(shook);

    // Every berry eaten (the last one flying still counts as busy).
    while (!Bush().CheckForEmpty()) {
        ASSERT_TRUE(Hoover().IsHooverActive());
        Frame();
    }
    Frame();
    EXPECT_FALSE(Hoover().IsHooverActive());
    EXPECT_EQ(neck->LocalScale(), Vector3(1.0f));
    EXPECT_FLOAT_EQ(Property(HooverController::PropertyGlow), 1.0f);
}

// A tear-off fixes its length when it starts. Power doubles one second in, yet the first berry
// still holds at 1.9 seconds and flies by 2.1. The second, begun with damage 10, needs 10 / 10 = 1
// second.
TEST_F(HooverTest, ItFollowsItsPowerAndSizeStatsAsTheyChange) {
    EXPECT_FLOAT_EQ(Hoover().Damage(), 5.0f);
    EXPECT_EQ(Hoover().GetTransform()->LocalScale(), Vector3(1.0f));
    RaiseCapacity(100);
    Stand(kNearOnly);
    Seconds(1.0f);
    Raise<int32_t, Stats::IntStatModel, Stats::IntModifier>("Power.json", 5);
    EXPECT_FLOAT_EQ(Hoover().Damage(), 10.0f);
    // The tear-off under way keeps its two seconds; the next takes one.
    Seconds(0.9f);
    EXPECT_TRUE(Berry(0).IsTearingOff());
    Seconds(0.2f);
    EXPECT_EQ(Berry(0).berryState, BerryState::FollowCharacter);
    Seconds(0.5f);
    EXPECT_TRUE(Berry(1).IsTearingOff());
    Seconds(0.5f);
    EXPECT_EQ(Berry(1).berryState, BerryState::FollowCharacter);

    Raise<float, Stats::FloatStatModel, Stats::FloatModifier>("Size.json", 0.5f);
    // The character's hoover widens along x and y and keeps its z, unlike the minion's, which
    // grows evenly.
    EXPECT_EQ(Hoover().GetTransform()->LocalScale(), Vector3(1.5f, 1.5f, 1.0f));
}

}  // namespace
