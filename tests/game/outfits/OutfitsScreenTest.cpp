// The outfit screen: a block per hoover outfit that buys it once and puts
// it on, and whose button follows the player's coins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/harvesting/Hoover.h"
#include "tests/support/ScreensFixture.h"

namespace {

using Zembrin::Bramblewick::Outfits::HoverOutfitBlock;
using Zembrin::Bramblewick::Outfits::OutfitBlockState;
using Zembrin::Bramblewick::Outfits::Hoovers::HoverOutfit;
using Zembrin::Bramblewick::Outfits::Hoovers::HoverOutfitCreator;
using Zembrin::Bramblewick::Users::OutfitsComponent;

class OutfitsScreenTest : public Testing::ScreensFixture {
protected:
    static std::string PathOf(const char* block) { return std::string("Screen/Outfits/") + block; }
    HoverOutfitBlock& Block(const char* name) { return Get<HoverOutfitBlock>(PathOf(name)); }
    void Press(const char* name) {
        Engine::PointerEvent tap;
        Get<Engine::Button>(PathOf(name)).OnTap(tap);
    }
    OutfitsComponent& Outfits() { return *Player()->GetComponent<OutfitsComponent>(); }
    std::shared_ptr<HoverOutfit> Outfit(const char* name) {
        return Outfits().Find(
            database.Load<HoverOutfitCreator>(std::string(name) + ".json")->GetId());
    }

    // What a player sees of a block: its state, frame, lock, price, and
    // whether its button is dimmed and answers.
    struct Look {
        OutfitBlockState state;
        bool border;
        bool overlay;
        std::string price;
        bool dimmed;
        bool clickable;
        bool operator==(const Look&) const = default;
    };
    Look LookOf(const char* name) {
        const std::string path = PathOf(name);
        return {Block(name).State().Value(),
                Shows(path + "/Border"),
                Shows(path + "/Overlay"),
                TextOf(path + "/Overlay/Price"),
                Get<Engine::UiGroup>(path + "/Overlay").alpha < 1.0f,
                Get<Engine::Button>(path).interactable};
    }
    std::string Hoover() {
        Frame();
        auto* model = Get<Zembrin::Bramblewick::Harvesting::HooverSpawner>("Spawner").Model();
        return model ? model->Name() : "(none)";
    }
    int Processed() { return processed; }
    void CountTransactions() {
        watch =
            Economy().TransactionProcessed().Add(Engine::Delegate<>::Kept([this] { ++processed; }));
    }

    int processed = 0;
    Engine::Connection watch;
};

constexpr auto Locked = OutfitBlockState::Locked;
constexpr auto Unlocked = OutfitBlockState::Unlocked;
constexpr auto Selected = OutfitBlockState::Selected;

TEST_F(OutfitsScreenTest, OpeningShowsTheWornTheOwnedAndTheLockedWithTheirPrices) {
    Outfit("B")->IsObtained() = true;
    Give(40);
    Load();
    EXPECT_EQ(LookOf("A"), (Look{Selected, true, false, "0", false, true}));
    // B is owned: neither frame nor lock, and its button answers.
    EXPECT_EQ(LookOf("B"), (Look{Unlocked, false, false, "30", false, true}));
    EXPECT_EQ(LookOf("C"), (Look{Locked, false, true, "50", true, false}));
    EXPECT_EQ(LookOf("D"), (Look{Locked, false, true, "500", true, false}));
    EXPECT_FLOAT_EQ(Get<Engine::UiGroup>(PathOf("D") + "/Overlay").alpha, 0.4f);
    EXPECT_EQ(Hoover(), "A Look");
    ExpectNoErrors();
}

TEST_F(OutfitsScreenTest, BuyingALockedOutfitWithdrawsOnceAndWearsItAtOnce) {
    Outfit("B")->IsObtained() = true;
    Give(120);
    Load();
    CountTransactions();
    Press("C");
    EXPECT_EQ(Processed(), 1);
    EXPECT_EQ(Coins(), 70u);
    EXPECT_TRUE(Outfit("C")->IsObtained().Value());
    EXPECT_EQ(Outfits().CurrentHoverOutfit().Value(), Outfit("C"));
    EXPECT_EQ(LookOf("C"), (Look{Selected, true, false, "50", false, true}));
    EXPECT_EQ(LookOf("A"), (Look{Unlocked, false, false, "0", false, true}));
    EXPECT_EQ(LookOf("B"), (Look{Unlocked, false, false, "30", false, true}));
    EXPECT_EQ(Hoover(), "C Look");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"click.wav", "reward.wav"}));

    // The worn block again: nothing changes, nothing is paid, nothing sounds.
    Press("C");
    EXPECT_EQ(Processed(), 1);
    EXPECT_EQ(Coins(), 70u);
    EXPECT_EQ(Block("C").State().Value(), Selected);
    EXPECT_TRUE(Heard().empty());

    // An owned block is put on for nothing; the one worn steps down.
    Press("B");
    EXPECT_EQ(Processed(), 1);
    EXPECT_EQ(Coins(), 70u);
    EXPECT_EQ(Block("B").State().Value(), Selected);
    EXPECT_EQ(Block("C").State().Value(), Unlocked);
    EXPECT_EQ(Hoover(), "B Look");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"click.wav"}));

    // Owned for good: with too few coins for its price, C is still worn.
    Economy().Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Withdraw, &Gold(), 50));
    EXPECT_EQ(LookOf("C"), (Look{Unlocked, false, false, "50", true, true}));
    Press("C");
    EXPECT_EQ(Coins(), 20u);
    EXPECT_EQ(Block("C").State().Value(), Selected);
    EXPECT_EQ(Hoover(), "C Look");
    ExpectNoErrors();
}

TEST_F(OutfitsScreenTest, TheButtonsFollowTheBalanceWhileTheScreenIsOpen) {
    Load();
    EXPECT_EQ(LookOf("D"), (Look{Locked, false, true, "500", true, false}));
    // A press that arrives anyway (the button is not clickable) buys nothing.
    Press("D");
    EXPECT_EQ(Block("D").State().Value(), Locked);
    EXPECT_FALSE(Outfit("D")->IsObtained().Value());

    Give(500);
    EXPECT_EQ(LookOf("D"), (Look{Locked, false, true, "500", false, true}));
    EXPECT_EQ(LookOf("C"), (Look{Locked, false, true, "50", false, true}));
    Economy().Process(Zembrin::Tessel::Economics::Transaction(
        Zembrin::Tessel::Economics::TransactionKind::Withdraw, &Gold(), 460));
    EXPECT_EQ(LookOf("D"), (Look{Locked, false, true, "500", true, false}));
    EXPECT_EQ(LookOf("C"), (Look{Locked, false, true, "50", true, false}));
    EXPECT_EQ(LookOf("B"), (Look{Locked, false, true, "30", false, true}));
}

}  // namespace
