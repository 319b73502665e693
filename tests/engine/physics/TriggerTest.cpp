/*
 * Builds small scenes of volumes, advances the physics one step at a time and compares the
 * reported overlaps with the expected ones. Listeners on the objects append a line of text to one
 * shared list as enter and exit events arrive, and a test empties that list at each look, so it
 * compares only what happened since the look before. The usual order is to place volumes, step,
 * take the events, change something and step again. The later tests also read the world's own
 * counters and hold the overlap count against a plain test of every pair.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::BoxVolume;
using Engine::CapsuleVolume;
using Engine::SceneObject;
using Engine::SphereVolume;
using Engine::Vector3;

// One list for all listeners, so the order of events between objects is compared too, not only
// what each one heard.
std::vector<std::string> g_events;

// Records what its object hears.
class Listener : public Engine::Component {
protected:
    // The hearer comes first in the line: "zone enter walker" means that zone was told of walker.
    void OnTriggerEntered(Engine::Volume* other) override {
        g_events.push_back(Owner()->Name() + " enter " + Name(other));
    }
    void OnTriggerLeft(Engine::Volume* other) override {
        g_events.push_back(Owner()->Name() + " exit " + Name(other));
    }

private:
    // The other volume may be null; the line then says "gone" instead of asking it for an owner.
    static std::string Name(Engine::Volume* c) { return c ? c->Owner()->Name() : "gone"; }
};

class TriggerTest : public Testing::EngineFixture {
protected:
    // The list outlives each fixture, so lines left by an earlier test are dropped here.
    TriggerTest() { g_events.clear(); }

    // Returns the volume; the object is reached through Owner(). A test may still set the shape,
    // layer and reactsTo afterwards, as long as it does so before the step that should see them.
    template <class T>
    T* Make(const char* name, Vector3 at, bool trigger) {
        SceneObject* node = SceneObject::Create(name);
        node->GetTransform()->SetPosition(at);
        node->AddComponent<Listener>();
        T* volume = node->AddComponent<T>();
        volume->trigger = trigger;
        return volume;
    }
    // Hands the list out and leaves an empty one behind, so the next call shows only newer events.
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
    void Step() { Frame(0.02f); }  // exactly one physics step

    // Bound while the fixture is being built, which needs the base class to have made the runtime
    // by then.
    Engine::PhysicsWorld& physics = runtime->GetPhysics();
};

using Events = std::vector<std::string>;

TEST_F(TriggerTest, EnterAndExitReachBothObjectsAsOneMoves) {
    auto* zone = Make<SphereVolume>("zone", {0, 0, 0}, true);
    zone->radius = 1.0f;
    auto* walker = Make<CapsuleVolume>("walker", {5, 0, 0}, false);
    Step();
    EXPECT_TRUE(Take().empty());
    walker->GetTransform()->SetPosition({1.2f, 0, 0});  // capsule radius 0.5 reaches in
    Step();
    EXPECT_EQ(Take(), (Events{"zone enter walker", "walker enter zone"}));  // older volume first
    Step();
    EXPECT_TRUE(Take().empty());  // staying in says nothing
    // The capsule's near side is now at 1.6 - 0.5 = 1.1, just past the zone's radius of 1. At 1.2
    // it was at 0.7, well inside.
    walker->GetTransform()->SetPosition({1.6f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Events{"zone exit walker", "walker exit zone"}));
}

// A pair needs at least one trigger to be reported, and here neither box is one.
TEST_F(TriggerTest, TwoSolidCollidersReportNothing) {
    Make<BoxVolume>("a", {0, 0, 0}, false);
    Make<BoxVolume>("b", {0.5f, 0, 0}, false);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, DeactivatedOrDestroyedObjectsStopReportingAndTheOtherHearsExit) {
    auto* zone = Make<BoxVolume>("zone", {0, 0, 0}, true);
    zone->size = {4, 4, 4};
    auto* a = Make<SphereVolume>("a", {1, 0, 0}, false);
    auto* b = Make<SphereVolume>("b", {-1, 0, 0}, false);
    Step();
    // Drops the enter events, so that the next look shows only what the deactivation causes.
    Take();
    a->Owner()->SetActive(false);
    EXPECT_EQ(Take(), (Events{"zone exit a"}));  // at once, to the side still there
    Step();
    EXPECT_TRUE(Take().empty());
    Engine::Object::DestroyNow(b->Owner());
    EXPECT_EQ(Take(), (Events{"zone exit b"}));
    // The exits above were read without a step between; the return is read after one, when the
    // pair is found anew and both sides hear it.
    a->Owner()->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Events{"zone enter a", "a enter zone"}));
    // A disabled volume is gone for the pair, like a deactivated object.
    zone->SetEnabled(false);
    EXPECT_EQ(Take(), (Events{"a exit zone"}));
}

TEST_F(TriggerTest, RotatedBoxesAndCapsulesOverlapByTheirRealShape) {
    auto* box = Make<BoxVolume>("box", {0, 0, 0}, true);
    box->size = {4, 0.2f, 0.2f};
    // The bar lies along the line x = y with its tips near (1.41, 1.41) and (-1.41, -1.41), and
    // its bounds reach about 1.48 each way. Both spheres sit 1.84 from the centre, but onBar is on
    // the bar's axis, while corner is square to it and far beyond the bar's half thickness of 0.1
    // plus its own radius of 0.3.
    box->GetTransform()->SetAngles({0, 0, 45});  // a thin diagonal bar
    auto* corner = Make<SphereVolume>("corner", {1.3f, -1.3f, 0}, false);
    corner->radius = 0.3f;
    auto* onBar = Make<SphereVolume>("onBar", {1.3f, 1.3f, 0}, false);
    onBar->radius = 0.3f;
    Step();
    // Both inside the bar's bounds; only one touches the bar itself.
    EXPECT_EQ(Take(), (Events{"box enter onBar", "onBar enter box"}));
}

TEST_F(TriggerTest, AZoneTooBigForTheGridAndAVolumeMovingTogetherStayInside) {
    // Made before the zone, so its line comes first below: age sets the order, not which of the
    // two is the trigger.
    auto* walker = Make<SphereVolume>("walker", {0, 0, 0}, false);
    auto* zone = Make<BoxVolume>("zone", {0, 0, 0}, true);
    zone->size = {60, 2, 60};
    Step();
    EXPECT_EQ(Take(), (Events{"walker enter zone", "zone enter walker"}));
    // Both volumes move, yet the zone still reaches 30 to each side in x and z. A move that keeps
    // the overlap must not show up as an exit and a new enter.
    walker->GetTransform()->SetPosition({1, 0, 0});
    zone->GetTransform()->SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, ADestroyDuringTheEventsIsReportedAfterThem) {
    auto* zone = Make<SphereVolume>("zone", {0, 0, 0}, true);
    auto* a = Make<SphereVolume>("a", {0.2f, 0, 0}, false);
    auto* b = Make<SphereVolume>("b", {-0.2f, 0, 0}, false);
    struct Killer : Engine::Component {
        Engine::SceneObject* victim = nullptr;

    protected:
        void OnTriggerEntered(Engine::Volume*) override {
            if (victim) {
                // The victim is set to null before the destroy runs, so a further enter event
                // cannot destroy the same object twice.
                Engine::Object::DestroyNow(std::exchange(victim, nullptr));
            }
        }
    };
    a->Owner()->AddComponent<Killer>()->victim = b->Owner();
    (void)zone;
    Step();
    const Events events = Take();
    // Only this line is demanded. Which events about b were still heard is left open, since b goes
    // while events are being handed out.
    EXPECT_NE(std::find(events.begin(), events.end(), "a enter zone"), events.end());
    // The zone and a remain; the destroyed volume no longer counts.
    EXPECT_EQ(physics.VolumeCount(), 2u);
    Step();
    EXPECT_TRUE(Take().empty());
}

}  // namespace

// Layers and what each volume reacts to: a pair is looked at only when each
// of the two reacts to the other's layer; none named is the common layer,
// none listed reacts to every layer.
TEST_F(TriggerTest, APairReactsOnlyWhenEachReactsToTheOthersLayer) {
    struct Case {
        const char* layerA;
        std::vector<std::string> reactsA;
        const char* layerB;
        std::vector<std::string> reactsB;
        bool pair;
    };
    // Both lists must agree. In the fifth row the unnamed volume reacts to everything, but Hoover
    // lists only Bush, so there is no pair. In the last row each Zone lists Zone, so two of a kind
    // do pair.
    const std::vector<Case> cases = {
        {"", {}, "", {}, true},
        {"Hoover", {"Bush"}, "Bush", {}, true},
        {"Hoover", {"Bush"}, "Bush", {"Hoover"}, true},
        {"Hoover", {"Bush"}, "Hoover", {"Bush"}, false},  // a crowd of hoovers
        {"Hoover", {"Bush"}, "", {}, false},
        {"Bush", {"Hoover"}, "Character", {}, false},
        {"Zone", {"Character"}, "Character", {}, true},
        {"Zone", {"Zone", "Character"}, "Zone", {"Zone"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layerA) + " / " + c.layerB);
        // Both are triggers and overlap, so the layers alone decide the result.
        auto* a = Make<SphereVolume>("a", {0, 0, 0}, true);
        auto* b = Make<SphereVolume>("b", {0.5f, 0, 0}, true);
        a->layer = c.layerA;
        a->reactsTo = c.reactsA;
        b->layer = c.layerB;
        b->reactsTo = c.reactsB;
        Step();
        EXPECT_EQ(!Take().empty(), c.pair);
        EXPECT_EQ(physics.OverlapCount(), c.pair ? 1u : 0u);
        // Destroying one of a pair can make the other hear an exit, hence the Take() after both
        // are gone: the next row starts with no volumes and no events.
        Engine::Object::DestroyNow(a->Owner());
        Engine::Object::DestroyNow(b->Owner());
        Take();
    }
}

// Hundreds of volumes of mixed sizes and layers walking about: whatever
// width the cells take from them, the pairs are those a test of every pair
// finds, and a crowd that reacts to nobody in it costs no shape test.
TEST_F(TriggerTest, CellsFitTheVolumesAndFindEveryPairATestOfAllWouldFind) {
    // A fixed seed makes places, sizes and moves repeat from run to run, so a failing step can be
    // met again.
    Engine::Random::Seed(11);
    std::vector<Engine::Volume*> volumes;
    const char* layers[] = {"", "Hoover", "Bush", "Character"};
    auto place = [] {
        return Vector3(Engine::Random::Between(-20.0f, 20.0f), 0,
                       Engine::Random::Between(-20.0f, 20.0f));
    };
    for (int i = 0; i < 300; ++i) {
        Engine::Volume* volume = nullptr;
        if (i % 10 == 0) {
            auto* box = Make<BoxVolume>("box", place(), i % 20 == 0);
            box->size = {Engine::Random::Between(1.0f, 9.0f), 2,
                         Engine::Random::Between(1.0f, 9.0f)};
            volume = box;
        } else {
            auto* sphere = Make<SphereVolume>("sphere", place(), i % 3 != 0);
            sphere->radius = Engine::Random::Between(0.2f, 1.0f);
            volume = sphere;
        }
        volume->layer = layers[i % 4];
        // Volumes on the Hoover layer react to Bush only; of the others, each seventh gets the
        // longer list. So 21 takes the first branch, 28 the second, and 2 keeps an empty list that
        // reacts to all.
        if (i % 4 == 1) {
            volume->reactsTo = {"Bush"};
        } else if (i % 7 == 0) {
            volume->reactsTo = {"Hoover", "Character"};
        }
        volumes.push_back(volume);
    }
    const auto reacts = [](const Engine::Volume& v, const std::string& layer) {
        return v.reactsTo.empty() ||
               std::find(v.reactsTo.begin(), v.reactsTo.end(), layer) != v.reactsTo.end();
    };
    // The reference count: each pair is looked at once, as j starts past i. It reads the vector by
    // reference, so volumes added later are counted too, and all pointers in it must still be
    // alive.
    const auto expected = [&] {
        size_t pairs = 0;
        for (size_t i = 0; i < volumes.size(); ++i) {
            for (size_t j = i + 1; j < volumes.size(); ++j) {
                Engine::Volume& a = *volumes[i];
                Engine::Volume& b = *volumes[j];
                pairs += (a.trigger || b.trigger) && reacts(a, b.layer) && reacts(b, a.layer) &&
                         Engine::Intersects(a, b);
            }
        }
        return pairs;
    };
    Step();
    EXPECT_LT(physics.CellSize(), 4.0f);  // the middle volume is small
    for (int step = 0; step < 40; ++step) {
        // At most 60 of the 300 volumes move in a round, so pairs that stay put are checked along
        // with those that form and part.
        for (int k = 0; k < 60; ++k) {
            Engine::Volume* v = volumes[static_cast<size_t>(Engine::Random::Between(0, 300))];
            v->GetTransform()->SetPosition(v->GetTransform()->Position() +
                                           Vector3(Engine::Random::Between(-1.5f, 1.5f), 0,
                                                   Engine::Random::Between(-1.5f, 1.5f)));
        }
        Step();
        ASSERT_EQ(physics.OverlapCount(), expected()) << "step " << step;
    }
    // Many big ones join: the cells widen, and the pairs stay right.
    for (int i = 0; i < 400; ++i) {
        auto* zone = Make<BoxVolume>("zone", place(), true);
        // With these, 400 of the 700 volumes are 12 wide, so the middle one is now big. The zones
        // are on the unnamed layer and list only Character, so they never pair with each other.
        zone->size = {12, 2, 12};
        zone->reactsTo = {"Character"};
        volumes.push_back(zone);
    }
    const float small = physics.CellSize();
    Step();
    EXPECT_GT(physics.CellSize(), small);
    EXPECT_EQ(physics.OverlapCount(), expected());

    // A crowd of hoovers on one spot, reacting to bushes only, walking.
    for (Engine::Volume* v : volumes) {
        Engine::Object::DestroyNow(v->Owner());
    }
    // The pointers in volumes are dead from here on, so expected() must not be called again.
    std::vector<SphereVolume*> crowd;
    for (int i = 0; i < 100; ++i) {
        auto* hoover = Make<SphereVolume>("hoover", {0.01f * i, 0, 0}, true);
        hoover->layer = "Hoover";
        hoover->reactsTo = {"Bush"};
        crowd.push_back(hoover);
    }
    // The one layer the hoovers react to is present, but at x = 30 it is far from the crowd, which
    // ends near x = 1.
    Make<SphereVolume>("bush", {30, 0, 0}, false)->layer = "Bush";
    Step();
    // The counter runs on across steps, so it is read before the walk and compared after it. No
    // growth means the layers ruled the pairs out before any shape was tested.
    const uint64_t tests = physics.ShapeTests();
    for (SphereVolume* hoover : crowd) {
        hoover->GetTransform()->SetPosition(hoover->GetTransform()->Position() +
                                            Vector3(0.1f, 0, 0));
    }
    Step();
    EXPECT_EQ(physics.ShapeTests(), tests);
    EXPECT_EQ(physics.OverlapCount(), 0u);
}
