/*
 * Exercises the engine's component lifecycle through real scene objects: creation, activation,
 * start, the per-frame turns, pausing, destruction and event subscriptions. Test components append
 * "<object>.<hook>" strings to one global list, so a test can compare the exact sequence of hooks
 * with an expected one. The usual path is to build objects, step time with Frame or Frames, then
 * drain the list with Take and compare. Because Take empties the list, each expectation covers
 * only what happened since the previous drain. Order matters throughout: creation order, enabling
 * order and the size of the time step all decide what is recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/objects/Component.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Component;
using Engine::Ref;
using Engine::SceneObject;

std::vector<std::string> g_calls;

// Records every hook as "<object>.<hook>".
class Probe : public Component {
public:
    // Optional callbacks that let a test act from inside a hook. The hook is recorded before its
    // callback runs, so the entry is in the list even when the callback throws. They are tested
    // first because calling an empty std::function throws.
    std::function<void(Probe&)> eachFrame;
    std::function<void(Probe&)> onCreate;
    std::function<void(Probe&)> onStart;

protected:
    // Reads the name through the owner, so the component must be attached and its owner still
    // reachable, even in OnDestroyed. Two probes on one object produce identical entries; tell
    // them apart by other means, such as a Ref.
    void Record(const char* hook) { g_calls.push_back(Owner()->Name() + "." + hook); }
    void OnCreate() override {
        Record("OnCreate");
        if (onCreate) {
            onCreate(*this);
        }
    }
    void OnActivate() override { Record("OnActivate"); }
    void OnDeactivate() override { Record("OnDeactivate"); }
    void OnStart() override {
        Record("OnStart");
        if (onStart) {
            onStart(*this);
        }
    }
    void OnPhysicsStep() override { Record("OnPhysicsStep"); }
    void OnFrame() override {
        Record("OnFrame");
        if (eachFrame) {
            eachFrame(*this);
        }
    }
    void OnLateFrame() override { Record("OnLateFrame"); }
    void OnPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnQuit() override { Record("Quit"); }
    void OnDestroyed() override { Record("OnDestroyed"); }
};

class LifecycleTest : public Testing::EngineFixture {
protected:
    // The list is global and outlives a test, so entries left after the last Take, or added as a
    // runtime is torn down, would otherwise show up in the next test's expectations.
    LifecycleTest() { g_calls.clear(); }
    // Returns the calls recorded so far and leaves an empty list in one step, so consecutive calls
    // never report the same entry twice.
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInOrderAcrossTheFirstFrames) {
    SceneObject* a = SceneObject::Create("a");
    a->AddComponent<Probe>();
    // Creation and activation run inside AddComponent, before any frame; OnStart waits for the
    // next frame.
    EXPECT_EQ(Take(), (Calls{"a.OnCreate", "a.OnActivate"}));
    Frame(0.02f);  // one physics step is owed
    EXPECT_EQ(Take(), (Calls{"a.OnStart", "a.OnPhysicsStep", "a.OnFrame", "a.OnLateFrame"}));
    // The step is too short for another physics step to fall due, so OnPhysicsStep is absent, and
    // OnStart does not repeat.
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"a.OnFrame", "a.OnLateFrame"}));
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateStartsNextFrame) {
    SceneObject* a = SceneObject::Create("a");
    auto* probe = a->AddComponent<Probe>();
    probe->eachFrame = [](Probe& self) {
        // Makes the callback run once; otherwise a would create another b in the second frame too.
        self.eachFrame = nullptr;
        SceneObject::Create("b")->AddComponent<Probe>();
    };
    Frame(0.001f);
    // b is created and activated in the middle of the frame walk, yet gets neither OnFrame nor
    // OnLateFrame in this frame.
    EXPECT_EQ(Take(), (Calls{"a.OnCreate", "a.OnActivate", "a.OnStart", "a.OnFrame", "b.OnCreate",
                             "b.OnActivate", "a.OnLateFrame"}));
    Frame(0.001f);
    // Pending starts run before the frame walk, so b.OnStart comes ahead of a.OnFrame although a
    // is older.
    EXPECT_EQ(Take(),
              (Calls{"b.OnStart", "a.OnFrame", "b.OnFrame", "a.OnLateFrame", "b.OnLateFrame"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForItsFirstActivationToAwake) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->SetActive(false);
    // The child's own active flag stays on; only the inactive parent keeps it from being active in
    // the tree. That is why the two checks below differ.
    SceneObject* child = SceneObject::Create("child", parent->GetTransform());
    child->AddComponent<Probe>();
    Frames(3, 0.001f);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->IsActiveInTree());
    EXPECT_TRUE(child->IsActive());

    parent->SetActive(true);
    // Taken before any frame: the delayed OnCreate and the OnActivate both run inside the parent's
    // SetActive call.
    EXPECT_EQ(Take(), (Calls{"child.OnCreate", "child.OnActivate"}));
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"child.OnStart", "child.OnFrame", "child.OnLateFrame"}));

    parent->SetActive(false);
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"child.OnDeactivate"}));
    parent->SetActive(true);
    Frame(0.001f);
    // Enabled again: no second OnCreate or OnStart.
    EXPECT_EQ(Take(), (Calls{"child.OnActivate", "child.OnFrame", "child.OnLateFrame"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButNeitherStartsNorUpdates) {
    SceneObject* a = SceneObject::Create("a");
    auto probe = std::make_unique<Probe>();
    // Must be disabled before it is attached, because AddComponent would otherwise run OnActivate
    // at once. Disabling holds back activation but not OnCreate, unlike an inactive object, which
    // holds back both.
    probe->SetEnabled(false);
    Probe* raw = static_cast<Probe*>(a->AddComponent(std::move(probe)));
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"a.OnCreate"}));
    raw->SetEnabled(true);
    Frame(0.001f);
    EXPECT_EQ(Take(), (Calls{"a.OnActivate", "a.OnStart", "a.OnFrame", "a.OnLateFrame"}));
}

// Stopped between frames, a component leaves a hole that the next frame's
// walk skips or that is closed once holes are half the list: either way the
// others keep their order, and one that starts again runs after them.
TEST_F(LifecycleTest, ComponentsStoppedBetweenFramesLeaveTheOthersInOrder) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 10; ++i) {
        probes.push_back(SceneObject::Create(std::to_string(i))->AddComponent<Probe>());
    }
    Frame(0.001f);
    Take();
    const auto framesRun = [this] {
        Frame(0.001f);
        Calls frames;
        for (const std::string& call : Take()) {
            // The leading dot matters: "3.OnLateFrame" does not end with ".OnFrame", so only the
            // frame turn is kept. The substr below then cuts "3.OnFrame" down to "3".
            if (call.ends_with(".OnFrame")) {
                frames.push_back(call.substr(0, call.find('.')));
            }
        }
        return frames;
    };
    for (int i : {1, 3, 5, 7}) {
        probes[i]->SetEnabled(false);
    }
    // Ten probes less four stopped plus this one makes seven running. Number 3 does not get its
    // old place back but joins the end, after 9.
    probes[3]->SetEnabled(true);
    EXPECT_EQ(world()->RunningCount(), 7u);
    EXPECT_EQ(framesRun(), (Calls{"0", "2", "4", "6", "8", "9", "3"}));
    for (int i : {0, 2, 4, 6, 8}) {  // more holes than components on the way
        probes[i]->SetEnabled(false);
        if (i == 2) {
            // Destroys one probe while others are being stopped, so both ways of leaving the list
            // are mixed. Of the seven running, five are stopped and one destroyed, which leaves
            // only 3.
            Engine::Object::DestroyNow(probes[9]->Owner());
        }
    }
    EXPECT_EQ(world()->RunningCount(), 1u);
    EXPECT_EQ(framesRun(), (Calls{"3"}));
    probes[0]->SetEnabled(true);
    EXPECT_EQ(framesRun(), (Calls{"3", "0"}));
}

// Components that do something in only some of the turns, and one that
// does nothing in any.
class FrameOnly : public Component {
protected:
    void OnFrame() override { g_calls.push_back(Owner()->Name() + ".OnFrame"); }
};
class LateOnly : public Component {
protected:
    void OnLateFrame() override { g_calls.push_back(Owner()->Name() + ".OnLateFrame"); }
};
class Quiet : public Component {};
class FrameOnlyTwice : public FrameOnly {};  // its hook is its parent's

// A turn visits only the components whose hook does something; every one of
// those still runs, in the order they began, as they stop and start again.
TEST_F(LifecycleTest, TurnsVisitOnlyWhatDoesSomethingInThemAndKeepTheOrder) {
    using Turn = Engine::World::Turn;
    SceneObject::Create("q0")->AddComponent<Quiet>();
    auto* f1 = SceneObject::Create("f1")->AddComponent<FrameOnly>();
    SceneObject::Create("l2")->AddComponent<LateOnly>();
    SceneObject::Create("p3")->AddComponent<Probe>();
    auto* q4 = SceneObject::Create("q4")->AddComponent<Quiet>();
    SceneObject::Create("f5")->AddComponent<FrameOnlyTwice>();
    Take();
    // Grouped by turn, and within each turn by creation order. The Frame turn visits f1, p3 and
    // f5, LateFrame visits l2 and p3, and PhysicsStep visits p3 alone, which gives the counts 3, 2
    // and 1 below.
    const Calls frame{"p3.OnPhysicsStep", "f1.OnFrame",     "p3.OnFrame",
                      "f5.OnFrame",       "l2.OnLateFrame", "p3.OnLateFrame"};
    for (int i = 0; i < 3; ++i) {
        Frame(0.02f);  // a physics step each
        Calls calls = Take();
        // p3 starts only in the first of the three frames; dropping that entry lets one expected
        // list serve them all.
        std::erase(calls, "p3.OnStart");
        EXPECT_EQ(calls, frame) << "frame " << i;
        EXPECT_EQ(world()->VisitedIn(Turn::Frame), 3u);
        EXPECT_EQ(world()->VisitedIn(Turn::LateFrame), 2u);
        EXPECT_EQ(world()->VisitedIn(Turn::PhysicsStep), 1u);
    }
    // Stopped and started again: the busy one runs after the others, the
    // idle one is not visited again.
    f1->SetEnabled(false);
    q4->SetEnabled(false);
    Frame(0.001f);
    Take();
    f1->SetEnabled(true);
    q4->SetEnabled(true);
    Take();
    Frame(0.02f);
    EXPECT_EQ(Take(), (Calls{"p3.OnPhysicsStep", "p3.OnFrame", "f5.OnFrame", "f1.OnFrame",
                             "l2.OnLateFrame", "p3.OnLateFrame"}));
    EXPECT_EQ(world()->VisitedIn(Turn::Frame), 3u);
    EXPECT_EQ(world()->VisitedIn(Turn::LateFrame), 2u);
    // Made during a walk, an idle component joins and leaves without
    // disturbing it.
    auto* maker = SceneObject::Create("p3b")->AddComponent<Probe>();
    maker->eachFrame = [](Probe& self) {
        self.eachFrame = nullptr;
        SceneObject::Create("q6")->AddComponent<Quiet>();
        SceneObject::Create("f7")->AddComponent<FrameOnly>();
    };
    Frame(0.001f);
    Frame(0.001f);
    Calls calls = Take();
    // Two frames are drained together, so starts, late frames and creation hooks are filtered out
    // to leave just the order of the frame walks.
    std::erase_if(calls, [](const std::string& c) { return !c.ends_with(".OnFrame"); });
    EXPECT_EQ(calls, (Calls{"p3.OnFrame", "f5.OnFrame", "f1.OnFrame", "p3b.OnFrame", "p3.OnFrame",
                            "f5.OnFrame", "f1.OnFrame", "p3b.OnFrame", "f7.OnFrame"}));
    // p3, f5, f1, p3b and f7 are visited; q6 joined in the same callback as f7 but overrides no
    // hook, so it adds nothing to the count.
    EXPECT_EQ(world()->VisitedIn(Turn::Frame), 5u);
}

TEST_F(LifecycleTest, DestroyedDuringItsOwnUpdateGoesAtTheEndOfTheFrame) {
    SceneObject* a = SceneObject::Create("a");
    // The child's probe is added before the parent's, so child.OnFrame comes first: turns follow
    // the order in which components began, not the hierarchy.
    SceneObject::Create("child", a->GetTransform())->AddComponent<Probe>();
    auto* probe = a->AddComponent<Probe>();
    Ref<SceneObject> ref(a);
    Ref<Probe> probeRef(probe);
    Frame(0.001f);
    Take();
    probe->eachFrame = [](Probe& self) {
        Engine::Object::Destroy(self.Owner());
        EXPECT_FALSE(self.IsDestroyed());  // still whole for the rest of the frame
    };
    Frame(0.001f);
    // Both objects still get their late frame. Teardown then goes in two passes, parent first in
    // each: the whole tree is deactivated before the first OnDestroyed runs.
    EXPECT_EQ(Take(), (Calls{"child.OnFrame", "a.OnFrame", "child.OnLateFrame", "a.OnLateFrame",
                             "a.OnDeactivate", "child.OnDeactivate", "a.OnDestroyed",
                             "child.OnDestroyed"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);
    EXPECT_TRUE(ref.WasDestroyed());
    EXPECT_EQ(world()->RunningCount(), 0u);
    Frame(0.001f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyAfterADelayCountsGameTime) {
    SceneObject* a = SceneObject::Create("a");
    Ref<SceneObject> ref(a);
    Engine::Object::Destroy(a, 0.5f);
    // Four frames bring game time to about 0.4, short of the 0.5 delay; the fifth reaches it, and
    // the object is gone when that frame returns.
    Frames(4, 0.1f);
    EXPECT_TRUE(ref);
    Frame(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateAndDestroyingOneComponent) {
    SceneObject* a = SceneObject::Create("a");
    auto* first = a->AddComponent<Probe>();
    auto* second = a->AddComponent<Probe>();
    Ref<Probe> firstRef(first);
    Frame(0.001f);
    Take();
    Engine::Object::DestroyNow(first);
    // No frame runs in between, so DestroyNow calls both hooks before it returns. Both probes
    // record as "a", so the Ref and the GetComponent check show which one went.
    EXPECT_EQ(Take(), (Calls{"a.OnDeactivate", "a.OnDestroyed"}));
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(a->GetComponent<Probe>(), second);
    Engine::Object::DestroyNow(a->GetTransform());  // refused, logged
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "Transform cannot be destroyed"));
    EXPECT_FALSE(a->IsDestroyed());
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    SceneObject* a = SceneObject::Create("a");
    // The exception leaves a's OnFrame, but b's hooks still run to the end of the same frame. The
    // log entry carries the message and names a as its context.
    a->AddComponent<Probe>()->eachFrame = [](Probe&) { throw Engine::InvalidOperation("Bad boy"); };
    SceneObject::Create("b")->AddComponent<Probe>();
    Frame(0.001f);
    EXPECT_EQ(Take().back(), "b.OnLateFrame");
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Exception, "Bad boy"));
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().contextName, "a");
}

TEST_F(LifecycleTest, PauseQuitAndTeardownReachEveryLiveComponent) {
    SceneObject::Create("a")->AddComponent<Probe>();
    SceneObject* off = SceneObject::Create("off");
    off->SetActive(false);
    off->AddComponent<Probe>();  // never awake: gets nothing
    Frame(0.001f);
    Take();
    runtime->SetPaused(true);
    runtime->SetPaused(false);
    runtime->Quit();
    // Destroying the runtime deactivates and destroys what is still alive, so object pointers from
    // this test must not be used afterwards.
    runtime.reset();
    EXPECT_EQ(Take(), (Calls{"a.Pause", "a.Resume", "a.Quit", "a.OnDeactivate", "a.OnDestroyed"}));
}

TEST_F(LifecycleTest, ComponentQueriesFollowHierarchyOrder) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* a = SceneObject::Create("a", root->GetTransform());
    SceneObject* a1 = SceneObject::Create("a1", a->GetTransform());
    SceneObject* b = SceneObject::Create("b", root->GetTransform());
    // Added in the order a1, b, a on purpose: the searches below return a, a1, b, so the result
    // follows the tree depth first and not the order of adding.
    auto* pa1 = a1->AddComponent<Probe>();
    auto* pb = b->AddComponent<Probe>();
    auto* pa = a->AddComponent<Probe>();
    EXPECT_EQ(root->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(root->FindInTree<Probe>(), pa);
    EXPECT_EQ(root->FindAllInTree<Probe>(), (std::vector<Probe*>{pa, pa1, pb}));
    a->SetActive(false);
    // Inactive a hides its own probe and the one on a1 below it; passing true includes them again.
    EXPECT_EQ(root->FindAllInTree<Probe>(), (std::vector<Probe*>{pb}));
    EXPECT_EQ(root->FindAllInTree<Probe>(true), (std::vector<Probe*>{pa, pa1, pb}));
    // An object's Find takes a path relative to itself, while Path and the scene's Find include
    // the root's name.
    EXPECT_EQ(root->Find("a/a1"), a1);
    EXPECT_EQ(a1->Path(), "root/a/a1");
    EXPECT_EQ(root->GetScene()->Find("root/b"), b);
}

// A component that listens, through a connection it keeps or a plain +=.
class Hearer : public Component {
public:
    void Hear(int v) { g_calls.push_back(Owner()->Name() + " heard " + std::to_string(v)); }
    void Listen(Engine::EventView<int> event) { Keep(event.Add(this, &Hearer::Hear)); }
};

// Destroyed while subscribed, either way (or as the object a kept callable
// ends with), a component is never called again and its place on the event
// goes (the sanitizer build checks nothing freed is touched).
TEST_F(LifecycleTest, AComponentDestroyedWhileSubscribedIsNeverCalledAgain) {
    Engine::Event<int> event;
    auto* kept = SceneObject::Create("kept")->AddComponent<Hearer>();
    kept->Listen(event);
    auto* plain = SceneObject::Create("plain")->AddComponent<Hearer>();
    // Made while `plain` lives: a delegate reads its object when made.
    const Engine::Delegate<int> plainHears{plain, &Hearer::Hear};
    event += plainHears;
    auto* other = SceneObject::Create("other")->AddComponent<Hearer>();
    // The lambda captures a bare pointer, so the delegate is tied to other through the first
    // argument; that lets the event stop calling it once other is destroyed.
    event += Engine::Delegate<int>::KeptFor(other, [other](int v) { other->Hear(v); });
    event.Raise(1);
    // Here the whole object is destroyed, while the next two calls destroy only the component, so
    // both routes are covered.
    Engine::Object::Destroy(kept->Owner());
    Engine::Object::Destroy(plain);
    Engine::Object::Destroy(other);
    event.Raise(2);  // destroyed at the end of the frame: still listening
    Frame();
    event.Raise(3);
    EXPECT_EQ(Take(), (Calls{"kept heard 1", "plain heard 1", "other heard 1", "kept heard 2",
                             "plain heard 2", "other heard 2"}));
    // Removing a handler that may no longer be on the event has to be harmless, and the count must
    // end at zero either way.
    event -= plainHears;  // gone already, or taken now
    EXPECT_EQ(event.Count(), 0u);
}

// Removing a handler drops those of destroyed objects on the way; the one
// asked for goes, not the one that moved into its place.
TEST_F(LifecycleTest, RemovingAHandlerPastADestroyedOneRemovesThatHandler) {
    Engine::Event<int> event;
    auto* gone = SceneObject::Create("gone")->AddComponent<Hearer>();
    auto* going = SceneObject::Create("going")->AddComponent<Hearer>();
    auto* staying = SceneObject::Create("staying")->AddComponent<Hearer>();
    event += {gone, &Hearer::Hear};
    Engine::Connection connection = event.Add(going, &Hearer::Hear);
    event += {staying, &Hearer::Hear};
    Engine::Object::DestroyNow(gone);
    // The handlers stand as gone, going, staying. Once the dead first entry is dropped, staying
    // moves into the second place, so removal by the old position would take staying instead of
    // going.
    connection.Disconnect();
    event.Raise(1);
    EXPECT_EQ(Take(), Calls{"staying heard 1"});
}

}  // namespace
