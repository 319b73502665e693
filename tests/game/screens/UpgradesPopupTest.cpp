// The upgrade rows: a stat's value and gain, a segment per level, and the
// button that buys the next level with the player's coins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/Object.h"
#include "engine/ui/Canvas.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/SetField.h"

namespace {

using namespace Zembrin::Bramblewick::Screens;
using Testing::FailureOf;
using Zembrin::Bramblewick::Content::Buildings::ShopBuilding;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Bramblewick::Users::Upgrades::ISpecificStatUpgrades;
using Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent;
using ZembrinGames::Tessel::Stats::FloatStatModel;
using States = std::vector<SegmentState>;
// One-letter names let an expected bar be read as a picture: {R, R, U, U, U} is two levels bought
// out of five.
constexpr SegmentState U = SegmentState::Unreached;
constexpr SegmentState R = SegmentState::Reached;
constexpr SegmentState C = SegmentState::Completed;

// The helpers find their object by path on every call and keep nothing, so they are good only
// after Load() and follow the scene when it is loaded anew. Money and levels live in the profile
// instead, so a test may set them before Load() to choose how a row starts, or after it to watch
// the row react.
class UpgradesPopupTest : public Testing::ScreensFixture {
protected:
    UpgradesBuyButtonController& Button(const std::string& row) {
        return Get<UpgradesBuyButtonController>("Screen/" + row + "/Buy");
    }
    Engine::UiGroup& ButtonGroup(const std::string& row) {
        return Get<Engine::UiGroup>("Screen/" + row + "/Buy");
    }
    // The press of the row's button, as its file wires it.
    void Press(const std::string& row) {
        // OnTap is called directly with a default event and no pointer position, so a test can
        // also press a button that is maxed or locked and check that nothing is bought.
        Engine::PointerEvent tap;
        Get<Engine::Button>("Screen/" + row + "/Buy").OnTap(tap);
    }
    States Segments(const std::string& row) {
        States states;
        for (const auto& s : Get<SegmentedProgressBar>("Screen/" + row + "/Bar").Segments()) {
            states.push_back(s->State());
        }
        return states;
    }
    std::string Value(const std::string& row) { return TextOf("Screen/" + row + "/Value"); }
    std::string Gain(const std::string& row) { return TextOf("Screen/" + row + "/Gain"); }
    std::string Price(const std::string& row) {
        return TextOf("Screen/" + row + "/Buy/Price/Amount");
    }
    bool Maxed(const std::string& row) {
        // The price and MAX must be each other's opposite, and every call checks that on the way.
        // Don't call this for a locked row: there both are hidden and the expectation fails.
        EXPECT_NE(Shows("Screen/" + row + "/Buy/Price"), Shows("Screen/" + row + "/Buy/Maxed"));
        return Shows("Screen/" + row + "/Buy/Maxed");
    }
    UpgradesComponent& Upgrades() { return *Player()->GetComponent<UpgradesComponent>(); }
    ISpecificStatUpgrades<float>& SpeedLadder() {
        // Ladders are looked up by their stat model, so this is the profile's own ladder: a level
        // set through the reference is the level the row shows.
        return Upgrades().Find<float>(database.Load<FloatStatModel>("Speed.json"));
    }
};

TEST_F(UpgradesPopupTest, SixRecordsGiveFiveSegmentsBoughtOneAtATimeUpToTheMaxedLook) {
    Give(1000);
    Load();
    EXPECT_EQ(Segments("Speed"), (States{U, U, U, U, U}));
    EXPECT_EQ(Value("Speed"), "1.2");
    EXPECT_EQ(Gain("Speed"), "+0.3");
    EXPECT_EQ(Price("Speed"), "10");
    EXPECT_EQ(Get<Engine::Image>("Screen/Speed/Buy/Price/Coin").sprite, "Coin");
    EXPECT_TRUE(Button("Speed").IsClickable());
    EXPECT_FALSE(Maxed("Speed"));

    // What the row shows after one press. The price and gain already belong to the following
    // level, while the coins have paid for the level just bought: the first step pays 10 of 1000,
    // leaves 990 and offers the next level at 20.
    struct Step {
        States segments;
        const char* value;
        const char* gain;
        const char* price;
        uint32_t coins;
    };
    const Step steps[] = {
        {{R, U, U, U, U}, "1.5", "+0.5", "20", 990}, {{R, R, U, U, U}, "2.0", "+0.5", "30", 970},
        {{R, R, R, U, U}, "2.5", "+0.5", "40", 940}, {{R, R, R, R, U}, "3.0", "+0.5", "50", 900},
        {{C, C, C, C, C}, "3.5", "", "50", 850},  // the price stays as it was
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        Press("Speed");
        // Each step expects just its own two sounds, so Heard() has to hand over what was played
        // and forget it. A call left out here would carry the sounds into the next step.
        EXPECT_EQ(Heard(), (std::vector<std::string>{"click.wav", "reward.wav"}));
        EXPECT_EQ(Segments("Speed"), step.segments);
        EXPECT_EQ(Value("Speed"), step.value);
        EXPECT_EQ(Gain("Speed"), step.gain);
        EXPECT_EQ(Price("Speed"), step.price);
        EXPECT_EQ(Coins(), step.coins);
    }
    EXPECT_TRUE(Maxed("Speed"));
    EXPECT_FALSE(Button("Speed").IsClickable());
    // MAX is not a price out of reach: it reads at full strength.
    EXPECT_FLOAT_EQ(ButtonGroup("Speed").alpha, 1.0f);
    // The last purchase turns the earlier segments too, from Reached to Completed, so the first
    // segment shows the completed colour as well as the last.
    const auto& segment = *Get<SegmentedProgressBar>("Screen/Speed/Bar").Segments().front();
    EXPECT_EQ(segment.GetComponent<Engine::Image>()->color, (Engine::Color{1, 0.8f, 0, 1}));

    // At the top a press withdraws nothing and changes nothing.
    Press("Speed");
    // 1000 less 10, 20, 30, 40 and 50 is 850, and the extra press leaves it there.
    EXPECT_EQ(Coins(), 850u);
    EXPECT_EQ(SpeedLadder().Level(), 5);
    EXPECT_EQ(Value("Speed"), "3.5");
    ExpectNoErrors();
}

TEST_F(UpgradesPopupTest, EachKindWritesItsValueAndItsSignedGain) {
    Load();
    // The capacity ladder falls: its gain is a loss, not a wrapped number.
    const struct {
        const char* row;
        const char* value;
        const char* gain;
    } rows[] = {{"Speed", "1.2", "+0.3"}, {"Power", "5", "+10"}, {"Capacity", "90", "-20"}};
    // A gain is the next value less the current one: Speed goes from 1.2 to 1.5 and shows +0.3,
    // Capacity from 90 down to 70 and shows -20.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(Value(r.row), r.value);
        EXPECT_EQ(Gain(r.row), r.gain);
        // The std::string makes this compare the text; two const char pointers would compare
        // addresses.
        EXPECT_EQ(Segments(r.row).size(), r.row == std::string("Speed") ? 5u : 2u);
    }

    // Halves round away from zero, so 1.25 reads 1.3 and 0.25 reads 0.3. The sign is chosen after
    // rounding: -0.04 becomes zero and reads 0.0 with a plus, never -0.0. The last entry is a
    // float difference that is not exactly 0.3 and still has to read as 0.3.
    const struct {
        float value;
        const char* shown;
        const char* gain;
    } numbers[] = {
        {2.0f, "2.0", "+2.0"},        {1.25f, "1.3", "+1.3"},  {0.25f, "0.3", "+0.3"},
        {-0.3f, "-0.3", "-0.3"},      {-0.04f, "0.0", "+0.0"}, {0.0f, "0.0", "+0.0"},
        {1.5f - 1.2f, "0.3", "+0.3"},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.value);
        EXPECT_EQ(FormatOneDecimal(n.value).Composed(), n.shown);
        EXPECT_EQ(FormatGain(n.value).Composed(), n.gain);
    }
    EXPECT_EQ(FormatGain(int64_t{0}).Composed(), "+0");
    // A fall across the whole range of uint32_t does not fit in 32 bits, hence the int64_t
    // overload. Thousands are grouped with commas.
    EXPECT_EQ(FormatGain(int64_t{-4294967295}).Composed(), "-4,294,967,295");
}

TEST_F(UpgradesPopupTest, CoinsArrivingOrLeavingChangeTheButtonAtOnce) {
    // The player starts with no coins, so even the first price of 10 is out of reach and the
    // button is dimmed to 0.7.
    Load();
    EXPECT_FALSE(Button("Speed").IsClickable());
    EXPECT_FLOAT_EQ(ButtonGroup("Speed").alpha, 0.7f);
    EXPECT_FALSE(Get<Engine::Button>("Screen/Speed/Buy").IsInteractable());
    EXPECT_FALSE(Get<Engine::TextShadow>("Screen/Speed/Buy/Price/Amount").Enabled());

    Give(10);  // from an exchange, say: no purchase, no frame in between
    EXPECT_TRUE(Button("Speed").IsClickable());
    EXPECT_FLOAT_EQ(ButtonGroup("Speed").alpha, 1.0f);
    EXPECT_TRUE(Get<Engine::Button>("Screen/Speed/Buy").IsInteractable());
    EXPECT_TRUE(Get<Engine::TextShadow>("Screen/Speed/Buy/Price/Amount").Enabled());
    EXPECT_TRUE(Button("Power").IsClickable());

    // Taking 6 of the 10 coins leaves 4, which is below Speed's price of 10 and also below Power's
    // price of 5. Taking only 5 would leave Power on sale.
    Economy().Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Withdraw, &Gold(), 6));
    EXPECT_FALSE(Button("Speed").IsClickable());
    EXPECT_FALSE(Button("Power").IsClickable());
}

TEST_F(UpgradesPopupTest, ThePaymentComesFirstAndTheRowIsRefreshedBeforeTheLevelRises) {
    Give(10);
    Load();
    struct Seen {
        int32_t level;
        uint32_t coins;
        bool clickable;
        std::string price;
    };
    // Filled from inside the transaction event, in the middle of the purchase. Reading the row
    // after Press() would show only the final state and could not tell the order of the steps.
    std::vector<Seen> seen;
    auto watch = Economy().TransactionProcessed().Add(Engine::Delegate<>::Kept([&] {
        seen.push_back(
            {SpeedLadder().Level(), Coins(), Button("Speed").IsClickable(), Price("Speed")});
    }));
    Press("Speed");
    ASSERT_EQ(seen.size(), 1u);
    // The coins are gone while the level is still 0, so the payment came first. If it fails, there
    // is no level to take back.
    EXPECT_EQ(seen[0].level, 0);
    EXPECT_EQ(seen[0].coins, 0u);
    EXPECT_FALSE(seen[0].clickable);  // refreshed for the old level's price
    EXPECT_EQ(seen[0].price, "10");
    EXPECT_EQ(SpeedLadder().Level(), 1);
    EXPECT_EQ(Price("Speed"), "20");

    // A payment that cannot be covered ends the purchase before the level.
    Give(5);
    seen.clear();
    // Drops the sounds of the successful purchase, so that the empty check below speaks only for
    // the failed one.
    Heard();
    // Upgrade() is called on the row itself, past the button: 5 coins do not cover the price of
    // 20, so a press would not get as far as the payment that has to fail here.
    EXPECT_EQ(FailureOf([&] { Get<FloatUpgradesProgressBar>("Screen/Speed").Upgrade(); }),
              "Transaction can not be proceed successful");
    EXPECT_EQ(SpeedLadder().Level(), 1);
    EXPECT_EQ(Coins(), 5u);
    EXPECT_EQ(Value("Speed"), "1.5");
    EXPECT_TRUE(Heard().empty());  // no reward for a purchase that failed
}

// A ladder that has gone past its end, as a loaded level may.
class PastItsEnd final : public ISpecificStatUpgrades<float> {
public:
    explicit PastItsEnd(FloatStatModel* model) : _model(model) {}
    const Zembrin::Tessel::Backbone::Id& GetId() const override { return _id; }
    // Gives the real Speed model, which is what a lookup by stat model compares, so the row takes
    // this ladder for its own.
    ZembrinGames::Tessel::Stats::IStatModel* StatModel() const override { return _model; }
    ZembrinGames::Tessel::Stats::StatModel<float>* SpecificStatModel() const override {
        return _model;
    }
    bool IsMaxLevel() const override { return true; }
    const Zembrin::Tessel::Economics::CurrencyVolume& PassPrice() const override {
        // The price and both modifier values throw, as a read beyond the last record would. A row
        // that asks for any of them before checking IsMaxLevel() fails the test.
        throw Engine::IndexOutOfRange();
    }
    Engine::EventView<> LevelChanged() override { return _changed; }
    // Level 7 of 5 lies beyond the top, so code that compares the level with the amount for
    // equality would miss it.
    int32_t Level() const override { return 7; }
    int32_t LevelsAmount() const override { return 5; }
    void SetLevel(int32_t) override {}
    void IncreaseLevel() override { throw Engine::InvalidOperation("past the end"); }
    float CurrentModifierValue() const override { throw Engine::IndexOutOfRange(); }
    float NextModifierValue() const override { throw Engine::IndexOutOfRange(); }

private:
    FloatStatModel* _model;
    Zembrin::Tessel::Backbone::Id _id{"past-its-end"};
    Engine::Event<> _changed;
};

TEST_F(UpgradesPopupTest, ALevelPastTheLadderShowsEverySegmentCompletedAndTheMaximum) {
    Give(1000);
    auto& ladders = Upgrades().StatUpgrades;
    // Put in front of the real Speed ladder so that the search meets it first, and before Load()
    // because a row looks up its ladder when it is created.
    ladders.insert(ladders.begin(),
                   std::make_shared<PastItsEnd>(database.Load<FloatStatModel>("Speed.json")));
    Load();
    EXPECT_EQ(Segments("Speed"), (States{C, C, C, C, C}));
    EXPECT_TRUE(Maxed("Speed"));
    EXPECT_FALSE(Button("Speed").IsClickable());
    // Speed's starting value is shown although CurrentModifierValue() throws, so it cannot have
    // come from the ladder.
    EXPECT_EQ(Value("Speed"), "1.2");
    EXPECT_EQ(Gain("Speed"), "");
    Press("Speed");
    EXPECT_EQ(Coins(), 1000u);
    ExpectNoErrors();
}

TEST_F(UpgradesPopupTest, TheBarMakesItsSegmentsAndShowsAnyProgress) {
    Load();
    auto& bar = Get<SegmentedProgressBar>("Screen/Speed/Bar");
    // Taken before the rebuild, and good only until the next Frame(), after which the old segments
    // are gone from the bar.
    Engine::SceneObject* first = bar.Segments().front()->Owner();
    bar.ApplySegmentsAmount(4);
    EXPECT_FALSE(first->IsActive());  // the old ones leave the layout at once
    Frame();
    // Without the removal there would be nine children: the five old segments and the four new
    // ones.
    EXPECT_EQ(Find("Screen/Speed/Bar")->Children().size(), 4u);
    // Progress at or above the amount completes every segment, so 4 and 9 look alike on a bar of
    // four. Anything between reaches that many from the left, and a negative number counts as 0.
    const struct {
        int32_t progress;
        States states;
    } cases[] = {{0, {U, U, U, U}}, {1, {R, U, U, U}}, {3, {R, R, R, U}},
                 {4, {C, C, C, C}}, {9, {C, C, C, C}}, {-2, {U, U, U, U}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        bar.SetProgress(c.progress);
        EXPECT_EQ(Segments("Speed"), c.states);
    }
    // The row layout shares the bar's width among them.
    const float width =
        Find("Screen/Speed/Bar")->GetComponent<Engine::UiRect>()->CanvasRect().size.x;
    EXPECT_FLOAT_EQ(bar.Segments()[0]->GetComponent<Engine::UiRect>()->CanvasRect().size.x,
                    width / 4.0f);

    // A negative amount leaves an empty bar, and setting progress on it must do no harm.
    bar.ApplySegmentsAmount(-1);
    EXPECT_TRUE(bar.Segments().empty());
    bar.SetProgress(0);
    EXPECT_TRUE(Testing::SetField(bar, "_segmentTemplate",
                                  database.Load<Engine::Template>("NoSegment.json")));
    EXPECT_EQ(FailureOf([&] { bar.CreateSegment(); }),
              "The segment template \"NoSegment.json\" has no segment");
}

// The same rows in a profile with a shop: a stat's next level is on sale up
// to level 3 with the shop unbuilt, 4 at shop level 1 and every level at 2.
class ShopLockTest : public UpgradesPopupTest {
protected:
    void SetUp() override {
        // The default user is replaced before Reset(), which makes the current user anew from it.
        // Coins and levels set earlier would be lost with the old user.
        ASSERT_TRUE(Testing::SetField(
            Carrier(), "_defaultUser",
            database.Load<Zembrin::Tessel::Backbone::Users::UserCreator>("ShopUser.json")));
        Carrier().Reset();
    }
    ShopBuilding& Shop() { return *Player()->GetComponent<BuildingsComponent>()->Shop(); }
    void Reload() {
        if (scene) {
            // The frame lets the old scene go before the new one loads, so that the paths find the
            // new rows. The first case of a test has no scene yet.
            world()->DestroyScene(scene);
            Frame();
        }
        Load();
    }
    bool Locked(const std::string& row) { return Shows("Screen/" + row + "/Buy/Locked"); }
    std::string LockText() { return TextOf("Screen/Speed/Buy/Locked/Text"); }
};

TEST_F(ShopLockTest, ALevelPastTheShopsLimitShowsTheShopLevelItNeedsAndTakesNoPress) {
    const struct {
        int32_t speed;
        uint32_t shop;
        const char* needs;  // empty: on sale
    } cases[] = {
        {2, 0, ""},            // level 3 is the unbuilt shop's limit: on sale
        {3, 0, "Shop LVL 1"},  //
        {4, 0, "Shop LVL 2"},  // level 1 of the shop does not reach 5
        {3, 1, ""},           {4, 1, "Shop LVL 2"}, {4, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", shop " << c.shop);
        const bool locked = *c.needs != 0;
        // Tops the purse up to exactly 1000. After a case that bought level 3 for 30 coins it
        // gives 30; after a locked case it gives nothing.
        Give(1000 - Coins());
        SpeedLadder().SetLevel(c.speed);
        Shop().SetLevel(c.shop);
        Reload();
        EXPECT_EQ(Locked("Speed"), locked);
        EXPECT_EQ(Shows("Screen/Speed/Buy/Price"), !locked);
        EXPECT_FALSE(Shows("Screen/Speed/Buy/Maxed"));
        EXPECT_EQ(Button("Speed").IsLocked(), locked);
        if (locked) {
            EXPECT_EQ(LockText(), c.needs);
        }
        // Never dimmed: the lock is not a price out of reach.
        EXPECT_FLOAT_EQ(ButtonGroup("Speed").alpha, 1.0f);
        EXPECT_EQ(Button("Speed").IsClickable(), !locked);
        EXPECT_EQ(Get<Engine::Button>("Screen/Speed/Buy").IsInteractable(), !locked);
        // Speed's steps from 2.0 to 2.5, 3.0 and 3.5 are all equal, so one expected gain serves
        // every case.
        EXPECT_EQ(Gain("Speed"), "+0.5");  // what the level would add, locked or not

        // A guide gets nowhere near a locked button.
        auto* guide = Engine::SceneObject::CreateIn(scene, "Guide")
                          ->AddComponent<Zembrin::Bramblewick::Tutorial::PopupTutorialController>();
        guide->targetButton = &Get<Engine::Button>("Screen/Speed/Buy");
        Engine::Task<> guiding = guide->ShowTutorial();
        EXPECT_EQ(guide->IsShowing(), !locked);
        // Closed before the press below, so that the purchase is tested without a guide over it.
        // The task is complete either way: a refused guide ends at once, a shown one ends here.
        guide->CloseTutorial();
        EXPECT_TRUE(guiding.IsCompleted());

        Press("Speed");
        EXPECT_EQ(SpeedLadder().Level(), locked ? c.speed : c.speed + 1);
        // Level n of Speed costs 10 times n: going from 4 to 5 takes 50 and leaves 950.
        EXPECT_EQ(Coins(), locked ? 1000u : 1000u - 10u * static_cast<uint32_t>(c.speed + 1));
    }
    ExpectNoErrors();
}

TEST_F(ShopLockTest, TheShopBoughtWithThePopupOpenUnlocksTheRowAtOnce) {
    Give(100);
    SpeedLadder().SetLevel(3);
    Load();
    ASSERT_TRUE(Locked("Speed"));
    EXPECT_EQ(LockText(), "Shop LVL 1");

    // No frame and no reload follows, so the row has to hear of the shop's new level by itself.
    Shop().IncreaseLevel(*Player());  // 30 coins, from the shop's card
    EXPECT_FALSE(Locked("Speed"));
    EXPECT_EQ(Price("Speed"), "40");
    EXPECT_TRUE(Button("Speed").IsClickable());
    EXPECT_FLOAT_EQ(ButtonGroup("Speed").alpha, 1.0f);
    Press("Speed");
    EXPECT_EQ(SpeedLadder().Level(), 4);
    // 100 less 30 for the shop and 40 for level 4.
    EXPECT_EQ(Coins(), 30u);
    // Level 5 waits on the next shop level; the price under the lock is not
    // what the button says.
    EXPECT_TRUE(Locked("Speed"));
    EXPECT_EQ(LockText(), "Shop LVL 2");
    // 30 coins would not cover the price of 50 either, so it is the two checks above that prove
    // the lock.
    EXPECT_FALSE(Button("Speed").IsClickable());

    // The last shop level goes past the ladder: the lock never comes back.
    Give(1000);
    Shop().IncreaseLevel(*Player());
    Press("Speed");
    EXPECT_TRUE(Maxed("Speed"));
    EXPECT_FALSE(Locked("Speed"));
    ExpectNoErrors();
}

TEST_F(ShopLockTest, LaddersShorterThanTheShopsLimitAreBoughtToTheTopWithTheShopUnbuilt) {
    Give(1000);
    Load();
    for (const char* row : {"Power", "Capacity"}) {
        SCOPED_TRACE(row);
        // Two presses reach the top of a two-level ladder, which stays under the unbuilt shop's
        // limit of 3.
        Press(row);
        Press(row);
        EXPECT_TRUE(Maxed(row));
        EXPECT_EQ(Segments(row), (States{C, C}));
    }
    EXPECT_EQ(Shop().Level(), 0u);
    // Two rows, two levels each, at 5 coins a level.
    EXPECT_EQ(Coins(), 1000u - 4u * 5u);
    ExpectNoErrors();
}

TEST_F(UpgradesPopupTest, ARowWhoseStatHasNoLadderFailsAtItsCreation) {
    Load();
    auto* object = Engine::SceneObject::CreateIn(scene, "Spare Row");
    auto* row = object->AddComponent<FloatUpgradesProgressBar>();
    // The fields have to be set before the first Frame(), in which the row starts and looks for
    // its ladder. Its bar and button are borrowed from the Speed row, so any change made before
    // the failure would show there.
    ASSERT_TRUE(Testing::SetField(*row, "_userCarrier", &Carrier()));
    ASSERT_TRUE(Testing::SetField(*row, "_statModel", database.Load<FloatStatModel>("Spare.json")));
    ASSERT_TRUE(Testing::SetField(
        *row, "_progressBar",
        Engine::Ref<SegmentedProgressBar>(&Get<SegmentedProgressBar>("Screen/Speed/Bar"))));
    ASSERT_TRUE(Testing::SetField(*row, "_buyButton",
                                  Engine::Ref<UpgradesBuyButtonController>(&Button("Speed"))));
    Frame();
    // The exception is caught and logged by the engine instead of reaching the test, so the log is
    // where to look for it.
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Exception,
                                    "Upgrades for given stat model not found"));
    EXPECT_EQ(Segments("Speed").size(), 5u);  // nothing of the other row's was touched
}

}  // namespace
