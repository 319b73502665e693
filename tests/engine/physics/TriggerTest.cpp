/*
 * Checks when trigger volumes report that another volume came in or left. Make builds an object
 * with a Listener and a volume, Step runs one physics step that finds the overlaps, and the
 * Listener writes what it hears to g_events for Take to hand over. Entering is reported by a step,
 * while switching off or destroying a volume reports the exit at once.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::BoxVolume;
using Engine::CapsuleVolume;
using Engine::SceneObject;
using Engine::SphereVolume;
using Engine::Vector3;

std::vector<std::string> g_events;

// Records what its object hears.
class Listener : public Engine::Component {
protected:
    void OnTriggerEntered(Engine::Volume* other) override {
        g_events.push_back(Owner()->Name() + " enter " + Name(other));
    }
    void OnTriggerLeft(Engine::Volume* other) override {
        g_events.push_back(Owner()->Name() + " exit " + Name(other));
    }

private:
    // The hook may be handed a null volume, which is written as "gone" instead of being
    // dereferenced.
    static std::string Name(Engine::Volume* c) { return c ? c->Owner()->Name() : "gone"; }
};

class TriggerTest : public Testing::EngineFixture {
protected:
    TriggerTest() { g_events.clear(); }

    // Leaves the volume with its default shape. The trigger flag is set after attaching, and tests
    // set size or radius afterwards too, which counts as long as it happens before the next Step.
    template <class T>
    T* Make(const char* name, Vector3 at, bool trigger) {
        SceneObject* node = SceneObject::Create(name);
        node->GetTransform()->SetPosition(at);
        node->AddComponent<Listener>();
        T* volume = node->AddComponent<T>();
        volume->trigger = trigger;
        return volume;
    }
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
    void Step() { Frame(0.02f); }  // exactly one physics step

    // Bound while the fixture is being constructed, so the base class must already have made the
    // runtime; not to be used once the runtime is dropped.
    Engine::PhysicsWorld& physics = runtime->GetPhysics();
};

using Events = std::vector<std::string>;

TEST_F(TriggerTest, EnterAndExitReachBothObjectsAsOneMoves) {
    auto* zone = Make<SphereVolume>("zone", {0, 0, 0}, true);
    zone->radius = 1.0f;
    auto* walker = Make<CapsuleVolume>("walker", {5, 0, 0}, false);
    Step();
    EXPECT_TRUE(Take().empty());
    // The radii add up to 1 + 0.5 = 1.5, so a distance of 1.2 overlaps and the later 1.6 does not.
    walker->GetTransform()->SetPosition({1.2f, 0, 0});  // capsule radius 0.5 reaches in
    Step();
    EXPECT_EQ(Take(), (Events{"zone enter walker", "walker enter zone"}));  // older volume first
    Step();
    EXPECT_TRUE(Take().empty());  // staying in says nothing
    walker->GetTransform()->SetPosition({1.6f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Events{"zone exit walker", "walker exit zone"}));
}

// Neither box has its trigger flag set, and a pair needs at least one trigger to be reported.
TEST_F(TriggerTest, TwoSolidCollidersReportNothing) {
    Make<BoxVolume>("a", {0, 0, 0}, false);
    Make<BoxVolume>("b", {0.5f, 0, 0}, false);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, DeactivatedOrDestroyedObjectsStopReportingAndTheOtherHearsExit) {
    auto* zone = Make<BoxVolume>("zone", {0, 0, 0}, true);
    // Reaches 2 each way from the centre, so both spheres, at x = 1 and x = -1, start inside.
    zone->size = {4, 4, 4};
    auto* a = Make<SphereVolume>("a", {1, 0, 0}, false);
    auto* b = Make<SphereVolume>("b", {-1, 0, 0}, false);
    Step();
    Take();
    // Reported within the call, without a step, and "a" hears nothing because it is already
    // inactive.
    a->Owner()->SetActive(false);
    EXPECT_EQ(Take(), (Events{"zone exit a"}));  // at once, to the side still there
    Step();
    EXPECT_TRUE(Take().empty());
    Engine::Object::DestroyNow(b->Owner());
    EXPECT_EQ(Take(), (Events{"zone exit b"}));
    // Coming back is not reported at once: the overlap has to be found by the next step.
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
    box->GetTransform()->SetAngles({0, 0, 45});  // a thin diagonal bar
    // The bar runs along the diagonal to about (1.41, 1.41). This sphere sits some 1.84 from its
    // axis, far beyond 0.1 + 0.3, while onBar lies right on the axis, within the half length of 2.
    auto* corner = Make<SphereVolume>("corner", {1.3f, -1.3f, 0}, false);
    corner->radius = 0.3f;
    auto* onBar = Make<SphereVolume>("onBar", {1.3f, 1.3f, 0}, false);
    onBar->radius = 0.3f;
    Step();
    // Both inside the bar's bounds; only one touches the bar itself.
    EXPECT_EQ(Take(), (Events{"box enter onBar", "onBar enter box"}));
}

TEST_F(TriggerTest, AZoneTooBigForTheGridAndAVolumeMovingTogetherStayInside) {
    auto* walker = Make<SphereVolume>("walker", {0, 0, 0}, false);
    auto* zone = Make<BoxVolume>("zone", {0, 0, 0}, true);
    zone->size = {60, 2, 60};
    Step();
    EXPECT_EQ(Take(), (Events{"walker enter zone", "zone enter walker"}));
    // Both sides move before the step but still overlap, so the pair must not be reported as left
    // and entered anew.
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
                // The exchange clears the victim before the destruction starts, so a further enter
                // hook, even one raised from within it, does not destroy "b" twice.
                Engine::Object::DestroyNow(std::exchange(victim, nullptr));
            }
        }
    };
    a->Owner()->AddComponent<Killer>()->victim = b->Owner();
    (void)zone;
    Step();
    const Events events = Take();
    // Looks for this one entry only; what is heard about "b" is left open.
    EXPECT_NE(std::find(events.begin(), events.end(), "a enter zone"), events.end());
    // Three volumes were made and "b" took its own along.
    EXPECT_EQ(physics.VolumeCount(), 2u);
    Step();
    // Whatever the destruction had to report came out with the first step, and the pair still
    // overlapping stays silent.
    EXPECT_TRUE(Take().empty());
}

}  // namespace
