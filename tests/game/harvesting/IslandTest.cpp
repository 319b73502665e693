// The island: the bushes it knows and the nearest free one it finds, the
// bridges that open with the home's level, and the trees in the wind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphics.h"
#include "game/buildings/Bridges.h"
#include "game/harvesting/TreeSwinger.h"
#include "tests/support/IslandFixture.h"
#include "tests/support/SetField.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;
using Zembrin::Bramblewick::Island::BridgeController;

// These tests drive the island through its public effects: they set the home's level or a bush's
// flag, run frames, then look at barriers, signs, paths and returned bushes. Bridges are put
// together by hand in MakeBridge and judged by their barrier, their sign's scale and the number of
// listeners on the home's level event. The island's bush search is held against a minion's own
// walk over the same list, pointer for pointer. The tree tests have a fixture of their own and
// compare each rotation with a sine of the engine clock. Settings go in before the first frame,
// which the tests run before they look at anything.
class IslandTest : public Testing::IslandFixture {
protected:
    struct Bridge {
        BridgeController* controller;
        SceneObject* barrier;
        SceneObject* sign;
    };
    // A bridge of `level` whose barrier carves the navigation, when asked.
    Bridge MakeBridge(int32_t level, Vector3 at = {0, 0, 0}, Vector3 barrierSize = {1, 1, 1}) {
        SceneObject* root = SceneObject::Create("Bridge " + std::to_string(level));
        SceneObject* barrier = SceneObject::Create("Barrier", root->GetTransform());
        barrier->GetTransform()->SetPosition(at);
        barrier->GetTransform()->SetLocalScale(barrierSize);
        barrier->AddComponent<Engine::NavigationObstacle>();
        SceneObject* sign = SceneObject::Create("Sign", root->GetTransform());
        auto* bridge = root->AddComponent<BridgeController>();
        bridge->signLabel = sign->AddComponent<Engine::Text>();
        bridge->box = barrier;
        bridge->lvlIndex = level;
        // The carrier is set by field name, after AddComponent has returned, like the label, box
        // and level above. A bridge is therefore complete only when this function returns, and
        // callers run a frame before they expect it to act.
        EXPECT_TRUE(Testing::SetField(*bridge, "_userCarrier", &Carrier()));
        return {bridge, barrier, sign};
    }
    static void Box(const char* name, SceneObject* parent, Vector3 at, Vector3 scale) {
        SceneObject* node = SceneObject::Create(name, parent->GetTransform());
        node->GetTransform()->SetLocalPosition(at);
        node->GetTransform()->SetLocalScale(scale);
        node->AddComponent<Engine::MeshVisual>()->mesh = "Box";
    }
    Zembrin::Bramblewick::Content::Buildings::HomeBuilding& Home() { return *Buildings().Home(); }
    // Reads the barrier object and not the controller, so a test can take the barrier away or put
    // it back behind the controller's back and see whether it reacts.
    static bool Shut(const Bridge& b) { return b.barrier->IsActive(); }
    static float SignScale(const Bridge& b) { return b.sign->GetTransform()->LocalScale().x; }
};

TEST_F(IslandTest, TheHomesLevelOpensEveryBridgeUpToItAndTheNextOneWhenReached) {
    // The level is set before the bridges exist, so bridges 1 and 2 must open from the level they
    // find at their start, not from a change they hear.
    Home().SetLevel(2);
    // Counted before the bridges are made, because the home may have other listeners; the checks
    // below are relative to this number.
    const size_t listeners = Home().LevelChanged().Count();
    std::vector<Bridge> bridges{MakeBridge(1), MakeBridge(2), MakeBridge(3)};
    Frame();
    for (const Bridge& b : bridges) {
        EXPECT_EQ(b.controller->signLabel->GetText(),
                  "HOME LVL: " + std::to_string(b.controller->lvlIndex));
    }
    EXPECT_FALSE(Shut(bridges[0]));
    EXPECT_FALSE(Shut(bridges[1]));
    EXPECT_TRUE(Shut(bridges[2]));
    Frames(10);
    EXPECT_LT(SignScale(bridges[0]), 1.0f);  // shrinking away
    EXPECT_GT(SignScale(bridges[0]), 0.0f);
    Frames(25);
    EXPECT_FALSE(bridges[0].sign->IsActive());
    EXPECT_FALSE(bridges[1].sign->IsActive());
    EXPECT_TRUE(bridges[2].sign->IsActive());
    EXPECT_FLOAT_EQ(SignScale(bridges[2]), 1.0f);
    // Only the shut one still listens, and stops once it opens.
    EXPECT_EQ(Home().LevelChanged().Count(), listeners + 1);
    // No frame runs between the new level and the check, so the barrier has to drop within the
    // level event itself; only the sign takes frames to vanish.
    Home().SetLevel(3);
    EXPECT_FALSE(Shut(bridges[2]));
    EXPECT_EQ(Home().LevelChanged().Count(), listeners);
}

TEST_F(IslandTest, TheTutorialsBridgeStaysShutUntilTheTutorialOpensIt) {
    Bridge bridge = MakeBridge(1);
    bridge.controller->IsTutorialBridge = true;
    Frame();
    Home().SetLevel(1);  // the purchase of the home step
    // Longer than the 35 frames in which an opened bridge's sign is gone, so a sign still at full
    // size means that no opening was begun.
    Frames(40);
    EXPECT_TRUE(Shut(bridge));
    EXPECT_FLOAT_EQ(SignScale(bridge), 1.0f);
    bridge.controller->OpenBridge();
    // Cleared after the opening, so the flag can't be what holds the bridge back at level 2 below;
    // only its having been opened can.
    bridge.controller->IsTutorialBridge = false;
    EXPECT_FALSE(Shut(bridge));
    Frames(35);
    EXPECT_FALSE(bridge.sign->IsActive());
    // Open, it no longer reacts: the barrier put back stays.
    bridge.barrier->SetActive(true);
    Home().SetLevel(2);
    EXPECT_TRUE(Shut(bridge));
}

TEST_F(IslandTest, ABarrierTakenAwayOtherwiseIsNotOpenedAgainAndAGoneBridgeStopsListening) {
    Bridge byHand = MakeBridge(1);
    Bridge gone = MakeBridge(2);
    Frame();
    const size_t listening = Home().LevelChanged().Count();
    // The controller isn't told. When level 1 then arrives it finds the barrier already inactive,
    // and must not start the sign's shrinking.
    byHand.barrier->SetActive(false);
    Home().SetLevel(1);
    Frames(40);
    EXPECT_TRUE(byHand.sign->IsActive());  // no opening: the sign stays
    EXPECT_FLOAT_EQ(SignScale(byHand), 1.0f);

    // Only the controller is destroyed; the barrier object lives on and can still be read after
    // level 2, which would have opened it.
    Engine::Object::DestroyNow(gone.controller);
    EXPECT_EQ(Home().LevelChanged().Count(), listening - 1);
    Home().SetLevel(2);
    EXPECT_TRUE(Shut(gone));
}

TEST_F(IslandTest, AShutBarrierCarvesTheWayAcrossUntilItOpens) {
    // Two shores joined by a walkway; the barrier stands on the walkway.
    SceneObject* land = SceneObject::Create("Land");
    land->AddComponent<Engine::NavigationSurface>();
    Box("West", land, {-6, -0.1f, 0}, {8, 0.2f, 8});
    Box("East", land, {6, -0.1f, 0}, {8, 0.2f, 8});
    // With a box one unit wide, the shores end at x = -2 and x = 2 and the walkway reaches from
    // -2.25 to 2.25, overlapping each by 0.25 so that the surface joins up. The barrier, 3 deep,
    // covers the walkway's depth of 2.
    Box("Walkway", land, {0, -0.1f, 0}, {4.5f, 0.2f, 2});
    MakeBridge(1, {0, 1, 0}, {1, 2, 3});
    Frame();
    auto& navigation = runtime->GetNavigation();
    std::vector<Vector3> corners;
    EXPECT_FALSE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
    Home().SetLevel(1);
    // The opened barrier's carving is undone over later frames, so the path is asked for only when
    // nothing is pending. The limit of ten frames keeps a stuck obstacle from hanging the test;
    // the path check then fails instead.
    for (int i = 0; i < 10 && navigation.ObstaclesPending(); ++i) {
        Frame();
    }
    EXPECT_TRUE(navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
}

TEST_F(IslandTest, TheNearestFreeBushIsTheOneAWalkOfTheListFinds) {
    // A field of bushes, some on the same spots (equal distances), a third
    // of them reserved and a few eaten, asked from points on and off it.
    std::vector<Vector3> places;
    // A fixed seed gives the same field and the same questions in every run.
    Engine::Random::Seed(21);
    for (int i = 0; i < 150; ++i) {
        places.emplace_back(Engine::Random::Between(-14.0f, 14.0f), 0.0f,
                            Engine::Random::Between(-14.0f, 14.0f));
    }
    // The copies get indices 150 and 151, twins of 3 and 40. In the first round 3 and 150 are both
    // unreserved (remainder 0 by 3), while 40 and 151 are both reserved (remainder 1).
    places.push_back(places[3]);
    places.push_back(places[40]);
    IslandController& island = Island(places);
    Frame();
    // Bushes and places are matched by index from here on, so a different count would make the
    // rest meaningless.
    ASSERT_EQ(island.bushControllers.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        Bush(i).isBusy = i % 3 == 1;
        if (i % 17 == 0) {
            for (size_t b = 0; b < Bush(i).BerryCount(); ++b) {
                Bush(i).Berry(b)->DestroyBerry();
            }
        }
    }
    MinionController& minion = Minion();
    Frame();
    MinionWalkState& walk = minion.WalkState();
    for (int q = 0; q < 400; ++q) {
        const Vector3 from(Engine::Random::Between(-25.0f, 25.0f),
                           Engine::Random::Between(0.0f, 2.0f),
                           Engine::Random::Between(-25.0f, 25.0f));
        // The minion's search is given only the list and measures from where the minion stands, so
        // it has to stand on the point the island is asked about.
        minion.GetTransform()->SetPosition(from);
        ASSERT_EQ(island.ClosestFreeBush(from), walk.GetClosestBush(island.bushControllers))
            << from.x << ", " << from.z;
    }
    // Few free, as in a crowd of minions: the told ones and one let go
    // quietly (as a minion lets go of its own before it chooses) are all
    // there is, the spots shared by two among them.
    for (size_t i = 0; i < places.size(); ++i) {
        // Leaves 3, 40, 77, 114 and 151 free, all of remainder 3 by 37. None of them was eaten
        // above. Bush 150 is now busy, so 3 is alone on its spot, while 40 and 151 still tie.
        Bush(i).SetBusyness(i % 37 != 3 && i != 40 && i != 151);
    }
    for (int q = 0; q < 200; ++q) {
        const Vector3 from(Engine::Random::Between(-25.0f, 25.0f), 0.0f,
                           Engine::Random::Between(-25.0f, 25.0f));
        const size_t let = static_cast<size_t>(q) % places.size();
        const bool held = Bush(let).isBusy;
        // Written straight to the flag, without SetBusyness, so the island hears nothing of it;
        // that is why the bush is passed along as the second argument. The old value is put back
        // the same way, as the bush may be one of the five already free.
        Bush(let).isBusy = false;
        minion.GetTransform()->SetPosition(from);
        ASSERT_EQ(island.ClosestFreeBush(from, &Bush(let)),
                  walk.GetClosestBush(island.bushControllers))
            << from.x << ", " << from.z << " with bush " << let << " let go";
        Bush(let).isBusy = held;
    }
    EXPECT_EQ(island.ClosestFreeBush(places[3]), &Bush(3));
    EXPECT_EQ(island.ClosestFreeBush(places[40]), &Bush(40));
    // On a spot shared by two bushes, the first of the list.
    for (size_t i = 0; i < places.size(); ++i) {
        Bush(i).isBusy = false;
    }
    EXPECT_EQ(island.ClosestFreeBush(places[40]), &Bush(40));
    // None free: none.
    for (size_t i = 0; i < places.size(); ++i) {
        // Again only the flags change, so the island must look at them when asked and not rely on
        // what it was last told.
        Bush(i).isBusy = true;
    }
    EXPECT_EQ(island.ClosestFreeBush({0, 0, 0}), nullptr);
}

class TreeSwingerTest : public Testing::EngineFixture {
protected:
    // The trees sway for a display.
    TreeSwingerTest() { Engine::Application::SetHeadless(false); }
    // The setting is static and outlives the fixture, so it is put back for the tests that follow.
    ~TreeSwingerTest() override { Engine::Application::SetHeadless(true); }
    TreeSwinger& Trees(int count) {
        SceneObject* root = SceneObject::Create("Trees");
        for (int i = 0; i < count; ++i) {
            SceneObject* tree = SceneObject::Create("Tree", root->GetTransform());
            SceneObject::Create("Crown", tree->GetTransform());  // not a tree of its own
        }
        // Added last, when the trees are already in place below the root. The caller still fills
        // in the settings before the first frame.
        return *root->AddComponent<TreeSwinger>();
    }
    static Engine::Quaternion Expected(float x, float y) {
        return Engine::QuaternionFromEuler({x, y, 0});
    }
    static void ExpectRotation(const Engine::Transform& tree, const Engine::Quaternion& want) {
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1;
        // its absolute value is compared.
        EXPECT_NEAR(std::abs(glm::dot(tree.Rotation(), want)), 1.0f, 1e-5f);
    }
};

TEST_F(TreeSwingerTest, WithoutRandomnessEveryTreeSwaysAlikeFacingTheWind) {
    TreeSwinger& swinger = Trees(3);
    swinger.swingSpeedX = 2.0f;
    swinger.swingMaxAngleX = 10.0f;
    swinger.swingMaxAngleY = 25.0f;  // not used: no swinging about y
    swinger.direction = 30.0f;
    Frames(20);
    ASSERT_EQ(swinger.trees.size(), 3u);
    const float t = Engine::Time::SinceStart();
    for (const SwingingTree& tree : swinger.trees) {
        // The sway is about x and the direction is a fixed turn about y. At t = 0.5, for instance,
        // x is 10 * sin(1), about 8.4 degrees, and y stays 30.
        ExpectRotation(*tree.tree, Expected(10.0f * std::sin(t * 2.0f), 30.0f));
    }
}

TEST_F(TreeSwingerTest, WithNobodyToSeeThemTheTreesStandAndSwayAgainWhereTheClockSays) {
    TreeSwinger& swinger = Trees(2);
    swinger.swingSpeedX = 2.0f;
    swinger.swingMaxAngleX = 10.0f;
    Engine::Application::SetHeadless(true);
    Frames(20);
    for (const SwingingTree& tree : swinger.trees) {
        ExpectRotation(*tree.tree, Expected(0.0f, 0.0f));
    }
    Engine::Application::SetHeadless(false);
    // One frame is enough to catch up, because the angle comes from the clock's absolute time and
    // isn't added up frame by frame.
    Frame();
    const float t = Engine::Time::SinceStart();
    for (const SwingingTree& tree : swinger.trees) {
        ExpectRotation(*tree.tree, Expected(10.0f * std::sin(t * 2.0f), 0.0f));
    }
}

TEST_F(TreeSwingerTest, EachTreeTakesItsShareOfTheRandomnessAndCanSwayAboutTheVertical) {
    TreeSwinger& swinger = Trees(12);
    swinger.swingSpeedX = 1.0f;
    swinger.swingSpeedRandomnessX = 0.5f;
    swinger.swingSpeedY = 3.0f;
    swinger.swingMaxAngleX = 5.0f;
    swinger.swingMaxAngleRandomnessX = 2.0f;
    swinger.swingMaxAngleY = 8.0f;
    swinger.direction = 90.0f;
    swinger.directionRandomness = 20.0f;
    swinger.enableYAxisSwinging = true;
    Frames(30);
    // Both start outside the possible speeds of 0.5 to 1.5, so the first tree replaces them.
    float lowest = 10.0f, highest = -10.0f;
    for (const SwingingTree& tree : swinger.trees) {
        // Each value lies within its base plus or minus its randomness: speed 1 ± 0.5, angle 5 ±
        // 2, direction 90 ± 20. The speed about y has no randomness set and stays exactly 3.
        EXPECT_GE(tree.speedX, 0.5f);
        EXPECT_LE(tree.speedX, 1.5f);
        EXPECT_FLOAT_EQ(tree.speedY, 3.0f);
        EXPECT_GE(tree.maxAngleX, 3.0f);
        EXPECT_LE(tree.maxAngleX, 7.0f);
        EXPECT_GE(tree.direction, 70.0f);
        EXPECT_LE(tree.direction, 110.0f);
        lowest = std::min(lowest, tree.speedX);
        highest = std::max(highest, tree.speedX);
        const float t = Engine::Time::SinceStart();
        // With swinging about y switched on, the y angle is the sine alone; the tree's direction
        // of 70 to 110 doesn't enter into it.
        ExpectRotation(*tree.tree, Expected(tree.maxAngleX * std::sin(t * tree.speedX),
                                            8.0f * std::sin(t * 3.0f)));
    }
    EXPECT_GT(highest - lowest, 0.1f);  // not all alike
}

}  // namespace
