#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/Component.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Scene.h"
#include "engine/objects/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Component;
using Engine::GameObject;
using Engine::Ref;

std::vector<std::string> g_calls;

// Records every hook as "<object>.<hook>".
class Probe : public Component {
public:
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onAwake;
    std::function<void(Probe&)> onStart;

protected:
    void Record(const char* hook) { g_calls.push_back(GetGameObject()->Name() + "." + hook); }
    void Awake() override {
        Record("Awake");
        if (onAwake) {
            onAwake(*this);
        }
    }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void Start() override {
        Record("Start");
        if (onStart) {
            onStart(*this);
        }
    }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override {
        Record("Update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Record("Quit"); }
    void OnDestroy() override { Record("OnDestroy"); }
};

class LifecycleTest : public Testing::EngineFixture {
protected:
    LifecycleTest() { g_calls.clear(); }
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInOrderAcrossTheFirstFrames) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Probe>();
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
    Frame(0.02f);  // one physics step is owed
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateStartsNextFrame) {
    GameObject* a = GameObject::Create("a");
    auto* probe = a->AddComponent<Probe>();
    probe->onUpdate = [](Probe& self) {
        self.onUpdate = nullptr;
        GameObject::Create("b")->AddComponent<Probe>();
    };
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "b.Awake",
                             "b.OnEnable", "a.LateUpdate"}));
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForItsFirstActivationToAwake) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent->GetTransform());
    child->AddComponent<Probe>();
    Frames(3, 0.001f);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"child.Awake", "child.OnEnable"}));
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"child.Start", "child.Update", "child.LateUpdate"}));

    parent->SetActive(false);
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"child.OnDisable"}));
    parent->SetActive(true);
    Frame(0.001f);
    // Enabled again: no second Awake or Start.
    EXPECT_EQ(Take(), (Calls{"child.OnEnable", "child.Update", "child.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButNeitherStartsNorUpdates) {
    GameObject* a = GameObject::Create("a");
    auto probe = std::make_unique<Probe>();
    probe->SetEnabled(false);
    Probe* raw = static_cast<Probe*>(a->AddComponent(std::move(probe)));
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"a.Awake"}));
    raw->SetEnabled(true);
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyedDuringItsOwnUpdateGoesAtTheEndOfTheFrame) {
    GameObject* a = GameObject::Create("a");
    GameObject::Create("child", a->GetTransform())->AddComponent<Probe>();
    auto* probe = a->AddComponent<Probe>();
    Ref<GameObject> ref(a);
    Ref<Probe> probeRef(probe);
    Frame(0.001f);
    Take();
    probe->onUpdate = [](Probe& self) {
        Engine::Object::Destroy(self.GetGameObject());
        EXPECT_FALSE(self.IsDestroyed());  // still whole for the rest of the frame
    };
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"child.Update", "a.Update", "child.LateUpdate", "a.LateUpdate",
                             "a.OnDisable", "child.OnDisable", "a.OnDestroy", "child.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);
    EXPECT_TRUE(ref.WasDestroyed());
    EXPECT_EQ(world->RunningCount(), 0u);
    Frame(0.001f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyAfterADelayCountsGameTime) {
    GameObject* a = GameObject::Create("a");
    Ref<GameObject> ref(a);
    Engine::Object::Destroy(a, 0.5f);
    Frames(4, 0.1f);
    EXPECT_TRUE(ref);
    Frame(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateAndDestroyingOneComponent) {
    GameObject* a = GameObject::Create("a");
    auto* first = a->AddComponent<Probe>();
    auto* second = a->AddComponent<Probe>();
    Ref<Probe> firstRef(first);
    Frame(0.001f);
    Take();
    Engine::Object::DestroyImmediate(first);
    EXPECT_EQ(Take(), (Calls{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(a->GetComponent<Probe>(), second);
    Engine::Object::DestroyImmediate(a->GetTransform());  // refused, logged
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "Transform cannot be destroyed"));
    EXPECT_FALSE(a->IsDestroyed());
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Probe>()->onUpdate = [](Probe&) {
        throw Engine::InvalidOperationException("Bad boy");
    };
    GameObject::Create("b")->AddComponent<Probe>();
    Frame(0.001f);
    EXPECT_EQ(Take().back(), "b.LateUpdate");
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Exception, "Bad boy"));
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().contextName, "a");
}

TEST_F(LifecycleTest, PauseQuitAndTeardownReachEveryLiveComponent) {
    GameObject::Create("a")->AddComponent<Probe>();
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    off->AddComponent<Probe>();  // never awake: gets nothing
    Frame(0.001f);
    Take();
    loop->SetPaused(true);
    loop->SetPaused(false);
    loop->Quit();
    loop->RemoveSystem(world.get());
    world.reset();
    EXPECT_EQ(Take(), (Calls{"a.Pause", "a.Resume", "a.Quit", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentQueriesFollowHierarchyOrder) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->GetTransform());
    GameObject* a1 = GameObject::Create("a1", a->GetTransform());
    GameObject* b = GameObject::Create("b", root->GetTransform());
    auto* pa1 = a1->AddComponent<Probe>();
    auto* pb = b->AddComponent<Probe>();
    auto* pa = a->AddComponent<Probe>();
    EXPECT_EQ(root->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pa);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{pa, pa1, pb}));
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{pb}));
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{pa, pa1, pb}));
    EXPECT_EQ(root->Find("a/a1"), a1);
    EXPECT_EQ(a1->Path(), "root/a/a1");
    EXPECT_EQ(root->GetScene()->Find("root/b"), b);
}

}  // namespace
