#include "engine/navigation/Navigation.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <string>
#include <vector>

#include "engine/navigation/NavigationCommon.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/RenderComponents.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/NavigationScenes.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;

using namespace Testing::NavigationScenes;

class NavigationTest : public Testing::EngineFixture {
protected:
    Engine::Navigation& navigation = runtime->GetNavigation();
};

TEST_F(NavigationTest, AnAgentWalksAroundAnObstacleToItsDestination) {
    SceneObject* island = Island();
    Wall(island, {0, 1, 0}, {14, 2, 1});
    auto* walker = Walker({0, 0, -5});
    Frame();
    ASSERT_TRUE(navigation.HasMesh());
    ASSERT_TRUE(walker->IsOnMesh());
    std::vector<Vector3> corners;
    ASSERT_TRUE(navigation.FindPath({0, 0, -5}, {0, 0, 5}, corners));
    EXPECT_GT(corners.size(), 2u);  // not straight through the wall
    ASSERT_TRUE(walker->SetDestination({0, 0, 5}));
    for (int i = 0; i < 600 && walker->DistanceLeft() > 0.3f; ++i) {
        Frame(1.0f / 30.0f);
        const Vector3 p = walker->GetTransform()->Position();
        ASSERT_FALSE(std::abs(p.x) < 7.0f && std::abs(p.z) < 0.5f)
            << "walked into the wall at " << p.x << ", " << p.z;
    }
    EXPECT_LT(walker->DistanceLeft(), 0.3f);
    EXPECT_NEAR(walker->GetTransform()->Position().y, 0.0f, 0.25f);
}

// Game time follows the wall clock: two wall seconds of a walk cover as much
// ground at 10, 30 and 60 frames a second. The agent speeds up from rest at
// its acceleration (3.5 m/s at 20 m/s^2), taken a frame at a time, so a rate
// is off by at most half a frame of full speed from the smooth figure,
// 3.5 x 2 - 3.5^2 / (2 x 20): 0.18 m at 10 frames a second.
TEST_F(NavigationTest, AWalkCoversTheSameGroundInTheSameTimeAtAnyFrameRate) {
    for (const double perSecond : {10.0, 30.0, 60.0}) {
        SCOPED_TRACE(testing::Message() << perSecond << " frames a second");
        RestartRuntime();
        Island();
        auto* walker = Walker({-8, 0, 0});
        FramesOnClock(perSecond, 1.0 / perSecond);
        ASSERT_TRUE(walker->IsOnMesh());
        const Vector3 from = walker->GetTransform()->Position();
        ASSERT_TRUE(walker->SetDestination({8, 0, 0}));
        FramesOnClock(perSecond, 2.0);
        const float smooth = 3.5f * 2.0f - 3.5f * 3.5f / (2.0f * 20.0f);
        EXPECT_NEAR(walker->GetTransform()->Position().x - from.x, smooth,
                    0.5f * 3.5f / static_cast<float>(perSecond) + 0.01f);
    }
}

TEST_F(NavigationTest, MoveKeepsTheAgentOnTheSurface) {
    Island();
    auto* walker = Walker({0, 0, 0});
    Frame();
    walker->Move({100, 5, 0});
    const Vector3 p = walker->GetTransform()->Position();
    EXPECT_LE(p.x, 10.0f);
    EXPECT_GT(p.x, 8.0f);
    EXPECT_NEAR(p.y, 0.0f, 0.25f);  // the height follows the surface, not the push
    walker->Move({-1, 0, 0});
    EXPECT_NEAR(walker->GetTransform()->Position().x, p.x - 1.0f, 0.05f);
}

TEST_F(NavigationTest, ACarvingObstacleBlocksTheWayUntilItIsSwitchedOff) {
    // The barrier stands on the bridge.
    SceneObject* island = BridgedIsland();
    auto* barrier = Wall(island, {0, 1, 0}, {1, 2, 3});
    Frame();
    std::vector<Vector3> corners;
    EXPECT_FALSE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
    barrier->SetCarving(false);
    for (int i = 0; i < 10 && navigation.ObstaclesPending(); ++i) {
        Frame();
    }
    EXPECT_TRUE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
    barrier->SetCarving(true);
    for (int i = 0; i < 10 && navigation.ObstaclesPending(); ++i) {
        Frame();
    }
    EXPECT_FALSE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
}

// Two minions meeting head-on on a path step aside and pass: neither walks
// through the other, and both get where they were going.
TEST_F(NavigationTest, TwoWalkersMeetingHeadOnStepAsideAndPass) {
    const Meeting m = MeetHeadOn(*runtime);
    EXPECT_TRUE(m.arrived[0] && m.arrived[1]) << "after " << m.seconds << " s";
    EXPECT_GT(m.closest, 0.7f);  // their radii add up to 0.6
    EXPECT_GT(m.aside, 0.2f);
    EXPECT_LT(m.seconds, 9.0f);  // 6 s of walking at 2 m/s, and the detour
}

// A broken file's obstacle, vastly bigger than the island, carves the
// island it covers and no tile beyond (walking all the tiles it could ever
// reach would hold the game for minutes); one of no finite size carves
// nothing and says so.
TEST_F(NavigationTest, AnObstacleFarBiggerThanTheIslandCarvesOnlyTheIsland) {
    SceneObject* island = BridgedIsland();
    SceneObject* barrier = SceneObject::Create("Barrier", island->GetTransform());
    barrier->GetTransform()->SetLocalPosition({0, 1, 0});
    barrier->AddComponent<Engine::NavigationObstacle>()->size = {1.0f, 2.0f, 4.0e10f};
    SceneObject* broken = SceneObject::Create("Broken", island->GetTransform());
    broken->GetTransform()->SetLocalPosition({-6, 1, 0});
    broken->AddComponent<Engine::NavigationObstacle>()->size = {std::nanf(""), 2.0f, 2.0f};
    for (int i = 0; i < 10 && (i == 0 || navigation.ObstaclesPending()); ++i) {
        Frame();
    }
    std::vector<Vector3> corners;
    EXPECT_FALSE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
    EXPECT_TRUE(navigation.FindPath({-8, 0, -2}, {-4, 0, 2}, corners));
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "not a finite size"));
}

TEST_F(NavigationTest, ABakedMeshLoadsAndCarvesAndAStaleOneIsBuiltAgain) {
    SceneObject* island = SceneObject::Create("Island");
    auto* surface = island->AddComponent<Engine::NavigationSurface>();
    SceneObject* west = Box("West", island, {-6, -0.1f, 0}, {8, 0.2f, 8});
    Box("East", island, {6, -0.1f, 0}, {8, 0.2f, 8});
    Box("Bridge", island, {0, -0.1f, 0}, {4.5f, 0.2f, 2});
    auto* barrier = Wall(island, {0, 1, 0}, {1, 2, 3});
    Engine::NavigationBake bake;
    ASSERT_TRUE(surface->Bake(bake));
    surface->bake = &bake;
    Frame();
    EXPECT_TRUE(surface->LoadedFromBake());
    EXPECT_EQ(surface->TilesMade(), 0);  // the barrier carved in already
    std::vector<Vector3> corners;
    EXPECT_FALSE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
    barrier->SetCarving(false);
    for (int i = 0; i < 10 && navigation.ObstaclesPending(); ++i) {
        Frame();
    }
    EXPECT_TRUE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));

    // Made again without the barrier the bake carved: the tiles under it
    // are made from their layers, the others taken finished.
    ASSERT_TRUE(surface->Build());
    EXPECT_TRUE(surface->LoadedFromBake());
    EXPECT_GT(surface->TilesMade(), 0);
    EXPECT_LT(surface->TilesMade(), static_cast<int>(bake.tiles.size()));
    EXPECT_TRUE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));

    // The west half grows north by half a metre: the bake no longer fits.
    Vector3 on;
    EXPECT_FALSE(navigation.NearestPoint({-6, 0, 4}, on, 0.1f));
    west->GetTransform()->SetLocalPosition({-6, -0.1f, 0.5f});
    ASSERT_TRUE(surface->Build());
    EXPECT_FALSE(surface->LoadedFromBake());
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "stale"));
    EXPECT_TRUE(navigation.NearestPoint({-6, 0, 4}, on, 0.1f));
}

// A bake of the geometry as it stands whose numbers or tiles are broken (a
// file edited by hand, a merge gone wrong) never makes the mesh: the
// surface builds it from the geometry and walks, with a warning that names
// the bake and its field.
TEST_F(NavigationTest, ABrokenBakeIsBuiltFromTheGeometryWithItsFieldNamed) {
    struct Case {
        const char* name;
        void (*damage)(Engine::NavigationBake&);
        const char* told;
    };
    const Case cases[] = {
        {"tilesX of -1", [](Engine::NavigationBake& b) { b.tilesX = -1; },
         "tilesX: -1 is not the 2 tiles the walkable geometry spans along x"},
        {"tilesY of a million", [](Engine::NavigationBake& b) { b.tilesY = 1000000; },
         "tilesY: 1000000 is not the 2 tiles the walkable geometry spans along z"},
        {"origin elsewhere", [](Engine::NavigationBake& b) { b.origin.x += 3.0f; },
         "origin: [-7, -0.2, -10] is not where the walkable geometry starts, [-10, -0.2, -10]"},
        {"a tile not base64", [](Engine::NavigationBake& b) { b.tiles[0] = "%%%%"; },
         "tiles[0]: the text is not base64"},
        {"a tile of base64 junk",
         [](Engine::NavigationBake& b) {
             b.tiles[1] =
                 "bm90IGEgdGlsZSwgdGhvdWdoIGl0IHJlYWRzIGFzIGJhc2U2NDoganVuayBqdW5rIGp1bmsganVuaw==";
         },
         "tiles[1]: is not a tile layer of this version: it begins otherwise"},
        {"a tile too short", [](Engine::NavigationBake& b) { b.tiles[1] = "AAAA"; },
         "tiles[1]: 3 bytes are not a tile layer: its header alone is 56"},
        {"a tile twice", [](Engine::NavigationBake& b) { b.tiles[1] = b.tiles[0]; },
         "tiles[1]: tile 0, 0, layer 0 is tiles[0] already"},
        {"a tile missing", [](Engine::NavigationBake& b) { b.tiles.pop_back(); },
         "tiles: the 3 tile layers, their finished tiles or where they lie are not those baked"},
        {"a finished tile's obstacles changed",
         [](Engine::NavigationBake& b) {
             char& first = b.finishedTiles[2][0];
             first = first == 'A' ? 'B' : 'A';
         },
         "tiles: the 4 tile layers, their finished tiles or where they lie are not those baked"},
        {"a finished tile missing", [](Engine::NavigationBake& b) { b.finishedTiles.pop_back(); },
         "finishedTiles: 3 finished tiles are not one for each of the 4 tile layers"},
        {"a finished tile not base64", [](Engine::NavigationBake& b) { b.finishedTiles[0] = "%"; },
         "finishedTiles[0]: the text is not base64"},
        {"a finished tile cut short",
         [](Engine::NavigationBake& b) { b.finishedTiles[1].resize(40); },
         "finishedTiles[1]: 33 bytes are not a finished tile: its header alone is 100"},
        {"a finished tile of another layer",
         [](Engine::NavigationBake& b) { std::swap(b.finishedTiles[0], b.finishedTiles[1]); },
         "finishedTiles[0]: it is tile 1, 0, layer 0, not that of its layer (0, 0, layer 0)"},
        {"more tiles than there is room for",
         [](Engine::NavigationBake& b) { b.tiles.resize(17, b.tiles[0]); },
         "tiles: 17 tile layers are more than 2 by 2 tiles hold (16)"},
    };
    SceneObject* island = Island();
    auto* surface = island->GetComponent<Engine::NavigationSurface>();
    Engine::NavigationBake good;
    ASSERT_TRUE(surface->Bake(good));
    ASSERT_EQ(good.tiles.size(), 4u);  // one layer a tile
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Sink().Clear();
        Engine::NavigationBake broken;
        broken.geometryHash = good.geometryHash;
        broken.tilesHash = good.tilesHash;
        broken.origin = good.origin;
        broken.tilesX = good.tilesX;
        broken.tilesY = good.tilesY;
        broken.tiles = good.tiles;
        broken.finishedTiles = good.finishedTiles;
        c.damage(broken);
        surface->bake = &broken;
        ASSERT_TRUE(surface->Build());
        EXPECT_FALSE(surface->LoadedFromBake());
        std::vector<Vector3> corners;
        EXPECT_TRUE(navigation.FindPath({-8, 0, -8}, {8, 0, 8}, corners));
        EXPECT_FALSE(log.Sink().Contains(Engine::LogLevel::Error, ""));
        std::vector<std::string> warnings;
        for (const Engine::LogEntry& e : log.Entries()) {
            if (e.level == Engine::LogLevel::Warning) {
                EXPECT_EQ(e.context, &broken) << e.text;
                warnings.push_back(e.text);
            }
        }
        ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find(c.told), std::string::npos) << warnings[0];
    }
    surface->bake = nullptr;
}

// Tiles are packed by runs: whatever the bytes, they unpack as they were,
// and a packing cut short or bigger than its room does not unpack.
TEST(NavigationPacking, BytesComeBackAsTheyWereAndACutPackingIsRefused) {
    std::vector<unsigned char> mixed;
    for (int i = 0; i < 1000; ++i) {
        mixed.push_back(static_cast<unsigned char>(i % 7 == 0 ? i : 0xff));
    }
    const std::vector<std::vector<unsigned char>> cases = {
        {},
        {7},
        {1, 1},
        {1, 1, 1},
        std::vector<unsigned char>(300, 0),
        std::vector<unsigned char>(129, 5),
        {1, 2, 3, 4, 5, 5, 5, 6},
        mixed,
    };
    for (const auto& bytes : cases) {
        const auto packed = Engine::Detail::Pack(bytes.data(), bytes.size());
        std::vector<unsigned char> back;
        ASSERT_TRUE(Engine::Detail::Unpack(packed.data(), packed.size(), bytes.size(), back));
        EXPECT_EQ(back, bytes);
        if (!bytes.empty()) {
            back.clear();
            EXPECT_FALSE(
                Engine::Detail::Unpack(packed.data(), packed.size(), bytes.size() - 1, back));
        }
        for (size_t cut = 1; cut < packed.size(); ++cut) {
            back.clear();
            const bool read = Engine::Detail::Unpack(packed.data(), cut, bytes.size(), back);
            EXPECT_TRUE(!read || back.size() < bytes.size()) << cut;
        }
    }
    const auto plain = Engine::Detail::Pack(mixed.data(), 200);
    EXPECT_LT(Engine::Detail::Pack(cases[4].data(), 300).size(), 10u);
    EXPECT_LE(plain.size(), 200u + 200u / 128 + 1);
}

TEST_F(NavigationTest, AStoppedAgentHoldsAndTurnsTowardsWhereItWalks) {
    Island();
    auto* walker = Walker({-5, 0, 0});
    Frame();
    walker->SetDestination({5, 0, 0});
    Frames(20, 1.0f / 30.0f);
    EXPECT_GT(walker->GetTransform()->Forward().x, 0.9f);  // facing east
    walker->stopped = true;
    Frames(30, 1.0f / 30.0f);
    const Vector3 held = walker->GetTransform()->Position();
    Frames(10, 1.0f / 30.0f);
    EXPECT_LT(glm::length(walker->GetTransform()->Position() - held), 0.05f);
    walker->stopped = false;
    Frames(10, 1.0f / 30.0f);
    EXPECT_GT(walker->GetTransform()->Position().x, held.x + 0.1f);
}

// The surface's own shape counts, not only its obstacles: a block higher
// than a step is walked around, a low step is walked over, and the height
// follows the floor onto it.
TEST_F(NavigationTest, AHighBlockIsWalkedAroundAndALowStepOver) {
    SceneObject* island = Island();
    Box("Block", island, {0, 0.5f, 0}, {10, 1, 1});   // a metre high: no step
    Box("Step", island, {0, 0.1f, 6}, {4, 0.2f, 4});  // 20 cm: a step
    Frame();
    std::vector<Vector3> corners;
    ASSERT_TRUE(navigation.FindPath({0, 0, -3}, {0, 0, 3}, corners));
    EXPECT_GT(corners.size(), 2u);
    for (size_t i = 1; i < corners.size(); ++i) {
        // No leg of the way crosses the block.
        const Vector3 a = corners[i - 1], b = corners[i];
        if ((a.z < -0.5f && b.z > 0.5f) || (a.z > 0.5f && b.z < -0.5f)) {
            const float t = (0.0f - a.z) / (b.z - a.z);
            EXPECT_GT(std::abs(a.x + (b.x - a.x) * t), 5.0f) << "through the block";
        }
    }
    auto* walker = Walker({0, 0, 3});
    Frame();
    walker->Move({0, 0, 3});
    EXPECT_NEAR(walker->GetTransform()->Position().y, 0.2f, 0.15f);  // up on the step
    walker->Move({0, 0, -4});
    EXPECT_GT(walker->GetTransform()->Position().z, 0.4f);  // stopped by the block
}

// A walker told the same far destination every frame (as a minion on its
// way is) walks there as one told once: the repeat is no new plan. Small
// tiles and a cup that opens away from the goal make a path that a plan
// begun anew each frame never finds.
TEST_F(NavigationTest, TheSameDestinationSetAgainKeepsThePlan) {
    SceneObject* island = Island();
    island->GetComponent<Engine::NavigationSurface>()->tileSize = 8;
    Wall(island, {0, 1, 0}, {8, 2, 0.6f});
    Wall(island, {-4, 1, -3}, {0.6f, 2, 6});
    Wall(island, {4, 1, -3}, {0.6f, 2, 6});
    auto* walker = Walker({0, 0, -2});
    Frame();
    const Vector3 goal(0, 0, 6);
    ASSERT_TRUE(walker->SetDestination(goal));
    for (int i = 0; i < 900 && walker->DistanceLeft() > 0.3f; ++i) {
        ASSERT_TRUE(walker->SetDestination(goal));
        Frame(1.0f / 30.0f);
    }
    EXPECT_LT(glm::length(walker->GetTransform()->Position() - goal), 0.5f) << "never arrived";

    // A new point is a new plan, and so is the same one after a stop.
    ASSERT_TRUE(walker->SetDestination({0, 0, -8}));
    walker->stopped = true;
    Frames(5, 1.0f / 30.0f);
    const Vector3 held = walker->GetTransform()->Position();
    walker->stopped = false;
    ASSERT_TRUE(walker->SetDestination({0, 0, -8}));
    Frames(30, 1.0f / 30.0f);
    EXPECT_GT(glm::length(walker->GetTransform()->Position() - held), 0.5f);
}

// Where a point lies on the mesh is kept from one ask to the next only
// while the mesh stays as it was: carved under it, the point is sought again.
TEST_F(NavigationTest, ThePointAskedAgainAfterACarvingIsSoughtAgain) {
    SceneObject* island = Island();
    auto* walker = Walker({0, 0, -6});
    Frame();
    const Vector3 goal(0, 0, 4);
    ASSERT_TRUE(walker->SetDestination(goal));
    EXPECT_LT(std::abs(walker->Destination().z - goal.z), 0.3f);
    Wall(island, {0, 1, 4}, {6, 2, 3});
    for (int i = 0; i < 10 && (i == 0 || navigation.ObstaclesPending()); ++i) {
        Frame();
    }
    ASSERT_TRUE(walker->SetDestination(goal));
    const Vector3 on = walker->Destination();
    EXPECT_FALSE(std::abs(on.x) < 3.0f && std::abs(on.z - 4.0f) < 1.5f)
        << "the destination " << on.x << ", " << on.z << " is inside the carving";
}

// Out of view, walkers take turns, and one with nowhere to go at rest
// takes its turn less often still: it stays where it stands, to the bit,
// until a walker's push moves it.
TEST_F(NavigationTest, AWalkerAtRestOutOfViewStaysPutUntilPushed) {
#ifdef BRAMBLEWICK_GRID_NAVIGATION
    GTEST_SKIP() << "on the grid walkers do not steer around each other";
#endif
    Island();
    SceneObject* eye = SceneObject::Create("Eye");
    eye->GetTransform()->SetPosition({500, 10, 500});  // looking far away
    eye->AddComponent<Engine::Camera>();
    auto* walker = Walker({-8, 0, 0});
    std::vector<Engine::NavigationAgent*> inTheWay;
    for (float x : {-2.0f, 0.0f, 2.0f, 4.0f}) {
        inTheWay.push_back(Walker({x, 0, 0.1f}));
    }
    auto* aside = Walker({0, 0, 7});
    Frame();
    std::vector<Vector3> before;
    for (auto* standing : inTheWay) {
        before.push_back(standing->GetTransform()->Position());
    }
    const Vector3 asideAt = aside->GetTransform()->Position();
    ASSERT_TRUE(walker->SetDestination({8, 0, 0}));
    for (int i = 0; i < 900 && walker->DistanceLeft() > 0.5f; ++i) {
        Frame(1.0f / 60.0f);
    }
    EXPECT_LT(walker->DistanceLeft(), 0.5f) << "the walker never got through";
    float pushed = 0.0f;
    for (size_t i = 0; i < inTheWay.size(); ++i) {
        pushed = std::max(pushed, glm::length(inTheWay[i]->GetTransform()->Position() - before[i]));
    }
    EXPECT_GT(pushed, 0.2f) << "no walker at rest in the way was pushed aside";
    const Vector3 asideNow = aside->GetTransform()->Position();
    EXPECT_EQ(std::memcmp(&asideNow, &asideAt, sizeof asideNow), 0)
        << "the one aside moved to " << asideNow.x << ", " << asideNow.z;
}

// With a dozen walkers in view they steer together every other frame and
// coast between: a walker still moves every frame, its velocity changes on
// no two frames in a row (alone it does as it speeds up), and it arrives
// when it would alone. The others stand out of its way.
TEST_F(NavigationTest, ACrowdInViewSteersEveryOtherFrameAndStillMovesEveryFrame) {
    int alone = 0;
    for (const int standing : {0, 11}) {
        SCOPED_TRACE(testing::Message() << standing << " standing by");
        RestartRuntime();
        Island();
        auto* walker = Walker({-8, 0, -7});
        for (int i = 0; i < standing; ++i) {
            Walker({-1.0f + 2.5f * static_cast<float>(i % 4), 0, -6.0f + 4.0f * (i / 4)});
        }
        Frame();
        ASSERT_TRUE(walker->SetDestination({-8, 0, 6}));
        Vector3 was = walker->GetTransform()->Position(), velocity = walker->Velocity();
        bool started = false, changedBefore = false, twiceInARow = false;
        int frame = 0;
        for (; frame < 600 && walker->DistanceLeft() > 0.3f; ++frame) {
            Frame(1.0f / 60.0f);
            const Vector3 at = walker->GetTransform()->Position();
            const bool moved = glm::length(at - was) > 0.0f;
            ASSERT_TRUE(moved || !started) << "stood still at frame " << frame;
            started = started || moved;
            const bool changed = walker->Velocity() != velocity;
            twiceInARow = twiceInARow || (changed && changedBefore);
            changedBefore = changed;
            was = at;
            velocity = walker->Velocity();
        }
        ASSERT_LT(walker->DistanceLeft(), 0.3f);
        EXPECT_EQ(twiceInARow, standing == 0);
        if (standing == 0) {
            alone = frame;
        } else {
            EXPECT_NEAR(frame, alone, 3);
        }
    }
}

// A wall of a hundred small obstacles made at once, more than the tile
// cache takes in one go: every one of them carves, none is lost.
TEST_F(NavigationTest, ManyObstaclesMadeAtOnceAllCarve) {
    SceneObject* island = Island();
    for (int i = 0; i < 100; ++i) {
        auto* post = SceneObject::Create("Post", island->GetTransform());
        post->GetTransform()->SetPosition({-9.9f + 0.2f * static_cast<float>(i), 1, 0});
        post->AddComponent<Engine::NavigationObstacle>()->size = {0.3f, 2, 0.3f};
    }
    Frame();
    for (int i = 0; i < 20 && navigation.ObstaclesPending(); ++i) {
        Frame();
    }
    std::vector<Vector3> corners;
    EXPECT_FALSE(navigation.FindPath({0, 0, -5}, {0, 0, 5}, corners));
    EXPECT_FALSE(log.Sink().Contains(Engine::LogLevel::Warning, "obstacle"));
}

// The crowd is made for the walkers the scene says it will hold, within
// maxAgents; with nothing said it holds maxAgents. A walker that finds the
// crowd full is told in the log with the room, stands still, and takes the
// place of the first walker that leaves.
TEST_F(NavigationTest, TheCrowdHoldsWhatTheSceneExpectsWithinMaxAgents) {
    struct Case {
        const char* name;
        int expected;  // -1: nothing said
        int walkers;
        int room;
    };
    for (const Case& c : {Case{"nothing said", -1, 5, 4}, Case{"fewer expected", 2, 3, 3},
                          Case{"as many", 3, 3, 3}, Case{"more than maxAgents", 9, 6, 4}}) {
        SCOPED_TRACE(c.name);
        log.Sink().Clear();
        SceneObject* island = Island();
        auto* surface = island->GetComponent<Engine::NavigationSurface>();
        surface->maxAgents = 4;
        if (c.expected >= 0) {
            surface->ExpectWalkers(c.expected);
        }
        std::vector<Engine::Ref<Engine::NavigationAgent>> walkers;
        for (int i = 0; i < c.walkers; ++i) {
            walkers.emplace_back(Walker({-8.0f + 2.0f * static_cast<float>(i), 0, 0}));
        }
        Frame();
        EXPECT_EQ(navigation.CrowdRoom(), c.room);
        const std::string full = "No room in the navigation crowd for this walker: all " +
                                 std::to_string(c.room) + " places are taken";
        std::vector<const Engine::ILogContext*> told;
        for (const Engine::LogEntry& e : log.Entries()) {
            if (e.level == Engine::LogLevel::Warning && e.text.find(full) != std::string::npos) {
                told.push_back(e.context);
            }
        }
        EXPECT_EQ(log.Sink().Contains(Engine::LogLevel::Warning,
                                      "The scene expects 9 walkers but the navigation surface's "
                                      "maxAgents is 4: 5 of them"),
                  c.expected == 9);
        std::vector<const Engine::ILogContext*> waiting;
        for (int i = 0; i < c.walkers; ++i) {
            const Engine::NavigationAgent* w = walkers[size_t(i)].Get();
            EXPECT_EQ(w->IsOnMesh(), i < c.room) << i;
            EXPECT_EQ(w->WaitsForRoom(), i >= c.room) << i;
            if (i >= c.room) {
                waiting.push_back(w);
            }
        }
        EXPECT_EQ(told, waiting);  // each walker left out, once
        if (!waiting.empty()) {
            Engine::NavigationAgent* last = walkers.back().Get();
            const Vector3 at = last->GetTransform()->Position();
            EXPECT_FALSE(last->SetDestination({at.x, 0, 6}));
            Frames(10, 1.0f / 30.0f);
            EXPECT_EQ(last->GetTransform()->Position(), at);
            // One leaves: the first that waited takes its place.
            Engine::Object::DestroyNow(walkers.front()->Owner());
            EXPECT_TRUE(walkers[size_t(c.room)]->IsOnMesh());
            EXPECT_FALSE(walkers[size_t(c.room)]->WaitsForRoom());
        }
        for (auto& w : walkers) {
            if (w) {
                Engine::Object::DestroyNow(w->Owner());
            }
        }
        Engine::Object::DestroyNow(island);
        Frame();
    }
}

// Settings set in code that no mesh can be built with: refused with the
// field named, never a crash; the surface is left without a mesh.
struct UnbuildableCase {
    const char* name;
    void (*set)(Engine::NavigationSurface&);
    const char* logged;
};

void PrintTo(const UnbuildableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnbuildableSurfaces : public NavigationTest,
                            public ::testing::WithParamInterface<UnbuildableCase> {};

TEST_P(UnbuildableSurfaces, AreRefusedWithTheFieldNamed) {
    SceneObject* island = Island();
    GetParam().set(*island->GetComponent<Engine::NavigationSurface>());
    Frame();
    EXPECT_FALSE(navigation.HasMesh());
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, GetParam().logged))
        << GetParam().logged;
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, UnbuildableSurfaces,
    ::testing::Values(
        UnbuildableCase{"TileSizeZero", [](Engine::NavigationSurface& s) { s.tileSize = 0; },
                        "tileSize: 0 is outside 8 to 255 cells"},
        UnbuildableCase{"TinyCells", [](Engine::NavigationSurface& s) { s.cellSize = 1e-6f; },
                        "cellSize: 1e-06 is outside 0.01 to 10"},
        UnbuildableCase{"NoObstacles", [](Engine::NavigationSurface& s) { s.maxObstacles = 0; },
                        "maxObstacles: 0 is outside 1 to 65535"},
        UnbuildableCase{"NoAgents", [](Engine::NavigationSurface& s) { s.maxAgents = 0; },
                        "maxAgents: 0 is outside 1 to 65535"},
        // The crowd's grid would count four places an agent past what an int holds.
        UnbuildableCase{"AgentsBeyondTheCrowdsGrid",
                        [](Engine::NavigationSurface& s) { s.maxAgents = 2000000000; },
                        "maxAgents: 2000000000 is outside 1 to 65535"},
        UnbuildableCase{"HugeRadius", [](Engine::NavigationSurface& s) { s.agentRadius = 1e6f; },
                        "agentRadius: 1000000 is outside 0 to 640"},
        UnbuildableCase{"RadiusOfTooManyCells",
                        [](Engine::NavigationSurface& s) { s.agentRadius = 20.0f; },
                        "agentRadius: 20 is more than 64 cells of 0.2"},
        // Every setting in range, but the floor needs more tiles than a mesh numbers.
        UnbuildableCase{"TooManyTiles",
                        [](Engine::NavigationSurface& s) {
                            s.cellSize = 0.01f;
                            s.tileSize = 8;
                            s.agentRadius = 0.1f;
                        },
                        "tileSize: 250 by 250 tiles of 8 cells are more than the mesh can number"},
        UnbuildableCase{"NoMaxSlope", [](Engine::NavigationSurface& s) { s.maxSlope = -1.0f; },
                        "maxSlope: -1 is outside 0 to 90"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
