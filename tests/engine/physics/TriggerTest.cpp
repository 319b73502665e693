#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/GameObject.h"
#include "engine/objects/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::BoxCollider;
using Engine::CapsuleCollider;
using Engine::GameObject;
using Engine::SphereCollider;
using Engine::Vector3;

std::vector<std::string> g_events;

// Records what its object hears.
class Listener : public Engine::Component {
protected:
    void OnTriggerEnter(Engine::Collider* other) override {
        g_events.push_back(GetGameObject()->Name() + " enter " + Name(other));
    }
    void OnTriggerExit(Engine::Collider* other) override {
        g_events.push_back(GetGameObject()->Name() + " exit " + Name(other));
    }

private:
    static std::string Name(Engine::Collider* c) { return c ? c->GetGameObject()->Name() : "gone"; }
};

class TriggerTest : public Testing::EngineFixture {
protected:
    TriggerTest() {
        g_events.clear();
        loop->AddSystem(&physics);
    }
    ~TriggerTest() override { loop->RemoveSystem(&physics); }

    template <class T>
    T* Make(const char* name, Vector3 at, bool trigger) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<Listener>();
        T* collider = go->AddComponent<T>();
        collider->isTrigger = trigger;
        return collider;
    }
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
    void Step() { Frame(0.02f); }  // exactly one physics step

    Engine::PhysicsWorld physics{2.0f};
};

using Events = std::vector<std::string>;

TEST_F(TriggerTest, EnterAndExitReachBothObjectsAsOneMoves) {
    auto* zone = Make<SphereCollider>("zone", {0, 0, 0}, true);
    zone->radius = 1.0f;
    auto* walker = Make<CapsuleCollider>("walker", {5, 0, 0}, false);
    Step();
    EXPECT_TRUE(Take().empty());
    walker->GetTransform()->SetPosition({1.2f, 0, 0});  // capsule radius 0.5 reaches in
    Step();
    EXPECT_EQ(Take(), (Events{"zone enter walker", "walker enter zone"}));  // older collider first
    Step();
    EXPECT_TRUE(Take().empty());  // staying in says nothing
    walker->GetTransform()->SetPosition({1.6f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Events{"zone exit walker", "walker exit zone"}));
}

TEST_F(TriggerTest, TwoSolidCollidersReportNothing) {
    Make<BoxCollider>("a", {0, 0, 0}, false);
    Make<BoxCollider>("b", {0.5f, 0, 0}, false);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, DeactivatedOrDestroyedObjectsStopReportingAndTheOtherHearsExit) {
    auto* zone = Make<BoxCollider>("zone", {0, 0, 0}, true);
    zone->size = {4, 4, 4};
    auto* a = Make<SphereCollider>("a", {1, 0, 0}, false);
    auto* b = Make<SphereCollider>("b", {-1, 0, 0}, false);
    Step();
    Take();
    a->GetGameObject()->SetActive(false);
    EXPECT_EQ(Take(), (Events{"zone exit a"}));  // at once, to the side still there
    Step();
    EXPECT_TRUE(Take().empty());
    Engine::Object::DestroyImmediate(b->GetGameObject());
    EXPECT_EQ(Take(), (Events{"zone exit b"}));
    a->GetGameObject()->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Events{"zone enter a", "a enter zone"}));
    // A disabled collider is gone for the pair, like a deactivated object.
    zone->SetEnabled(false);
    EXPECT_EQ(Take(), (Events{"a exit zone"}));
}

TEST_F(TriggerTest, RotatedBoxesAndCapsulesOverlapByTheirRealShape) {
    auto* box = Make<BoxCollider>("box", {0, 0, 0}, true);
    box->size = {4, 0.2f, 0.2f};
    box->GetTransform()->SetEulerAngles({0, 0, 45});  // a thin diagonal bar
    auto* corner = Make<SphereCollider>("corner", {1.3f, -1.3f, 0}, false);
    corner->radius = 0.3f;
    auto* onBar = Make<SphereCollider>("onBar", {1.3f, 1.3f, 0}, false);
    onBar->radius = 0.3f;
    Step();
    // Both inside the bar's bounds; only one touches the bar itself.
    EXPECT_EQ(Take(), (Events{"box enter onBar", "onBar enter box"}));
}

TEST_F(TriggerTest, ADestroyDuringTheEventsIsReportedAfterThem) {
    auto* zone = Make<SphereCollider>("zone", {0, 0, 0}, true);
    auto* a = Make<SphereCollider>("a", {0.2f, 0, 0}, false);
    auto* b = Make<SphereCollider>("b", {-0.2f, 0, 0}, false);
    struct Killer : Engine::Component {
        Engine::GameObject* victim = nullptr;

    protected:
        void OnTriggerEnter(Engine::Collider*) override {
            if (victim) {
                Engine::Object::DestroyImmediate(std::exchange(victim, nullptr));
            }
        }
    };
    a->GetGameObject()->AddComponent<Killer>()->victim = b->GetGameObject();
    (void)zone;
    Step();
    const Events events = Take();
    EXPECT_NE(std::find(events.begin(), events.end(), "a enter zone"), events.end());
    EXPECT_EQ(physics.ColliderCount(), 2u);
    Step();
    EXPECT_TRUE(Take().empty());
}

}  // namespace
