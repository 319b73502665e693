/*
 * Loads JSON assets from folders of test data and checks the objects that come out of them. The
 * tests on the good folder load assets straight from a database or through queued AssetLoading
 * operations, clone templates and scenes, and then check by address where each reference leads.
 * Queued operations and component updates move on when the fixture runs a frame, so many tests
 * look at the state before and after a Frame() call, and the exact number of frames matters. The
 * tests on the bad folder need no runtime: they gather the reported problems as text and search it
 * for the file and field at fault.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetLoading.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/ui/Button.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RegisterTestTypes.h"

namespace {

using Engine::SceneObject;
using Testing::Coin;
using Testing::Pointer;
using Testing::Purse;
using Testing::Receiver;
using Heard = std::vector<std::string>;

// The folder names appended to this root start with a slash, so the root needs none at its end.
const std::string kData = BRAMBLEWICK_TEST_DATA;

// GoogleTest builds a new fixture object for each test, so every test starts with a database of
// its own and has to load what it compares.
class AssetsTest : public Testing::EngineFixture {
protected:
    // The database is constructed before the body registers the test types. Opening a folder must
    // therefore not need those types; the first Load in a test body does.
    AssetsTest() : database(kData + "/assets/good") { Testing::RegisterTestTypes(); }
    Engine::AssetDatabase database;
};

TEST_F(AssetsTest, LoadsFieldsReferencesAndPolymorphicListsOnce) {
    auto* purse = database.Load<Purse>("purse.json");
    auto* gold = database.Load<Coin>("gold.json");
    // Addresses are compared, not contents: the reference inside the purse and the direct load by
    // path must give one shared Coin, whichever is asked for first.
    EXPECT_EQ(purse->main, gold);
    ASSERT_EQ(purse->coins.size(), 2u);
    EXPECT_EQ(purse->coins[1], gold);
    EXPECT_EQ(purse->coins[0]->value, 2);
    EXPECT_EQ(gold->Name(), "Gold");
    EXPECT_EQ(purse->coins[0]->Name(), "silver");  // named after its file
    EXPECT_FLOAT_EQ(gold->weight, 0.25f);
    EXPECT_FLOAT_EQ(gold->tint.g, 0.8f);
    EXPECT_EQ(gold->enabledCount, 1);
    ASSERT_EQ(purse->rewards.size(), 1u);
    // The list holds its items through a base type, so the cast shows that the loader built the
    // kind the file names. A null result has to end the test, as the next lines read through it.
    auto* reward = dynamic_cast<Testing::CoinReward*>(purse->rewards[0].get());
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->coin, purse->coins[0]);
    EXPECT_EQ(reward->amount, 12u);
    // By now gold.json is loaded, so this covers finding a loaded asset by its guid, not loading
    // one by guid.
    EXPECT_EQ(database.FindByGuid("9c1d2a3b-0001-4000-8000-000000000001"), gold);
    // The file itself is sound but holds a Coin. Asking for another type throws; it does not
    // return null.
    EXPECT_THROW(database.Load<Purse>("gold.json"), Engine::InvalidCast);
}

TEST_F(AssetsTest, InstantiateRepointsReferencesInsideTheTemplateOnly) {
    auto* pair = database.Load<Engine::Template>("pair.json");
    SceneObject* first = Engine::Clone(pair->Prototype());
    SceneObject* second = Engine::Clone(pair->Prototype());
    // Both copies go through the same checks, so a reference that leaked from one copy into the
    // other, or back into the prototype, fails for at least one of them.
    for (SceneObject* copy : {first, second}) {
        auto* left = copy->GetComponent<Pointer>();
        SceneObject* right = copy->Find("Right");
        ASSERT_NE(right, nullptr);
        auto* rightPointer = right->GetComponent<Pointer>();
        // The links form a loop: left points to right, right points back to left, and right also
        // points up to the root of its copy. Each must land inside the same copy, whatever order
        // the parts are copied in.
        EXPECT_EQ(left->target.Get(), right->GetTransform());
        EXPECT_EQ(left->partner.Get(), rightPointer);
        EXPECT_EQ(rightPointer->partner.Get(), left);
        EXPECT_EQ(rightPointer->anything.Get(), copy);
        EXPECT_EQ(left->coin, database.Load<Coin>("gold.json"));  // outside: unchanged
        // A polymorphic field gets a copy of its own, and the fields after it
        // still copy.
        ASSERT_EQ(left->rewards.size(), 1u);
        EXPECT_NE(left->rewards[0], pair->Prototype().GetComponent<Pointer>()->rewards[0]);
        auto* reward = dynamic_cast<Testing::CoinReward*>(left->rewards[0].get());
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward->amount, 3u);
        // The reward is a new object, but the coin it refers to lies outside the template, so the
        // copy shares the loaded asset.
        EXPECT_EQ(reward->coin, database.Load<Coin>("silver.json"));
        EXPECT_EQ(left->numbers, (std::vector<float>{1.0f, 2.5f}));
        EXPECT_EQ(left->offset, Engine::Vector3(0, 4, 0));
        EXPECT_NEAR(right->GetTransform()->WorldScale().x, 2.0f, 1e-5f);
    }
    EXPECT_NE(first->GetComponent<Pointer>()->partner.Get(),
              second->GetComponent<Pointer>()->partner.Get());
    // The prototype itself never comes alive.
    EXPECT_FALSE(pair->Prototype().IsActiveInTree());
    // The update counts below are exact, so this must stay the first frame run in the test: one
    // frame gives a live copy one update and the prototype none.
    Frame();
    EXPECT_EQ(first->GetComponent<Pointer>()->updates, 1);
    EXPECT_EQ(pair->Prototype().GetComponent<Pointer>()->updates, 0);
}

TEST_F(AssetsTest, InstantiateUnderAParentKeepsLocalOrWorldPlacement) {
    auto* pair = database.Load<Engine::Template>("pair.json");
    SceneObject* holder = SceneObject::Create("holder");
    holder->GetTransform()->SetLocalPosition({0, 10, 0});
    const Pointer& right = *pair->Prototype().Find("Right")->GetComponent<Pointer>();
    // Cloning a component brings its object along and returns the matching component on the copy.
    // The last argument picks the placement. With false the local position is kept, so a y of 0
    // under a holder at 10 ends at 10 in the world. With true the world position is kept, so the
    // copy stays at x 1, y 0 despite its new parent.
    Pointer* local = Engine::Clone(right, holder->GetTransform(), false);
    Pointer* world = Engine::Clone(right, holder->GetTransform(), true);
    EXPECT_NEAR(local->GetTransform()->Position().y, 10.0f, 1e-5f);
    EXPECT_NEAR(world->GetTransform()->Position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(world->GetTransform()->Position().x, 1.0f, 1e-5f);
    // Its partner was outside the copied part: it still points at the prototype.
    EXPECT_EQ(local->partner.Get(), pair->Prototype().GetComponent<Pointer>());
}

TEST_F(AssetsTest, ABindingFromASceneCallsItsMethodWithItsArgument) {
    const auto* calls = database.Load<Engine::SceneAsset>("calls.json");
    Engine::Scene* scene = calls->Clone(*world(), true);
    auto* button = scene->Find("Hud/Shop")->GetComponent<Engine::Button>();
    auto* lamp = scene->Find("Lamp")->GetComponent<Receiver>();
    // The tap is handed to the button directly, so no pointer position or hit test takes part in
    // the result.
    Engine::PointerEvent tap;
    button->OnTap(tap);
    // One tap runs all the bindings. Comparing the whole list checks their order and that none ran
    // twice, besides the value each kind of argument arrives with: none, a flag, a whole number, a
    // number and a text.
    EXPECT_EQ(lamp->heard,
              (Heard{"Ping", "SetFlag true", "SetCount -7", "SetLevel 0.500000", "SetLabel shop"}));
}

TEST_F(AssetsTest, ACopiedTemplatesBindingCallsTheCopysComponent) {
    auto* panel = database.Load<Engine::Template>("panel.json");
    SceneObject* first = Engine::Clone(panel->Prototype());
    SceneObject* second = Engine::Clone(panel->Prototype());
    // These helpers take any copy of the panel, so each click and each lamp is looked up within
    // the copy passed in. They read through the lookups unchecked and need a panel that still has
    // its button and lamp.
    auto lamp = [](const SceneObject& panel) {
        return panel.Find("Lamp")->GetComponent<Receiver>();
    };
    auto click = [](const SceneObject& panel) {
        Engine::PointerEvent tap;
        panel.GetComponent<Engine::Button>()->OnTap(tap);
    };
    click(*first);
    EXPECT_EQ(lamp(*first)->heard, Heard{"SetLabel open"});
    EXPECT_TRUE(lamp(*second)->heard.empty());
    // The prototype is never connected: it never comes alive.
    EXPECT_TRUE(panel->Prototype().GetComponent<Engine::Button>()->Clicked().Empty());
    // A copy of a live copy calls its own lamp.
    SceneObject* third = Engine::Clone(*first);
    click(*third);
    EXPECT_EQ(lamp(*third)->heard, Heard{"SetLabel open"});
    EXPECT_EQ(lamp(*first)->heard, Heard{"SetLabel open"});
    // A destroyed target is never called (the sanitizer build checks).
    Engine::Object::DestroyNow(lamp(*second));
    click(*second);
    click(*third);
    EXPECT_EQ(lamp(*third)->heard, (Heard{"SetLabel open", "SetLabel open"}));
}

TEST_F(AssetsTest, SceneLoadsInALaterFrameAndUnloadsThroughItsHandle) {
    Engine::AssetAddress meadow("meadow.json");
    // The call returns before the scene exists. Neither the handle nor the address is done, and
    // the world has no such scene, until a frame has run.
    auto handle =
        Engine::AssetLoading::LoadScene(meadow, Engine::SceneLoadMode::Additive, true, 100);
    EXPECT_FALSE(handle.IsDone());
    EXPECT_FALSE(meadow.IsDone());
    EXPECT_EQ(world()->FindScene("meadow"), nullptr);
    Frame();
    // Everything below reads the result, so a load that is not done ends the test here and prints
    // the operation's error.
    ASSERT_TRUE(handle.IsDone()) << handle.Error();
    EXPECT_TRUE(meadow.IsDone());
    Engine::Scene* scene = handle.Result().GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Name(), "meadow");
    SceneObject* sun = scene->Find("Sun");
    SceneObject* pair1 = scene->Find("Field/Pair (1)");
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(pair1, nullptr);
    EXPECT_EQ(sun->GetComponent<Pointer>()->anything.Get(), pair1);
    // Find takes a path of names and also reaches objects that are not active, which is why the
    // sleeping pair can be looked up at all.
    EXPECT_FALSE(scene->Find("Field/Pair (2)")->IsActiveInTree());
    EXPECT_NEAR(pair1->GetTransform()->Position().z, 5.0f, 1e-5f);

    // Unloading waits for a frame as well: the scene is still in the world right after the call.
    // Once it is done the handle is no longer valid, so the scene and object pointers taken from
    // it above must not be used past that frame.
    auto unload = Engine::AssetLoading::UnloadScene(handle);
    EXPECT_NE(world()->FindScene("meadow"), nullptr);
    Frame();
    EXPECT_TRUE(unload.IsDone());
    EXPECT_EQ(world()->FindScene("meadow"), nullptr);
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(AssetsTest, SceneLoadedWithoutActivationStaysAsleepUntilActivated) {
    Engine::AssetAddress meadow("meadow.json");
    auto handle =
        Engine::AssetLoading::LoadScene(meadow, Engine::SceneLoadMode::Additive, false, 100);
    // One frame is enough for the load in the test above; the second gives a scene that wrongly
    // came alive the chance to update and be noticed.
    Frames(2);
    Engine::Scene* scene = handle.Result().GetScene();
    auto* sun = scene->Find("Sun")->GetComponent<Pointer>();
    EXPECT_FALSE(scene->IsLive());
    EXPECT_EQ(sun->updates, 0);
    // Activation is also queued and shows after the next frame. Another frame follows before
    // updates are counted, and the check asks for at least one, so it does not matter whether the
    // activating frame already updates.
    auto activate = handle.Result().Activate();
    Frame();
    EXPECT_TRUE(scene->IsLive());
    Frame();
    EXPECT_GE(sun->updates, 1);

    auto byName = Engine::AssetLoading::UnloadSceneNamed("meadow");
    Frame();
    EXPECT_EQ(byName.Status(), Engine::OperationStatus::Succeeded);
    // The scene is gone by now, so the same request fails. The failure arrives as a status and an
    // error text after a frame, not as an exception from the call.
    auto missing = Engine::AssetLoading::UnloadSceneNamed("meadow");
    Frame();
    EXPECT_EQ(missing.Status(), Engine::OperationStatus::Failed);
    EXPECT_NE(missing.Error().find("meadow"), std::string::npos);
}

TEST_F(AssetsTest, AwaitingOperationsFromAFlow) {
    Engine::AssetAddress purseRef("purse.json");
    Purse* loaded = nullptr;
    // The coroutine reaches its captures through this closure, so the closure is kept in a
    // variable that outlives the task. Calling a temporary lambda here would leave the captures
    // dangling after the first suspension.
    auto flow = [&]() -> Engine::Task<> {
        loaded = co_await Engine::AssetLoading::LoadAsset<Purse>(purseRef).Wait();
        co_await Engine::AssetLoading::FetchDependencies(Engine::AssetAddress("gold.json"), false)
            .Wait();
    };
    auto task = flow();
    EXPECT_EQ(loaded, nullptr);
    // Each awaited operation takes a frame: the first delivers the purse and lets the flow go on
    // to the second operation, and the next frame ends the flow.
    Frame();
    EXPECT_NE(loaded, nullptr);
    EXPECT_TRUE(purseRef.IsDone());
    EXPECT_FALSE(task.IsCompleted());
    Frame();
    EXPECT_TRUE(task.IsCompleted());
    task.Result();
}

// The game closes while a flow waits on a load: the flow unwinds cancelled
// (and its frame is freed, which the sanitizer build checks).
TEST_F(AssetsTest, FlowsWaitingOnLoadsAreCancelledWhenTheRuntimeGoes) {
    Engine::AssetAddress purseRef("purse.json");
    bool cancelled = false;
    // Nothing is captured; the references come in as parameters and so live in the coroutine's
    // frame. What they refer to are locals of the test, which outlive the runtime destroyed below.
    auto flow = [](Engine::AssetAddress& ref, bool& cancelled) -> Engine::Task<> {
        try {
            co_await Engine::AssetLoading::LoadAsset<Purse>(ref).Wait();
        } catch (const Engine::FlowCancelled&) {
            cancelled = true;
        }
    };
    flow(purseRef, cancelled).Forget();
    // No frame has run since the load was asked for, so the flow is still suspended. The
    // cancellation has to reach it during this call, as the flag is read straight afterwards.
    runtime.reset();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(purseRef.IsDone());
}

// The test types are registered here too, so that an unknown type or kind in a report comes from
// what the file says and not from a missing registration.
class BadAssetsTest : public ::testing::Test {
protected:
    BadAssetsTest() { Testing::RegisterTestTypes(); }
};

TEST_F(BadAssetsTest, CheckerReportsEveryProblemWithFileAndField) {
    Engine::ScopedLogCapture log;
    Engine::AssetDatabase database(kData + "/assets/bad");
    auto problems = database.CheckAll();
    std::vector<std::string> lines;
    for (const auto& p : problems) {
        lines.push_back(p.ToString());
    }
    // Looks for a part of a line, so an expected text may stop early, as the one ending in "could
    // not be" does.
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(
        has("truncated.json: truncated.json: line 2, column 1: the text ends inside an object"));
    EXPECT_TRUE(has("wrong-type.json: fields.value: expected a number, found a string"));
    EXPECT_TRUE(has("wrong-type.json: fields.weight: 1e99 does not fit a 32-bit float"));
    EXPECT_TRUE(has("wrong-type.json: fields.shine: unknown field"));
    EXPECT_TRUE(has("no-guid.json: guid: missing"));
    EXPECT_TRUE(has("unknown-type.json: type: unknown asset type \"Diamond\""));
    EXPECT_TRUE(has("nowhere.json: Unable to read"));
    // A file that fails is reported for itself and again at each field that refers to it, so the
    // place to mend can be found from either end.
    EXPECT_TRUE(has("dangling.json: fields.main: the asset \"nowhere.json\" could not be loaded"));
    EXPECT_TRUE(has("dangling.json: fields.coins[0]: the asset \"wrong-type.json\" could not be"));
    EXPECT_TRUE(has("dangling.json: fields.rewards[0]: unknown kind \"Gem\""));
    EXPECT_TRUE(
        has("bad-scene.json: objects[0].components[0].fields.target: no object at \"A/Missing\""));
    EXPECT_TRUE(
        has("bad-scene.json: objects[0].components[0].fields.partner: the object \"B\" has no"));
    EXPECT_TRUE(
        has("bad-scene.json: objects[0].components[1].type: unknown component type \"Nope\""));
    // Each broken binding, where it is written.
    const std::string calls = "bad-calls.json: objects[0].components[0].fields.Clicked";
    // Each entry of the list breaks a different binding, and the index in the text ties the
    // message to that binding. One bad binding must not stop the check of those after it.
    for (const std::string& line : {
             calls + "[0].object: no object at \"Nowhere\" in this file",
             calls + "[1].object: the object \"Plain\" has no \"Receiver\" component",
             calls + "[2].component: unknown component type \"Lantern\"",
             calls + "[3].method: \"Receiver\" has no method \"NotListed\" that files may call",
             calls + "[4].argument: \"Receiver.SetFlag\" takes a flag: expected a boolean, "
                     "found a string",
             calls + "[5].argument: \"Receiver.SetCount\" takes a whole number: 2.5 is not a "
                     "whole number",
             calls + "[6].argument: \"Receiver.SetLabel\" takes a text: none is given",
             calls + "[7].argument: \"Receiver.Ping\" takes no argument",
             calls + "[8].method: missing: a binding names its object, component and method",
         }) {
        EXPECT_TRUE(has(line)) << line;
    }
    // A component's own check of its settings, once its references stand.
    EXPECT_TRUE(
        has("bad-settings.json: root.children[0].components[0].fields.partner: a pointer "
            "cannot be its own partner"));
    // A neighbour of the faulty field must stay unreported; the same goes for the first float of
    // the bad material below.
    EXPECT_FALSE(has("bad-settings.json: root.components"));
    EXPECT_TRUE(
        has("bad-material.json: fields.floats[1]: the shader \"lit\" reads no input "
            "\"Sparkle\""));
    EXPECT_FALSE(has("bad-material.json: fields.floats[0]"));
    EXPECT_TRUE(has("bad-shader.json: fields.shader: the renderer has no shader \"toon\""));
    EXPECT_FALSE(has("fine.json"));
    // Each problem once, even when several files lead to it.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("fields.value: expected a number") !=
                                       std::string::npos;
                            }),
              1);
    EXPECT_NE(database.Load<Coin>("fine.json"), nullptr);
    // Checking gathers problems into a list, while loading a faulty asset throws, with the field
    // in the message. FAIL() catches a load that returns normally.
    try {
        database.Load("dangling.json");
        FAIL();
    } catch (const Engine::BadFormat& e) {
        EXPECT_NE(std::string(e.what()).find("fields.main"), std::string::npos);
    }
}

}  // namespace
