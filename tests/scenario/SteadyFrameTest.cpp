// The island in play allocates nothing from frame to frame: walkers on the
// way, bushes trembling, the heartbeat's line, the physics steps.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/objects/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "framework/snippets/Popups.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameFixture.h"

namespace {

class SteadyFrameTest : public Testing::GameFixture {
protected:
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

}  // namespace
