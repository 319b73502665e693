// The first loop of a new player, headless and through the real input: the
// finger walks the character to a bush until the backpack is full, onto the
// pad by the juice processor, where the exchange turns the juice into coins,
// and into the home, whose first level the popup's button buys. The next
// start finds the levels and balances again.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/snippets/Popups.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/Buildings.h"
#include "game/buildings/JuiceExchange.h"
#include "game/harvesting/HarvesterContainer.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Bramblewick::Buildings::HomeBuildingView;
using Zembrin::Bramblewick::Buildings::JuiceProcessorBuildingView;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Economics::Currency;

class ExchangeAndBuildTest : public Testing::GameFixture {
protected:
    ExchangeAndBuildTest() { tutorialDone = true; }  // the island after the tutorial
    void Start() {
        Engine::Screen::Reset();
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    }
    Engine::Scene* Main() { return world()->FindScene("Main"); }
    HarvesterContainerComponent& Container() {
        return *Player()->GetComponent<HarvesterContainerComponent>();
    }
    BuildingsComponent& Buildings() { return *Player()->GetComponent<BuildingsComponent>(); }
    uint32_t Balance(const char* currency) {
        return (*Player()->GetComponent<EconomicComponent>())[*assets->Load<Currency>(currency)];
    }
    uint32_t Coins() { return Balance("economy/Gold.json"); }
    uint32_t Juice() { return Balance("economy/Juice.json"); }

    // A finger on the middle of what the object shows, lifted at once.
    void Tap(Engine::SceneObject* object) {
        ASSERT_NE(object, nullptr);
        const Engine::Vector2 at = object->GetComponent<Engine::UiRect>()->ScreenRect().Center();
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        Frame();
    }
};

TEST_F(ExchangeAndBuildTest, HarvestExchangeAndBuildTheHomeWithTheCoins) {
    Start();
    const uint32_t startCoins = Coins();
    auto& home = *Main()->Find("Buildings/Home")->GetComponent<HomeBuildingView>();
    auto& processor =
        *Main()->Find("Buildings/Juice Processor")->GetComponent<JuiceProcessorBuildingView>();
    const uint32_t ratio = Buildings().JuiceProcessor()->JuiceToGoldRatio();
    const uint32_t homePrice = Buildings().Home()->CurrentLevelData().PassPrice().Volume;
    ASSERT_GT(ratio, 0u);
    EXPECT_EQ(Buildings().Home()->Level(), 0u);

    // To the home bush nearest the start, and stand there until full.
    Engine::Vector3 bush(1e9f);
    for (const auto& row : Main()->Find("Island/Bushes/Home")->Children()) {
        const Engine::Vector3 at = row->GetTransform()->Position();
        if (glm::distance(at, CharacterAt()) < glm::distance(bush, CharacterAt())) {
            bush = at;
        }
    }
    ASSERT_TRUE(WalkTo(bush, [&] { return Container().AmountValue() > 0; }));
    for (int frame = 0; frame < 150 * 60 && Container().AmountValue() < Container().CapacityValue();
         ++frame) {
        Frame();
    }
    const uint32_t juice = Container().AmountValue();
    ASSERT_EQ(juice, Container().CapacityValue());
    ASSERT_EQ(Juice(), juice);
    ASSERT_GE(startCoins + juice / ratio, homePrice) << "one container should build the home";

    // Onto the pad: the exchange popup opens; its button sells the juice.
    const Engine::Vector3 pad =
        Main()->Find("Buildings/Juice Processor/Exchange Pad")->GetTransform()->Position();
    ASSERT_TRUE(WalkTo(pad, [&] { return processor.CurrentExchangePopup() != nullptr; }));
    auto* exchange = processor.CurrentExchangePopup();
    Frames(20);
    ASSERT_TRUE(exchange->IsShown());
    EXPECT_EQ(exchange->Owner()->Find("Card/Worth/Coins")->GetComponent<Engine::Text>()->GetText(),
              std::to_string(juice / ratio));
    Tap(exchange->Owner()->Find("Card/Exchange"));
    EXPECT_EQ(Coins(), startCoins + juice / ratio);
    EXPECT_EQ(Juice(), juice % ratio);
    EXPECT_EQ(Container().AmountValue(), 0u);

    // Into the home: its popup offers the build, and the button buys it.
    const Engine::Vector3 plot = Main()->Find("Buildings/Home")->GetTransform()->Position();
    ASSERT_TRUE(WalkTo(plot, [&] { return home.CurrentPopup() != nullptr; }));
    EXPECT_EQ(processor.CurrentExchangePopup(), nullptr) << "walking off the pad closed it";
    auto* popup = home.CurrentPopup();
    Frames(20);
    ASSERT_TRUE(popup->IsShown());
    Tap(popup->Owner()->Find("Card/Buy"));
    EXPECT_EQ(Buildings().Home()->Level(), 1u);
    EXPECT_EQ(Coins(), startCoins + juice / ratio - homePrice);
    EXPECT_EQ(
        popup->Owner()->Find("Card/Heading/Level/Text")->GetComponent<Engine::Text>()->GetText(),
        "1 LVL");
    Frames(30);
    ASSERT_NE(home.BuildingViewInstance(), nullptr);
    EXPECT_EQ(home.BuildingViewInstance()->Name(), "Home Level 1");
    const uint32_t coins = Coins();
    const uint32_t leftJuice = Juice();

    Start();  // the game closes (and saves) and starts again
    EXPECT_EQ(Buildings().Home()->Level(), 1u);
    EXPECT_EQ(Buildings().JuiceProcessor()->Level(), 1u);
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Juice(), leftJuice);
    EXPECT_EQ(Container().AmountValue(), 0u);
    Frames(20);
    auto& restored = *Main()->Find("Buildings/Home")->GetComponent<HomeBuildingView>();
    EXPECT_EQ(restored.BuildingViewInstance()->Name(), "Home Level 1");
    ExpectNoErrors();

    // The local analytics file tells the same story: the launches, and the
    // home's first level reported once, after the tutorial, in order.
    std::ifstream file(Engine::Application::DataFolder() + "/analytics.jsonl");
    ASSERT_TRUE(file) << "no analytics.jsonl in the data folder";
    std::vector<std::string> events;
    for (std::string line; std::getline(file, line);) {
        const auto event = nlohmann::json::parse(line);
        std::string name = event.at("name").get<std::string>();
        if (event.at("properties").contains("level_id")) {
            name += " " + std::to_string(event["properties"]["level_id"].get<int>());
        }
        events.push_back(name);
    }
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "session_first");
    const std::vector<std::string> tail(events.end() - 3, events.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"level_completed 0", "level_started 1", "session_start"}));
}

}  // namespace
