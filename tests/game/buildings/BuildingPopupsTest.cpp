// What a building's popup shows and sells: the build, upgrade and max-level
// texts, the level values as "current + gain", the heading, and a buy
// button that dims while the player cannot pay.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/MinionBuildingView.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BuildingsFixture.h"
#include "tests/support/SetField.h"

namespace {

using namespace Zembrin::Bramblewick::Buildings;

class BuildingPopupsTest : public Testing::BuildingsFixture {
protected:
    BuildingPopupsTest() { Load(); }
    // The character walks into a view's volume (or onto the pad); the
    // popup has faded in.
    Engine::SceneObject* Open(Engine::Vector3 at) {
        Place("Character", at);
        Frames(15);
        auto& spawner = Get<Zembrin::Tessel::UI::PopupsSpawner>("Building Popups");
        return spawner.Popups().empty() ? nullptr : spawner.Popups().back()->Owner();
    }
    std::string Shown(const char* path) {
        return popup->Find(path)->GetComponent<Engine::Text>()->GetText();
    }
    bool Active(const char* path) { return popup->Find(path)->IsActive(); }
    const Engine::UiGroup& Button() {
        return *popup->Find("Card/Buy")->GetComponent<Engine::UiGroup>();
    }
    bool ShadowOn() {
        return popup->Find("Card/Buy/Label")->GetComponent<Engine::TextShadow>()->Enabled();
    }
    void ClickBuy() {
        popup->Find("Card/Buy")->GetComponent<BuildingBuyButtonController>()->HandleClick();
        Frame();
    }
    Engine::SceneObject* popup = nullptr;
};

TEST_F(BuildingPopupsTest, AtLevelZeroItOffersTheBuildAtFullOpacityOnlyWhenThePlayerCanPay) {
    struct Case {
        const char* name;
        uint32_t coins;
        float opacity;
        bool clickable;
    };
    for (const Case& c :
         {Case{"enough coins", 100, 1.0f, true}, Case{"too few", 99, 0.7f, false}}) {
        SCOPED_TRACE(c.name);
        SetCoins(c.coins);
        popup = Open({20, 0, 0});
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(Active("Card/Build Text"));
        EXPECT_FALSE(Active("Card/Upgrade Text"));
        EXPECT_FALSE(Active("Card/Max Text"));
        EXPECT_TRUE(Active("Card/Buy"));
        EXPECT_EQ(Shown("Card/Buy/Label"), "Build");
        EXPECT_EQ(Shown("Card/Buy/Price"), "100");
        EXPECT_EQ(Shown("Card/Heading/Name"), "MINION");
        EXPECT_EQ(Shown("Card/Heading/Level/Text"), "0 LVL");
        EXPECT_FLOAT_EQ(Button().alpha, c.opacity);
        EXPECT_EQ(Button().interactable, c.clickable);
        EXPECT_EQ(ShadowOn(), c.clickable);
        EXPECT_EQ(Shown("Card/Offer/Minions/Value"), "0 + 1");
        EXPECT_EQ(Shown("Card/Offer/Bonus/Value"), "0 + 5");
        Place("Character", {0, 0, -30});
        Frames(20);
    }
}

TEST_F(BuildingPopupsTest, BuyingUpgradesTheOfferUntilOnlyTheMaxTextIsLeft) {
    SetCoins(250);
    popup = Open({20, 0, 0});
    audio->played.clear();
    ClickBuy();
    EXPECT_EQ(Buildings().MinionBuildings()[0]->Level(), 1u);
    EXPECT_EQ(Coins(), 150u);
    EXPECT_EQ(audio->played, (std::vector<std::string>{"click.wav", "reward.wav"}));
    EXPECT_EQ(Shown("Card/Heading/Level/Text"), "1 LVL");
    EXPECT_EQ(Shown("Card/Buy/Label"), "Upgrade");
    EXPECT_EQ(Shown("Card/Buy/Price"), "150");
    EXPECT_FALSE(Active("Card/Build Text"));
    EXPECT_TRUE(Active("Card/Upgrade Text"));
    // From 1 minion with bonus 5 to 2 minions with bonus 8.
    EXPECT_EQ(Shown("Card/Offer/Minions/Value"), "1 + 1");
    EXPECT_EQ(Shown("Card/Offer/Bonus/Value"), "5 + 3");
    EXPECT_TRUE(Active("Card/Offer"));

    ClickBuy();
    EXPECT_EQ(Coins(), 0u);
    EXPECT_TRUE(Active("Card/Max Text"));
    EXPECT_FALSE(Active("Card/Upgrade Text"));
    EXPECT_FALSE(Active("Card/Build Text"));
    EXPECT_FALSE(Active("Card/Buy"));
    EXPECT_EQ(Shown("Card/Heading/Level/Text"), "2 LVL");
    EXPECT_EQ(Shown("Card/Offer/Minions/Value"), "1 + 1");  // kept from the last offer
    EXPECT_EQ(Shown("Card/Offer/Bonus/Value"), "5 + 3");
    // No next level to tell of: the rows go with the button.
    EXPECT_FALSE(Active("Card/Offer"));

    // A card opened at the last level never showed an offer: its rows would
    // stand empty, or show the template's "0 + 0".
    Place("Character", {0, 0, -30});
    Frames(20);
    popup = Open({20, 0, 0});
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Active("Card/Max Text"));
    EXPECT_FALSE(Active("Card/Offer"));
}

TEST_F(BuildingPopupsTest, ALowerNextValueShowsANegativeGain) {
    SetCoins(100);
    popup = Open({0, 0, 0});
    EXPECT_EQ(Shown("Card/Heading/Name"), "HOME");
    EXPECT_EQ(Shown("Card/Island Level/Value"), "2 + 2");
    ClickBuy();
    EXPECT_EQ(Shown("Card/Island Level/Value"), "4 - 1");
    // The widest values, grouped as the language writes thousands.
    Engine::Text text;
    const auto shown = [&](int64_t current, int64_t next) {
        ShowCurrentPlusGain(&text, current, next);
        return text.GetText();
    };
    EXPECT_EQ(shown(5, 5), "5 + 0");
    EXPECT_EQ(shown(0, 4294967295LL), "0 + 4,294,967,295");
    EXPECT_EQ(shown(-2147483648LL, 2147483647), "-2,147,483,648 + 4,294,967,295");
    Engine::Localization::ChooseLocale({"de"});
    EXPECT_EQ(text.GetText(), "-2.147.483.648 + 4.294.967.295");
}

// The home's card says what its next level opens, from its editor texts
// (one per level); a level without one shows the island level as before.
TEST_F(BuildingPopupsTest, TheHomeSaysWhatItsNextLevelOpens) {
    popup = Open({0, 0, 0});
    auto& card = *popup->GetComponent<HomeBuildingPopup>();
    using Texts = std::vector<std::string>;
    const struct {
        Texts texts;
        uint32_t level;
        const char* shown;
    } cases[] = {
        {{}, 0, "2 + 2"},
        {{"", "Opens the grove"}, 0, "Opens the grove"},
        {{"", "Opens the grove"}, 1, "4 - 1"},  // no text for level 2
        {{"", "Opens the grove", ""}, 1, "4 - 1"},
        {{"", "", "Island level {1}, not {0}"}, 1, "Island level 3, not 4"},
        {{"Opens the grove"}, 0, "2 + 2"},  // level 0 is never bought: its text is not shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_TRUE(Testing::SetField(card, "_levelOpensTexts", c.texts));
        Buildings().Home()->SetLevel(c.level);  // the card follows the level
        EXPECT_EQ(Shown("Card/Island Level/Value"), c.shown);
    }
}

// The shop's card says how far the upgrades go at its next level.
TEST_F(BuildingPopupsTest, TheShopSaysHowFarItsNextLevelTakesTheUpgrades) {
    popup = Open({10, 0, 0});
    auto& card = *popup->GetComponent<ShopBuildingPopup>();
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"", "3 + 2"},
        {"Upgrades up to level {1}", "Upgrades up to level 5"},
        {"{0} to {1}, then {1}", "3 to 5, then 5"},
        {"{2} {1 {0", "{2} {1 {0"},  // not a value of a level: as written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(Testing::SetField(card, "_limitText", std::string(c.text)));
        card.UpdateTextContent();
        EXPECT_EQ(Shown("Card/Upgrade Limit/Value"), c.shown);
    }
}

TEST_F(BuildingPopupsTest, AClickAfterTheBalanceDroppedIsRefusedAndChangesNothing) {
    SetCoins(30);
    popup = Open({10, 0, 0});
    // The price here is 30, so the balance is just enough.
    EXPECT_TRUE(Button().interactable);
    SetCoins(29);  // spent elsewhere within the frame
    audio->played.clear();
    // No frame has run since the balance fell, so the button still looks clickable. The handler
    // has to check the balance itself at the moment of the click; ClickBuy is not used because its
    // frame would refresh the popup before the checks.
    popup->Find("Card/Buy")->GetComponent<BuildingBuyButtonController>()->HandleClick();
    EXPECT_EQ(audio->played, (std::vector<std::string>{"click.wav"}));  // no purchase sound
    EXPECT_EQ(Buildings().Shop()->Level(), 0u);
    EXPECT_EQ(Coins(), 29u);
    EXPECT_TRUE(
        log.Sink().Contains(Engine::LogLevel::Warning, "The purchase was refused: Bad boy"));
    EXPECT_TRUE(Active("Card/Build Text"));
    // The button follows the balance only when a frame runs, which is why it dims here and not at
    // the refused click.
    Frame();
    EXPECT_FALSE(Button().interactable);
}

// Popups ask the building every frame whether the player can pay; a frame
// with one open, and with the exchange open, allocates nothing.
TEST_F(BuildingPopupsTest, ASteadyFrameWithAPopupOpenAllocatesNothing) {
    SetCoins(120);
    for (Engine::Vector3 at : {Engine::Vector3(20, 0, 0), Engine::Vector3(30, 0, 5)}) {
        popup = Open(at);
        ASSERT_NE(popup, nullptr);
        // Lets the popup settle, so that what it allocates while opening is not counted.
        Frames(30);
        const uint64_t before = Bench::AllocationCount();
        for (int i = 0; i < 60; ++i) {
            Frame();
            // Changing the balance halfway measures the steady frames, the change itself and the
            // frames after it in one count.
            if (i == 30) {
                SetCoins(50);  // the button dims: still nothing allocated
            }
        }
        EXPECT_EQ(Bench::AllocationCount() - before, 0u);
        // Restores the balance and leaves the volume, so the second popup is measured from the
        // same starting state.
        SetCoins(120);
        Place("Character", {0, 0, -30});
        Frames(20);
    }
}

}  // namespace
