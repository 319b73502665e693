// Minions on a small island: which bush each takes, the round home when the
// backpack is full, and what a minion does in the frames between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/objects/Object.h"
#include "game/buildings/MinionBuildingView.h"
#include "tests/support/FailureOf.h"
#include "tests/support/IslandFixture.h"
#include "tests/support/SetField.h"

namespace {

using Engine::Vector3;

class MinionsTest : public Testing::IslandFixture {
protected:
    static float Velocity(MinionController& minion) {
        return minion.GetComponent<Engine::Animator>()->Parameter("Velocity");
    }
    static Vector3 Where(MinionController& minion) { return minion.GetTransform()->Position(); }
};

TEST_F(MinionsTest, TwoMinionsTakeTwoDifferentBushesAndANearerOneFirst) {
    Island({{3, 0, 0}, {-1, 0, 0}, {8, 0, 8}});
    MinionController& first = Minion();
    MinionController& second = Minion();
    Frames(2);
    // The first reserves the nearest before the second chooses.
    EXPECT_EQ(first.WalkState().ClosestBush(), &Bush(1));
    EXPECT_EQ(second.WalkState().ClosestBush(), &Bush(0));
    EXPECT_TRUE(Bush(0).isBusy && Bush(1).isBusy);
    EXPECT_FALSE(Bush(2).isBusy);
    EXPECT_LT(glm::distance(first.Agent()->Destination(), Bush(1).GetTransform()->Position()),
              0.3f);
    EXPECT_LT(glm::distance(second.Agent()->Destination(), Bush(0).GetTransform()->Position()),
              0.3f);

    // Each one picks its own bush once there.
    ASSERT_TRUE(Until([&] { return first.Backpack()->CurrentJuice() > 0; }, 10));
    ASSERT_TRUE(Until([&] { return second.Backpack()->CurrentJuice() > 0; }, 10));
    EXPECT_LT(glm::distance(Where(first), Bush(1).GetTransform()->Position()), 1.6f);
    EXPECT_LT(glm::distance(Where(second), Bush(0).GetTransform()->Position()), 1.6f);
}

TEST_F(MinionsTest, WithEveryBushTakenOrEatenAMinionWaitsAndChoosesAgain) {
    Island({{3, 0, 0}, {-3, 0, 0}});
    Frame();
    for (size_t i = 0; i < Bush(1).BerryCount(); ++i) {
        Bush(1).Berry(i)->DestroyBerry();  // eaten
    }
    MinionController& first = Minion();
    MinionController& second = Minion();
    Frames(2);
    EXPECT_EQ(first.WalkState().ClosestBush(), &Bush(0));
    EXPECT_EQ(second.WalkState().ClosestBush(), nullptr);
    EXPECT_FALSE(Bush(1).isBusy);
    EXPECT_FALSE(second.Agent()->HasDestination());
    // Nothing to head for: no turning, no "Velocity", even when pushed aside.
    second.Agent()->Move({0.5f, 0, 0});
    Frame();
    EXPECT_EQ(Velocity(second), 0.0f);

    // The first one goes and leaves its bush: the second takes it at once.
    Engine::Object::DestroyNow(first.Owner());
    Frame();
    EXPECT_EQ(second.WalkState().ClosestBush(), &Bush(0));
    EXPECT_TRUE(second.Agent()->HasDestination());
}

// More minions than bushes, small backpacks, berries growing back: minions
// wait for a bush, are let go to, take freed ones. Every choice, made when
// the hoover asks, is the one a walk of the whole list would make then (the
// nearest free bush, the first of equals), whether the minion searched or
// knew there was nothing to find.
TEST_F(MinionsTest, EveryChoiceIsTheNearestFreeBushEvenWithoutASearch) {
    std::vector<Vector3> places;
    Engine::Random::Seed(5);
    for (int i = 0; i < 10; ++i) {
        places.emplace_back(Engine::Random::Between(-12.0f, 12.0f), 0.0f,
                            Engine::Random::Between(-12.0f, 12.0f));
    }
    places.push_back(places[2]);  // two bushes on one spot
    IslandController& island = Island(places);
    for (const auto& bush : island.bushControllers) {
        bush->cooldownTime = 4;
    }
    std::vector<MinionController*> minions;
    std::vector<Engine::Connection> checks;
    int chosen = 0, waited = 0, woken = 0;
    for (int m = 0; m < 24; ++m) {
        MinionController& minion = Minion(/*capacity=*/m % 2 ? 10 : 25);
        minions.push_back(&minion);
        // After the minion's own answer to its hoover.
        checks.push_back(minion.Hoover()->OnSelectedBushEmpty().Add(
            Engine::Delegate<>::Kept([&, walk = &minion.WalkState(), was = false]() mutable {
                BushController* bush = walk->ClosestBush();
                if (bush) {
                    bush->isBusy = false;  // as it was when the minion chose
                }
                EXPECT_EQ(walk->GetClosestBush(island.bushControllers), bush);
                if (bush) {
                    bush->isBusy = true;
                }
                ++(bush ? chosen : waited);
                woken += bush && was;
                was = !bush;
            })));
    }
    const uint64_t searches = island.Searches();
    Seconds(40);
    EXPECT_GT(chosen, 100);
    EXPECT_GT(waited, 1000) << "the minions always found a bush";
    EXPECT_GT(woken, 5) << "no waiting minion took a bush freed later";
    EXPECT_LT(island.Searches() - searches, static_cast<uint64_t>(chosen + waited) / 2)
        << "the waiting minions searched all the same";
}

TEST_F(MinionsTest, ABackpackFullInTheMiddleOfABushGoesHomeUnloadsOnceAndComesBack) {
    Island({{0, 0, 0}});
    // Room for one berry and part of the next; the bonus rides on each.
    MinionController& minion = Minion(/*capacity=*/7, /*bonus=*/1);
    Backpack& backpack = *minion.Backpack();
    const uint32_t before = JuiceBalance();
    ASSERT_TRUE(Until([&] { return backpack.CurrentJuice() == 7; }, 20));
    EXPECT_EQ(JuiceBalance(), before);  // nothing reaches the balance on the way
    // The hoover lets the bush go with a berry still on it and the minion
    // turns home.
    Frames(2);
    EXPECT_EQ(minion.Hoover()->BushesInRangeCount(), 0u);
    EXPECT_TRUE(Bush(0).HasReadyBerries());
    EXPECT_EQ(minion.WalkState().CurrentPoint(), kSpawn);

    ASSERT_TRUE(Until([&] { return backpack.CurrentJuice() == 0; }, 20));
    EXPECT_LT(glm::distance(Where(minion), kSpawn), MinionWalkState::kArrival);
    EXPECT_EQ(JuiceBalance(), before + 7);
    // Credited once, then back to the bush for its last berry.
    Frames(30);
    EXPECT_EQ(JuiceBalance(), before + 7);
    EXPECT_EQ(minion.WalkState().CurrentPoint(), Bush(0).GetTransform()->Position());
    ASSERT_TRUE(Until([&] { return backpack.CurrentJuice() == 6; }, 20));
    EXPECT_FALSE(Bush(0).HasReadyBerries());
}

TEST_F(MinionsTest, SpeedInAFrameOfNoTimeIsZeroAndNoWayToFaceKeepsTheHeading) {
    Island({{4, 0, 0}});
    MinionController& minion = Minion();
    // Its first speed is from where it stood (a step onto the mesh at
    // most), not from the world's origin six metres away: 360 a second.
    Frames(2);
    EXPECT_LT(Velocity(minion), 10.0f);
    Frames(18);
    ASSERT_EQ(minion.WalkState().ClosestBush(), &Bush(0));
    EXPECT_GT(Velocity(minion), 1.0f);  // walking at about its speed of 2
    EXPECT_LT(Velocity(minion), 3.0f);
    Vector3 way = Bush(0).GetTransform()->Position() - Where(minion);
    way.y = 0;
    EXPECT_GT(glm::dot(minion.GetTransform()->Forward(), glm::normalize(way)), 0.99f);

    minion.Agent()->Move({0.3f, 0, 0});
    Frame(0.0f);
    EXPECT_EQ(Velocity(minion), 0.0f);

    // Straight above the point it heads for, it keeps the way it faced.
    const Engine::Quaternion heading = Engine::QuaternionFromEuler({0, 30, 0});
    minion.GetTransform()->SetRotation(heading);
    minion.GetTransform()->SetPosition(Bush(0).GetTransform()->Position() + Vector3(0, 1, 0));
    minion.WalkState().Tick();
    const Engine::Quaternion now = minion.GetTransform()->Rotation();
    EXPECT_NEAR(std::abs(glm::dot(now, heading)), 1.0f, 1e-5f);
}

TEST_F(MinionsTest, AMinionThatGoesStopsAnsweringItsHooverAndFreesItsBush) {
    Island({{3, 0, 0}});
    MinionController& minion = Minion();
    Frames(2);
    auto* hoover = minion.Hoover();
    ASSERT_EQ(hoover->OnSelectedBushEmpty().Count(), 1u);
    ASSERT_TRUE(Bush(0).isBusy);
    // Its hoover stays (a part of a minion taken away by hand) and asks on.
    Engine::Object::DestroyNow(&minion);
    EXPECT_EQ(hoover->OnSelectedBushEmpty().Count(), 0u);
    EXPECT_FALSE(Bush(0).isBusy);
    Frames(3);
    EXPECT_FALSE(Bush(0).isBusy);
}

// The building's view keeps its minions as its level says.
class MinionUpkeepTest : public Testing::IslandFixture {
protected:
    using View = Zembrin::Bramblewick::Buildings::MinionBuildingView;
    MinionUpkeepTest() { Island({{4, 0, 0}, {-4, 0, 0}, {0, 0, 4}}); }
    // A view of the first minion building, its door at the spawn point.
    View& MakeView(const char* minionTemplate = "Minion.json") {
        Engine::SceneObject* hut = Engine::SceneObject::Create("Hut");
        hut->SetActive(false);
        auto* view = hut->AddComponent<View>();
        EXPECT_TRUE(Testing::SetField(*view, "_userCarrier", &Carrier()));
        EXPECT_TRUE(Testing::SetField(*view, "_minionsSpawnTransform", Engine::Ref(spawn)));
        EXPECT_TRUE(Testing::SetField(*view, "_islandController", Engine::Ref(island_)));
        if (minionTemplate) {
            EXPECT_TRUE(Testing::SetField(*view, "_minionController",
                                          database.Load<Engine::Template>(minionTemplate)));
        }
        view->minionSpeed = 2.5f;
        view->minionDamage = 1.0f;
        view->maxCapacity = 12;
        hut->SetActive(true);
        return *view;
    }
    Zembrin::Bramblewick::Content::Buildings::MinionBuilding& Hut() {
        return *Buildings().MinionBuildings().at(0);
    }
};

TEST_F(MinionUpkeepTest, TheLevelSaysHowManyMinionsWorkAndWithWhatBonus) {
    Hut().SetLevel(1);  // one minion, a bonus of 5
    View& view = MakeView();
    ASSERT_EQ(view.MinionCount(), 1u);
    MinionController& first = *view.Minion(0);
    EXPECT_EQ(first.GetTransform()->Parent(), spawn);
    EXPECT_EQ(first.Hoover()->MinionHarvestBonus(), 5u);
    EXPECT_FLOAT_EQ(first.Hoover()->Damage(), 1.0f);
    EXPECT_EQ(first.Backpack()->Capacity(), 12u);
    EXPECT_FLOAT_EQ(first.Agent()->speed, 2.5f);
    EXPECT_EQ(first.WalkState().SpawnPosition(), kSpawn);
    EXPECT_EQ(first.GetIsland(), island_);

    Hut().SetLevel(2);  // two, a bonus of 8: one new, the old one raised
    ASSERT_EQ(view.MinionCount(), 2u);
    EXPECT_EQ(view.Minion(0), &first);
    EXPECT_EQ(first.Hoover()->MinionHarvestBonus(), 8u);
    EXPECT_EQ(view.Minion(1)->Hoover()->MinionHarvestBonus(), 8u);
    Hut().SetLevel(2);
    Hut().SetLevel(1);  // never fewer
    EXPECT_EQ(view.MinionCount(), 2u);
    EXPECT_EQ(first.Hoover()->MinionHarvestBonus(), 5u);

    // They go to work: two minions, two bushes.
    Frames(3);
    EXPECT_NE(first.WalkState().ClosestBush(), nullptr);
    EXPECT_NE(view.Minion(1)->WalkState().ClosestBush(), first.WalkState().ClosestBush());

    // A view that goes no longer follows the level.
    ASSERT_EQ(spawn->ChildCount(), 2u);
    Engine::Object::DestroyNow(&view);
    EXPECT_EQ(Hut().LevelChanged().Count(), 0u);
    Hut().SetLevel(2);
    EXPECT_EQ(spawn->ChildCount(), 2u);
}

TEST_F(MinionUpkeepTest, AViewWithoutAWorkingMinionTemplateSaysWhyAndTheLevelStays) {
    struct Case {
        const char* minionTemplate;
        const char* told;
    };
    const Case cases[] = {
        {nullptr, "no minion template"},
        {"IslandBush.json", "no minion template"},  // no minion controller on it
        {"BrokenMinion.json", "needs its navigation agent, hoover and backpack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minionTemplate ? c.minionTemplate : "none");
        log.Sink().Clear();
        Hut().SetLevel(0);
        View& view = MakeView(c.minionTemplate);
        EXPECT_EQ(view.MinionCount(), 0u);  // none wanted yet, none missing
        Hut().SetLevel(1);
        EXPECT_EQ(view.MinionCount(), 0u);
        Frame();
        EXPECT_EQ(spawn->ChildCount(), 0u);
        bool told = false;
        for (const auto& entry : log.Entries()) {
            told = told || (entry.level == Engine::LogLevel::Error &&
                            entry.text.find(c.told) != std::string::npos &&
                            entry.contextName.find("Hut") != std::string::npos);
        }
        EXPECT_TRUE(told);
        EXPECT_EQ(Hut().Level(), 1u);
        Engine::Object::DestroyNow(view.Owner());
    }
}

// The island makes the crowd room for every walker it can hold, as the
// huts' level tables say (hut A keeps up to 2 minions, hut B 1, and the
// character walks too), whatever the huts' levels at load; a minion that
// still finds no room under a small maxAgents is told, with the room.
class IslandCrowdTest : public Testing::BuildingsFixture {};

TEST_F(IslandCrowdTest, IsSizedFromTheLevelTablesAndAMinionWithoutRoomIsTold) {
    using Zembrin::Bramblewick::Buildings::MinionBuildingView;
    struct Case {
        int maxAgents;
        int room;
    };
    for (const Case& c : {Case{128, 4}, Case{3, 3}}) {
        SCOPED_TRACE(c.maxAgents);
        log.Sink().Clear();
        auto& huts = Buildings().MinionBuildings();
        huts.at(0)->SetLevel(0);
        huts.at(1)->SetLevel(1);
        scene = database.Load<Engine::SceneAsset>("CrowdScene.json")->Clone(*world(), true);
        // Before the surface starts, as a scene file would say it.
        Find("Island")->GetComponent<Engine::NavigationSurface>()->maxAgents = c.maxAgents;
        Frame();
        EXPECT_EQ(runtime->GetNavigation().CrowdRoom(), c.room);
        EXPECT_EQ(log.Sink().Contains(Engine::LogLevel::Warning,
                                      "The scene expects 4 walkers but the navigation surface's "
                                      "maxAgents is 3: 1 of them"),
                  c.maxAgents == 3);

        huts.at(0)->SetLevel(2);
        Frames(30);
        auto& a = Get<MinionBuildingView>("Island/Hut A");
        ASSERT_EQ(a.MinionCount(), 2u);
        const Engine::NavigationAgent* last = a.Minion(1)->Agent();
        EXPECT_EQ(last->WaitsForRoom(), c.maxAgents == 3);
        const bool told = std::any_of(log.Entries().begin(), log.Entries().end(), [&](auto& e) {
            return e.level == Engine::LogLevel::Warning && e.context == last &&
                   e.text.find(
                       "No room in the navigation crowd for this walker: all 3 places "
                       "are taken") != std::string::npos;
        });
        EXPECT_EQ(told, c.maxAgents == 3);
        EXPECT_TRUE(a.Minion(0)->Agent()->IsOnMesh());
        world()->DestroyScene(scene);
        Frame();
    }
}

}  // namespace
