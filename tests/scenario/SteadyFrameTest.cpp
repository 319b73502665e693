// The island in play allocates nothing from frame to frame: walkers on the
// way, bushes trembling, the heartbeat's line, the physics steps.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/objects/Scene.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/snippets/Popups.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameFixture.h"
#include "tests/support/MinionIsland.h"
#include "tests/support/ScratchFolder.h"

namespace {

class SteadyFrameTest : public Testing::GameFixture {
protected:
    SteadyFrameTest() { tutorialDone = true; }  // the island after the tutorial
    void Tap(Engine::SceneObject* object) {
        ASSERT_NE(object, nullptr);
        const Engine::Vector2 at = object->GetComponent<Engine::UiRect>()->ScreenRect().Center();
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        Frame();
    }
};

// Drops every line, so that only the log's own path is counted.
class Discard final : public Engine::ILogSink {
public:
    void Write(const Engine::LogEntry&) override {}
};

TEST_F(SteadyFrameTest, TheIslandInPlayAllocatesNothing) {
    Boot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frames(300);  // every pool and list at the size play needs
    const auto kept = Engine::Log::Sinks();
    Engine::Log::SetSinks({std::make_shared<Discard>()});
    const uint64_t before = Bench::AllocationCount();
    Frames(240);  // four heartbeats
    const uint64_t allocations = Bench::AllocationCount() - before;
    Engine::Log::SetSinks(kept);
    EXPECT_EQ(allocations, 0u);
}

// An open screen lays out its rows, bars and blocks every frame, and still
// allocates nothing while the player only looks at it.
TEST_F(SteadyFrameTest, TheOpenUpgradesAndOutfitScreensAllocateNothing) {
    Boot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frames(300);
    Engine::Scene* main = world()->FindScene("Main");
    auto* spawner = main->Find("Popups")->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>();
    for (const char* button : {"HUD/Safe Area/Upgrades", "HUD/Safe Area/Outfits"}) {
        SCOPED_TRACE(button);
        Tap(main->Find(button));
        Frames(60);
        ASSERT_EQ(spawner->Popups().size(), 1u);
        const auto kept = Engine::Log::Sinks();
        Engine::Log::SetSinks({std::make_shared<Discard>()});
        const uint64_t before = Bench::AllocationCount();
        Frames(120);
        const uint64_t allocations = Bench::AllocationCount() - before;
        Engine::Log::SetSinks(kept);
        EXPECT_EQ(allocations, 0u);
        Tap(spawner->Popups().front()->Owner()->Find("Card/Close"));
        Frames(30);
        ASSERT_TRUE(spawner->Popups().empty());
    }
}

// Minions choosing bushes, walking, picking and unloading, frame after
// frame: nothing is allocated once every list has grown to its size.
class MinionSteadyFrameTest : public Testing::EngineFixture {
protected:
    MinionSteadyFrameTest()
        : assets((Zembrin::Bramblewick::RegisterGameTypes(), BRAMBLEWICK_ASSETS_DIR)) {
        folder = Testing::ScratchFolder("minion-steady");
        std::filesystem::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
    }
    ~MinionSteadyFrameTest() override {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
    uint32_t JuiceBalance() {
        using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
        auto* carrier =
            assets.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json");
        return (*carrier->Current->GetComponent<EconomicComponent>())
            [*assets.Load<Zembrin::Tessel::Economics::Currency>("economy/Juice.json")];
    }
    Engine::AssetDatabase assets;
    std::filesystem::path folder;
};

TEST_F(MinionSteadyFrameTest, MinionsAtWorkAllocateNothing) {
    Testing::MinionIsland island(assets, 60, 20);
    Frames(90 * 60);  // rounds made, berries grown back, every pool at its size
    const uint32_t before = JuiceBalance();
    const auto kept = Engine::Log::Sinks();
    Engine::Log::SetSinks({std::make_shared<Discard>()});
    const uint64_t counted = Bench::AllocationCount();
    Frames(20 * 60);
    const uint64_t allocations = Bench::AllocationCount() - counted;
    Engine::Log::SetSinks(kept);
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(JuiceBalance(), before) << "no minion unloaded in the frames counted";
}

// Ten huts' worth of minions on an island eaten bare (its berries grow back
// only after an hour): none finds a free bush, and while none becomes free
// they wait, searching no grid and allocating nothing, frame after frame.
TEST_F(MinionSteadyFrameTest, MinionsWithNoFreeBushWaitWithoutSearching) {
    Testing::MinionIsland island(assets, 30, 300);
    Frame();  // the bushes count their berries
    for (const auto& bush : island.island->bushControllers) {
        bush->cooldownTime = 3600;
        for (size_t b = 0; b < bush->BerryCount(); ++b) {
            bush->Berry(b)->Initalize(bush->Berry(b)->JuicyValue(), 3600.0f);
            bush->Berry(b)->DestroyBerry();  // eaten
        }
    }
    Frames(240);  // the last choices made, every list at its size
    for (auto* minion : island.minions) {
        ASSERT_EQ(minion->WalkState().ClosestBush(), nullptr);
    }
    const auto kept = Engine::Log::Sinks();
    Engine::Log::SetSinks({std::make_shared<Discard>()});
    const uint64_t searches = island.island->Searches();
    const uint64_t counted = Bench::AllocationCount();
    Frames(60);
    const uint64_t allocations = Bench::AllocationCount() - counted;
    Engine::Log::SetSinks(kept);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(island.island->Searches(), searches);
}

}  // namespace
