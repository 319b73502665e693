// The "+N" labels over hoovers, the coins over the processor, the
// container's bar and the buttons' click.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/support/HarvestFixture.h"

namespace {

using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::FloatingGold;
using Zembrin::Bramblewick::Harvesting::FloatingItem;
using Zembrin::Bramblewick::Harvesting::FloatingItemComponent;
using Zembrin::Bramblewick::Harvesting::FloatingItemPool;
using Zembrin::Bramblewick::Harvesting::HooverContainerFillView;
using Zembrin::Bramblewick::Harvesting::UiSoundManger;

// Exercises the floating labels, the coins, the container bar and the click sound by calling their
// entry points and letting set amounts of time run. Most label tests feed gains through the
// hoover's component, which takes a label from the pool and passes each amount on to it. Text,
// alpha and position are then read back from that one label. Label() dereferences the hoover's
// item, so a gain has to be spawned before it, Alpha() or Text() is used.
class FloatingTextsTest : public Testing::HarvestFixture {
protected:
    FloatingTextsTest() { Load(); }
    FloatingItemComponent& Gains() { return Get<FloatingItemComponent>("Character/Hoover"); }
    FloatingItem& Label() { return *Gains().Item(); }
    float Alpha() { return Label().textLabel->color.a; }
    std::string Text() { return Label().textLabel->GetText(); }
    size_t Labels() { return Find("Floating Items")->Children().size(); }
    Engine::Transform& LabelPoint() { return *Find("Character/Label Point")->GetTransform(); }
};

// Gains come at 0, 0.5 and 1 second. Each restarts the one-second countdown, so the label is still
// active 1.95 seconds after the first gain, which is only 0.95 after the last.
TEST_F(FloatingTextsTest, GainsInARowAddUpOnOneLabelThatFadesASecondAfterTheLast) {
    Gains().SpawnValue(5);
    EXPECT_EQ(Text(), "+5");
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    Seconds(0.5f);
    Gains().SpawnValue(5);
    EXPECT_EQ(Text(), "+10");
    Seconds(0.5f);
    Gains().SpawnValue(5);
    EXPECT_EQ(Text(), "+15");
    Seconds(0.95f);
    EXPECT_TRUE(Label().IsActive);
    Seconds(0.1f);
    EXPECT_FALSE(Label().IsActive);
    // IsActive drops as the fade begins, not as it ends. The alpha gets the rest of this wait to
    // reach zero, about 1.47 seconds after the last gain.
    Seconds(0.42f);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(Labels(), 1u);  // one label, kept by the hoover

    // The next gain starts a new total at the spawn point.
    Gains().SpawnValue(2);
    EXPECT_EQ(Text(), "+2");
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

// A gain during the fade joins the old total, 5 + 3 = 8, whereas one that comes after the fade has
// ended starts from nothing.
TEST_F(FloatingTextsTest, AGainDuringTheFadeShowsTheWholeTotalAgain) {
    Gains().SpawnValue(5);
    Seconds(1.2f);  // fading
    ASSERT_FALSE(Label().IsActive);
    ASSERT_LT(Alpha(), 1.0f);
    Label().SetValue(3);
    EXPECT_EQ(Text(), "+8");
    // Half a second outlasts what was left of the old fade, so a fade still running would show
    // here as a lower alpha. It is also shorter than the new one-second countdown, so no second
    // fade has begun.
    Seconds(0.5f);  // the fade was called off, not finished
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

// From a height of 2 the rise is 2 * 0.2 = 0.4, ending at 2.4. It goes on for its full three
// seconds although the label has faded long before.
TEST_F(FloatingTextsTest, ALabelRisesByAFifthOfItsHeightOverThreeSeconds) {
    LabelPoint().SetPosition({1, 2, 3});
    Gains().SpawnValue(1);
    const Engine::Transform& label = *Label().GetTransform();
    EXPECT_EQ(label.Position(), Vector3(1, 2, 3));
    // While it counts it keeps over its spawn point as that moves.
    LabelPoint().SetPosition({4, 2, -1});
    // The point moved in x and z but kept its height, so the change in y seen here is the label's
    // own rise.
    Seconds(0.5f);
    EXPECT_NEAR(label.Position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(label.Position().z, -1.0f, 1e-5f);
    EXPECT_GT(label.Position().y, 2.0f);
    EXPECT_LT(label.Position().y, 2.4f);
    Seconds(2.5f);
    EXPECT_NEAR(label.Position().y, 2.4f, 1e-5f);
}

TEST_F(FloatingTextsTest, AnEmptyPoolMakesALabelForEachHooverAndNoneWithoutAPoint) {
    EXPECT_EQ(FloatingItemPool::Instance(), &Get<FloatingItemPool>("Floating Items"));
    EXPECT_EQ(Labels(), 0u);
    Gains().SpawnValue(1);
    Get<FloatingItemComponent>("Minion/Hoover").SpawnValue(1);
    auto* third = Engine::SceneObject::Create("Third")->AddComponent<FloatingItemComponent>();
    // The component floats over its own transform, so destroying its owner further down takes the
    // spawn point away too.
    third->spawnPoint = third->GetTransform();
    third->SpawnValue(1);
    EXPECT_EQ(Labels(), 3u);
    // Held apart from the component, which is destroyed below while its label has to live on.
    Engine::Ref<FloatingItem> thirdLabel = third->Item();

    // No point to float over: nothing taken, nothing moved.
    auto* lost = Engine::SceneObject::Create("Lost")->AddComponent<FloatingItemComponent>();
    lost->SpawnValue(4);
    EXPECT_EQ(lost->Item(), nullptr);
    EXPECT_EQ(Labels(), 3u);
    // Without a point the call is dropped whole: the text stays at +1 and does not take the 9.
    Label().Initialize(nullptr, 9);
    EXPECT_EQ(Text(), "+1");

    // Its point goes while it shows: it fades.
    Engine::Object::Destroy(third->Owner());
    Frames(2);
    ASSERT_TRUE(thirdLabel);
    EXPECT_FALSE(thirdLabel->IsActive);
}

// The fill is amount over capacity, held at 1 when over-full (12 of 10) and 0 when there is no
// capacity to divide by. The texts show the true numbers. The full sign compares amount with
// capacity instead, so 0 of 0 is an empty bar that still says full.
TEST_F(FloatingTextsTest, TheBarShowsTheContainerIsEmptyWithoutCapacityAndSaysWhenFull) {
    struct Case {
        uint32_t amount, capacity;
        float fill;
        const char* amountText;
        const char* capacityText;
    };
    const Case cases[] = {
        {0, 10, 0.0f, "0", "10"},   {5, 10, 0.5f, "5", "10"}, {10, 10, 1.0f, "10", "10"},
        {12, 10, 1.0f, "12", "10"}, {0, 0, 0.0f, "0", "0"},   {3, 0, 0.0f, "3", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " of " << c.capacity);
        EXPECT_FLOAT_EQ(HooverContainerFillView::Fill(c.amount, c.capacity), c.fill);
        auto stat = std::make_unique<ZembrinGames::Tessel::Stats::UintStat>();
        stat->Initialize(nullptr, c.capacity);
        TheContainer().SetCapacityStat(stat.get());
        Hold(c.amount);
        Frame();
        EXPECT_FLOAT_EQ(Get<Engine::Image>("HUD/Bar").fillAmount, c.fill);
        EXPECT_EQ(Get<Engine::Text>("HUD/Amount").GetText(), c.amountText);
        EXPECT_EQ(Get<Engine::Text>("HUD/Capacity").GetText(), c.capacityText);
        EXPECT_EQ(Find("HUD/Full")->IsActive(), c.amount >= c.capacity);
        // The container was given a bare pointer, so the profile's stat goes back in before the
        // local one dies at the end of the pass.
        TheContainer().SetCapacityStat(
            &StatOf<uint32_t, ZembrinGames::Tessel::Stats::UintStatModel>("Capacity.json"));
    }
}

TEST_F(FloatingTextsTest, ButtonsClickOnlyWhileTheSoundIsOn) {
    using Zembrin::Tessel::Backbone::Users::Components::AudioSettingsComponent;
    ASSERT_EQ(UiSoundManger::Instance(), &Get<UiSoundManger>("HUD/Sounds"));
    UiSoundManger::Instance()->PlayClickSound();
    EXPECT_EQ(audio->played, (std::vector<std::string>{"click.wav"}));
    // The setting is read at each click, so switching it off works at once on the same manager.
    Player()->GetComponent<AudioSettingsComponent>()->MasterState = false;
    UiSoundManger::Instance()->PlayClickSound();
    EXPECT_EQ(audio->played.size(), 1u);
}

TEST_F(FloatingTextsTest, CoinsRiseGrowAndFade) {
    auto& coins = Get<FloatingGold>("Coins");
    const Engine::Transform& t = *coins.GetTransform();
    coins.Initialize({1, 0.5f, 2}, 7);
    EXPECT_EQ(t.Position(), Vector3(1, 0.5f, 2));
    EXPECT_EQ(t.LocalScale(), Vector3(0.1f));
    EXPECT_EQ(Get<Engine::Text>("Coins/Text").GetText(), "+7");
    // Less than the half second the fade waits, so the growth has reached 0.15 while the icon is
    // still opaque.
    Seconds(0.34f);
    EXPECT_NEAR(t.LocalScale().x, 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(Get<Engine::Image>("Coins/Icon").color.a, 1.0f);  // waits half a second
    Seconds(1.2f);
    EXPECT_FLOAT_EQ(Get<Engine::Image>("Coins/Icon").color.a, 0.0f);
    EXPECT_FLOAT_EQ(Get<Engine::Text>("Coins/Text").color.a, 0.0f);
    Seconds(1.5f);
    // About three seconds in, the coins have climbed 3 units from their starting height of 0.5.
    // The small upper margin leaves room for the frames past that point.
    EXPECT_GE(t.Position().y, 3.5f);
    EXPECT_LT(t.Position().y, 3.6f);

    // Shown again at once: the last rise is finished first, then all starts over.
    coins.Initialize({0, 0, 0}, 12);
    EXPECT_EQ(t.Position(), Vector3(0));
    EXPECT_FLOAT_EQ(Get<Engine::Text>("Coins/Text").color.a, 1.0f);
    EXPECT_EQ(Get<Engine::Text>("Coins/Text").GetText(), "+12");
}

}  // namespace
