// The designer's loop, headless and frame by frame: the game runs on a copy
// of the assets, a file is edited, and the next frames take the edit into
// the very asset the game holds (the home's card shows the new price), or,
// for an edit that does not load, show the checker's words on a banner and
// keep what was. The file stamps are the test's own, so no frame waits on
// the clock of the disk.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/backbone/stats/Stats.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/Buildings.h"
#include "game/startup/LiveTuning.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using Zembrin::Bramblewick::Buildings::HomeBuildingView;
using Zembrin::Bramblewick::Content::Buildings::HomeBuildingCreator;
using Zembrin::Bramblewick::Scenes::LiveTuning;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::StatsComponent;
using Zembrin::Tessel::Economics::Currency;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LiveTuningTest : public Testing::GameFixture {
protected:
    LiveTuningTest() {
        tutorialDone = true;
        copy = Testing::ScratchFolder("tuned-assets");
        fs::remove_all(copy);
        fs::copy(BRAMBLEWICK_ASSETS_DIR, copy, fs::copy_options::recursive);
    }
    ~LiveTuningTest() override {
        tuning.reset();
        Shutdown();
        fs::remove_all(copy);
    }

    void Start() {
        Engine::Screen::Reset();
        Shutdown();
        runtime = std::make_unique<Engine::Runtime>();
        Boot(copy.string());
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200)) << [this] {
            std::string all;
            for (const auto& e : log.Entries()) {
                all += e.text + "\n";
            }
            return all;
        }();
        tuning = std::make_unique<LiveTuning>(*assets, [this](const std::string& full) {
            return Engine::FileStamp{stamps[full], 1};
        });
    }

    // Writes a file of the copy and moves its stamp on, as an editor's save.
    void Edit(const std::string& path, const std::string& from, const std::string& to) {
        const fs::path file = copy / path;
        std::string text = ReadText(file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << path;
        text.replace(at, from.size(), to);
        std::ofstream(file, std::ios::trunc) << text;
        ++stamps[assets->FullPath(path)];
    }
    // Frames of the game with the watch stepped as main steps it, for up to
    // a second of game time.
    template <class Done>
    bool Within(double seconds, Done done) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            tuning->Step(1.0 / 60.0);
            Frame();
            if (done()) {
                return true;
            }
        }
        return done();
    }
    void Settle(int frames = 40) {
        for (int i = 0; i < frames; ++i) {
            tuning->Step(1.0 / 60.0);
            Frame();
        }
    }

    HomeBuildingCreator* Home() { return assets->Load<HomeBuildingCreator>("buildings/Home.json"); }
    uint32_t HomePrice() { return Home()->LevelsData()[0].PassPrice().Volume; }
    uint32_t Coins() {
        return (*Player()->GetComponent<EconomicComponent>())[*assets->Load<Currency>(
            "economy/Gold.json")];
    }
    fs::path copy;
    std::map<std::string, int64_t> stamps;
    std::unique_ptr<LiveTuning> tuning;
};

constexpr const char* kHome = "buildings/Home.json";
constexpr const char* kPrice = "\"Volume\": 15";

TEST_F(LiveTuningTest, AnEditedPriceShowsOnTheOpenCardWithinASecond) {
    Start();
    auto* home = world()->FindScene("Main")->Find("Buildings/Home");
    auto* view = home->GetComponent<HomeBuildingView>();
    ASSERT_TRUE(
        WalkTo(home->GetTransform()->Position(), [&] { return view->CurrentPopup() != nullptr; }));
    Settle(20);
    auto* price =
        view->CurrentPopup()->Owner()->Find("Card/Buy/Price")->GetComponent<Engine::Text>();
    ASSERT_EQ(price->GetText(), "15");
    HomeBuildingCreator* before = Home();
    const auto player = Player();
    const uint32_t coins = Coins();

    Edit(kHome, kPrice, "\"Volume\": 33");
    EXPECT_TRUE(Within(1.0, [&] { return price->GetText() == "33"; })) << price->GetText();
    EXPECT_EQ(Home(), before) << "the same asset took the edit";
    EXPECT_EQ(Player(), player);
    EXPECT_EQ(Coins(), coins);
    EXPECT_TRUE(tuning->BannerText().empty());
}

// Each edit that does not load: the banner names the file and the field in
// the checker's words, and the last good price stays. Mending the file
// takes it and clears the banner.
TEST_F(LiveTuningTest, AnEditThatDoesNotLoadIsShownAndChangesNothing) {
    Start();
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* shown;  // in the banner
    };
    const Case cases[] = {
        {"bad JSON", kPrice, "\"Volume\": 15,,", "buildings/Home.json: "},
        {"a wrong type", kPrice, "\"Volume\": \"lots\"",
         "buildings/Home.json: fields._levelsData[0]._passPrice.Volume: "},
        {"a broken reference", "\"templates/buildings/Home0.json\"",
         "\"templates/buildings/Nowhere.json\"",
         "buildings/Home.json: fields._levelsData[0]._template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string good = ReadText(copy / kHome);
        Edit(kHome, c.from, c.to);
        EXPECT_TRUE(Within(1.0, [&] { return !tuning->BannerText().empty(); }));
        EXPECT_NE(tuning->BannerText().find(c.shown), std::string::npos) << tuning->BannerText();
        EXPECT_EQ(HomePrice(), 15u);
        std::ofstream(copy / kHome, std::ios::trunc) << good;
        ++stamps[assets->FullPath(kHome)];
        EXPECT_TRUE(Within(1.0, [&] { return tuning->BannerText().empty(); }));
    }
    Edit(kHome, kPrice, "\"Volume\": 21");
    EXPECT_TRUE(Within(1.0, [&] { return HomePrice() == 21u; }));
}

// A home at level 1 cannot take a table of one level: the edit waits.
TEST_F(LiveTuningTest, ALevelTableShortOfThePlayersLevelIsRefused) {
    Start();
    Player()->GetComponent<BuildingsComponent>()->Home()->SetLevel(1);
    auto json = nlohmann::json::parse(ReadText(copy / kHome));
    auto& levels = json["fields"]["_levelsData"];
    levels = nlohmann::json::array({levels[0]});
    std::ofstream(copy / kHome, std::ios::trunc) << json.dump(2);
    ++stamps[assets->FullPath(kHome)];
    EXPECT_TRUE(Within(1.0, [&] { return !tuning->BannerText().empty(); }));
    EXPECT_NE(tuning->BannerText().find("buildings/Home.json: fields._levelsData: has 1 level "
                                        "record(s), and the player's Home is at level 1"),
              std::string::npos)
        << tuning->BannerText();
    EXPECT_EQ(Home()->LevelsData().size(), 7u);
}

// An upgrade's level value and a stat's start value: the stat the profile
// holds changes at once, its level kept.
TEST_F(LiveTuningTest, EditedStatTuningChangesTheStatAtOnce) {
    Start();
    using ZembrinGames::Tessel::Stats::FloatStatModel;
    auto* model = assets->Load<FloatStatModel>("stats/MoveSpeed.json");
    auto& speed = Player()->GetComponent<StatsComponent>()->Find<float>(model);
    const float before = speed.CurrentValue();
    Edit("stats/PlayerStats.json", "\"_initialValue\": 3.0", "\"_initialValue\": 5.0");
    EXPECT_TRUE(Within(1.0, [&] { return speed.CurrentValue() == before + 2.0f; }))
        << speed.CurrentValue();
}

// A changed template reloads the island's scene; the profile in memory is
// the one the game goes on with, and the save is not written by it.
TEST_F(LiveTuningTest, AChangedTemplateReloadsTheIslandWithTheProfileKept) {
    Start();
    Player()->GetComponent<BuildingsComponent>()->Home()->SetLevel(2);
    const auto player = Player();
    Engine::Scene* island = world()->FindScene("Main");
    Engine::Scene* profile = world()->FindScene("Profile");
    const fs::path save = folder / "main.save";
    const std::string saved = fs::exists(save) ? ReadText(save) : std::string();
    bool reloaded = false;
    Engine::Connection seen =
        tuning->ScenesReloaded().Add(Engine::Delegate<>::Kept([&] { reloaded = true; }));

    Edit("templates/Tree.json", "\"name\"", "\"name\"");
    EXPECT_TRUE(Within(3.0, [&] { return reloaded; }));
    ASSERT_NE(world()->FindScene("Main"), nullptr);
    EXPECT_NE(world()->FindScene("Main"), island) << "a new island";
    EXPECT_EQ(world()->FindScene("Profile"), profile);
    EXPECT_EQ(Player(), player);
    EXPECT_EQ(Player()->GetComponent<BuildingsComponent>()->Home()->Level(), 2u);
    auto* view =
        world()->FindScene("Main")->Find("Buildings/Home")->GetComponent<HomeBuildingView>();
    Settle();
    ASSERT_NE(view->BuildingViewInstance(), nullptr);
    EXPECT_EQ(view->BuildingViewInstance()->Name(), "Home Level 2");
    EXPECT_EQ(fs::exists(save) ? ReadText(save) : std::string(), saved);
    ExpectNoErrors();
}

}  // namespace
