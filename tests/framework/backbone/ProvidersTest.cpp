// Providers and their assigners, shared events and their listeners, and the
// transforms syncer, wired in code as the editor would wire them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "framework/backbone/AssetEvents.h"
#include "framework/backbone/Providers.h"
#include "framework/backbone/TransformsSyncer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FailureOf.h"
#include "tests/support/SetField.h"

namespace {

using namespace Zembrin::Tessel::Backbone;
using Engine::SceneObject;
using Calls = std::vector<std::string>;

class ProvidersTest : public Testing::EngineFixture {
protected:
    // Counts a provider's changes for as long as the test runs.
    int& Count(Engine::EventView<> changed) {
        // Each counter sits in its own heap block. A later call may move the vector's elements,
        // but the int stays where it is, so the handler's pointer and the returned reference stay
        // valid.
        counts.push_back(std::make_unique<int>(0));
        int* count = counts.back().get();
        connections.push_back(changed.Add(Engine::Delegate<>::Kept([count] { ++*count; })));
        return *count;
    }

    // An object that runs no hook until it is switched on.
    static SceneObject* Dormant(const char* name) {
        SceneObject* object = SceneObject::Create(name);
        // Switched off before a component is added, so that a test can fill the component's fields
        // first; the hooks set going by SetActive(true) then find them in place.
        object->SetActive(false);
        return object;
    }

    std::vector<std::unique_ptr<int>> counts;
    std::vector<Engine::Connection> connections;
};

TEST_F(ProvidersTest, AnItemChangesOnlyWhenItDiffers) {
    BoolProvider flag;
    int& flagChanges = Count(flag.ItemChanged());
    // The item starts as false, so assigning false raises nothing. The two switches go false,
    // true, false and count 2, though the item ends where it began.
    flag.AssignItem(false);
    EXPECT_EQ(flagChanges, 0);
    flag.Switch();
    flag.Switch();
    EXPECT_FALSE(flag.Item());
    EXPECT_EQ(flagChanges, 2);

    SceneObjectProvider objects;
    int& objectChanges = Count(objects.ItemChanged());
    SceneObject* bush = SceneObject::Create("Bush");
    objects.AssignItem(nullptr);  // two absent objects are equal
    objects.AssignItem(bush);
    objects.AssignItem(bush);
    EXPECT_EQ(objectChanges, 1);
}

TEST_F(ProvidersTest, TheInitialItemComesOnceWhenLoaded) {
    FloatProvider speed;
    ASSERT_TRUE(Testing::SetField(speed, "_initialItem", 2.5f));
    ASSERT_TRUE(Testing::SetField(speed, "_shouldInitializeItem", true));
    int& changes = Count(speed.ItemChanged());
    // Called by hand, as no scene is involved. The first call takes the item from its default to
    // 2.5 and counts 1; the second must raise nothing more.
    speed.OnActivate();
    speed.OnActivate();
    EXPECT_EQ(speed.Item(), 2.5f);
    EXPECT_EQ(changes, 1);
}

TEST_F(ProvidersTest, ARefusedItemChangesNothing) {
    struct Positive final : AssetProvider<int> {
        bool CheckItemRequirements(const int& item) const override { return item > 0; }
    } positive;
    positive.AssignItem(3);
    EXPECT_EQ(Testing::FailureOf([&] { positive.AssignItem(-1); }),
              "Item requirements was not fitted");
    // The check has to run before the item is written, or -1 would be read here.
    EXPECT_EQ(positive.Item(), 3);
}

// A provider does not keep a scene object alive: once destroyed it reads empty.
TEST_F(ProvidersTest, ItemsAreHeldWeakly) {
    TransformProvider provider;
    SceneObject* bush = SceneObject::Create("Bush");
    provider.AssignItem(bush->GetTransform());
    Engine::Object::DestroyNow(bush);
    EXPECT_FALSE(provider.Item());
    // Subscribed after the destruction, so the count covers the last assignment alone. The
    // destroyed item compares equal to nullptr, hence no change.
    int& changes = Count(provider.ItemChanged());
    provider.AssignItem(nullptr);
    EXPECT_EQ(changes, 0);
}

// Counts every assignment, equal or not, with the moment it came in.
struct MomentProvider final : AssetProvider<int> {
    std::string* moment = nullptr;
    // The const check serves as a probe, so the record it writes has to be mutable. AssignItem
    // runs the check even for an equal item, which shows assignments that ItemChanged would not.
    mutable Calls seen;
    bool CheckItemRequirements(const int&) const override {
        seen.push_back(*moment);
        return true;
    }
};
struct MomentAssigner final : ProviderAssigner<int, MomentProvider> {
    // From the second assignment on the item is equal to the one held, and just the check in
    // MomentProvider still sees it.
    int GetItem() override { return 1; }
};

TEST_F(ProvidersTest, AnAssignerAssignsAtTheMomentItsMethodNames) {
    struct Case {
        AssigningMethod method;
        Calls moments;
    };
    // The script below switches the object on twice and off once, then destroys it while it is on.
    // InDisable therefore fires at both deactivate and destroy, InCreate at the first activate
    // alone, and InUpdate has no entry after reactivate because no frame runs before the object is
    // destroyed.
    const std::vector<Case> cases = {
        {AssigningMethod::InCreate, {"activate"}},
        {AssigningMethod::InEnable, {"activate", "reactivate"}},
        {AssigningMethod::InStart, {"first frame"}},
        {AssigningMethod::InUpdate, {"first frame", "second frame"}},
        {AssigningMethod::InDisable, {"deactivate", "destroy"}},
        {AssigningMethod::InDestroy, {"destroy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        std::string moment;
        // Made anew for each case. It outlives the assigner that points at it, because the last
        // step of the script destroys the object.
        MomentProvider provider;
        provider.moment = &moment;
        SceneObject* object = Dormant("Assigner");
        auto* assigner = object->AddComponent<MomentAssigner>();
        Testing::SetField(*assigner, "_assigningMethod", c.method);
        Testing::SetField(*assigner, "_relatedProvider", &provider);
        for (const char* step :
             {"activate", "first frame", "second frame", "deactivate", "reactivate", "destroy"}) {
            // Written before the step is carried out, so an assignment made inside SetActive,
            // DestroyNow or Frame is recorded under the step that caused it.
            moment = step;
            if (moment == "activate" || moment == "reactivate") {
                object->SetActive(true);
            } else if (moment == "deactivate") {
                object->SetActive(false);
            } else if (moment == "destroy") {
                Engine::Object::DestroyNow(object);
            } else {
                Frame();
            }
        }
        EXPECT_EQ(provider.seen, c.moments);
    }
}

TEST_F(ProvidersTest, AnAssignerInUpdateAssignsEveryFrameButChangesOnlyOnADifference) {
    TransformProvider provider;
    int& changes = Count(provider.ItemChanged());
    SceneObject* first = SceneObject::Create("First");
    SceneObject* object = Dormant("Assigner");
    auto* assigner = object->AddComponent<TransformAssigner>();
    Testing::SetField(*assigner, "_assigningMethod", AssigningMethod::InUpdate);
    Testing::SetField(*assigner, "_relatedProvider", &provider);
    Testing::SetField(*assigner, "_relatedTransform", Engine::Ref(first->GetTransform()));
    object->SetActive(true);
    // The first frame's transform differs from the empty item and counts 1; the next two frames
    // assign an equal one. Clearing the item below is change 2, and the frame after it puts the
    // transform back as change 3.
    Frames(3);
    EXPECT_EQ(provider.Item(), first->GetTransform());
    EXPECT_EQ(changes, 1);
    provider.AssignItem(nullptr);
    Frame();
    EXPECT_EQ(changes, 3);
}

class EventsTest : public ProvidersTest {
protected:
    // The listeners go before the event they unregister from.
    ~EventsTest() override { runtime.reset(); }
    // Makes a listener that adds its name to calls on a raise. The event is set before the object
    // is switched on, because the listener registers itself on activation. The handler holds calls
    // by reference and name as a bare pointer, so both must outlive the raises.
    AssetEventListener* Listener(const char* name, Calls& calls) {
        SceneObject* object = Dormant(name);
        auto* listener = object->AddComponent<AssetEventListener>();
        Testing::SetField(*listener, "_event", &event);
        connections.push_back(listener->Handler().Add(
            Engine::Delegate<>::Kept([&calls, name] { calls.push_back(name); })));
        object->SetActive(true);
        return listener;
    }
    // Destroyed after the destructor body above has run, so it still exists while runtime.reset()
    // destroys the listeners.
    AssetEvent event;
};

TEST_F(EventsTest, ListenersRunLastRegisteredFirstAndTwiceWhenRegisteredTwice) {
    Calls calls;
    auto* a = Listener("a", calls);
    auto* b = Listener("b", calls);
    // b is already in the list from its activation. The second registration is logged as an
    // exception but still takes effect: the list is a, b, b, and the raise walks it from the end.
    event.RegisterListener(b);
    EXPECT_TRUE(
        log.Sink().Contains(Engine::LogLevel::Exception, "Listener is already registered!"));
    event.Raise();
    EXPECT_EQ(calls, (Calls{"b", "b", "a"}));

    // Destroyed, it takes one of its two entries; the other one is dead.
    calls.clear();
    Engine::Object::DestroyNow(b->Owner());
    // A dead entry in the list must neither be called nor stop the raise; afterwards the count is
    // 1, just a.
    event.Raise();
    EXPECT_EQ(calls, (Calls{"a"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
    EXPECT_FALSE(log.Sink().Contains(Engine::LogLevel::Exception, "Listener is not registered!"));
    event.UnregisterListener(a);
    event.UnregisterListener(a);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Exception, "Listener is not registered!"));
    EXPECT_EQ(event.ListenerCount(), 0u);
}

// A reaction that takes away listeners the raise has not reached yet: they
// are skipped, and the walk never reads past the shortened list.
TEST_F(EventsTest, AReactionThatUnregistersOthersSkipsThem) {
    Calls calls;
    auto* a = Listener("a", calls);
    auto* b = Listener("b", calls);
    auto* c = Listener("c", calls);
    // c registered last and so runs first. This second handler empties the list mid-raise: two
    // entries go by direct calls, and a's goes through the destruction of its object.
    connections.push_back(c->Handler().Add(Engine::Delegate<>::Kept([&] {
        event.UnregisterListener(c);
        event.UnregisterListener(b);
        Engine::Object::DestroyNow(a->Owner());
    })));
    event.Raise();
    EXPECT_EQ(calls, (Calls{"c"}));
    EXPECT_EQ(event.ListenerCount(), 0u);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Exception), 0u);
}

// An event made in code and freed before its listener: the listener lets
// it go when destroyed instead of reaching into freed memory (the
// sanitizers would see it).
TEST_F(EventsTest, AnEventFreedBeforeItsListenerIsLetGo) {
    auto made = std::make_unique<AssetEvent>();
    SceneObject* object = Dormant("listener");
    auto* listener = object->AddComponent<AssetEventListener>();
    Testing::SetField(*listener, "_event", made.get());
    object->SetActive(true);
    EXPECT_EQ(made->ListenerCount(), 1u);
    // The listener was registered with this event through its _event field, and its own
    // destruction comes next, when it would normally unregister.
    made.reset();
    Engine::Object::DestroyNow(object);
    Frame();
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Exception), 0u);
}

class SyncerTest : public ProvidersTest {
protected:
    // Target and leader differ in position, angles and scale, so a part of the pose that is not
    // copied, or not given back, shows up in ExpectPose.
    SyncerTest() {
        target = SceneObject::Create("Target")->GetTransform();
        target->SetPosition({1, 2, 3});
        target->SetAngles({0, 90, 0});
        target->SetLocalScale(Engine::Vector3(2));
        provider.AssignItem(target);
        leader = Dormant("Leader");
        leader->GetTransform()->SetPosition({-4, 0, 7});
        leader->GetTransform()->SetAngles({30, 0, 0});
        leader->GetTransform()->SetLocalScale(Engine::Vector3(0.5f));
        Testing::SetField(*leader->AddComponent<TransformSyncerForAssetTransform>(), "_provider",
                          &provider);
    }
    static void ExpectPose(const Engine::Transform* t, Engine::Vector3 position,
                           Engine::Vector3 angles, Engine::Vector3 scale) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(t->Position()[i], position[i], 1e-4f);
            EXPECT_NEAR(t->Angles()[i], angles[i], 1e-3f);
            EXPECT_NEAR(t->LocalScale()[i], scale[i], 1e-6f);
        }
    }
    TransformProvider provider;
    Engine::Transform* target = nullptr;
    SceneObject* leader = nullptr;
};

TEST_F(SyncerTest, TheTargetFollowsAndGetsItsPoseBackWhenTheSyncerGoes) {
    leader->SetActive(true);
    Frame();
    ExpectPose(target, {-4, 0, 7}, {30, 0, 0}, Engine::Vector3(0.5f));
    leader->GetTransform()->SetPosition({0, 1, 0});
    Frame();
    ExpectPose(target, {0, 1, 0}, {30, 0, 0}, Engine::Vector3(0.5f));
    // Destroying the syncer puts back the pose the target had before the first copy, not the last
    // one it followed.
    Engine::Object::DestroyNow(leader);
    ExpectPose(target, {1, 2, 3}, {0, 90, 0}, Engine::Vector3(2));
}

// The target goes first, or was never there: the syncer leaves it alone.
TEST_F(SyncerTest, AGoneOrMissingTargetIsLeftAlone) {
    leader->SetActive(true);
    Frame();
    // From here target dangles and must not be used, and the provider reads empty. The syncer
    // still runs a frame and is then destroyed, the moment at which it would otherwise give the
    // pose back.
    Engine::Object::DestroyNow(target->Owner());
    Frame();
    Engine::Object::DestroyNow(leader);

    provider.AssignItem(nullptr);
    SceneObject* idle = Dormant("Idle");
    Testing::SetField(*idle->AddComponent<TransformSyncerForAssetTransform>(), "_provider",
                      &provider);
    idle->SetActive(true);
    Frame();
    Engine::Object::DestroyNow(idle);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Exception), 0u);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
