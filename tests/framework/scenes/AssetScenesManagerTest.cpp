/*
 * Drives the static scene manager through loads, hand-overs and refusals, using scene resources
 * read from JSON test data, and checks its lists, the world's scenes and the failure texts. Loads
 * and unloads return tasks that do their work as frames pass, so Run turns frames until a task
 * ends and gives its failure as text, with kOk for success. The manager's state is static and
 * outlives a test, which is why the fixture resets it before and after. Resources come from the
 * fixture's asset database, and a later lookup by name shows the state the manager left on them.
 */
#include "framework/scenes/AssetScenesManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/RegisterEngineTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/objects/Scene.h"
#include "framework/scenes/RegisterSceneTypes.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FailureOf.h"

namespace {

using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
using Testing::FailureOf;
using Zembrin::Tessel::AssetTools::Scenes::Providers::ReferenceState;
using Zembrin::Tessel::AssetTools::Scenes::Providers::SceneAssetLink;
using Zembrin::Tessel::AssetTools::Scenes::Providers::SceneResource;

class AssetScenesManagerTest : public Testing::EngineFixture {
protected:
    // The comma expression registers the engine and scene types before the database is
    // constructed, as member initializers run ahead of the constructor body; its value is just the
    // path.
    AssetScenesManagerTest()
        : assets((Engine::RegisterEngineTypes(),
                  Zembrin::Tessel::AssetTools::Scenes::RegisterSceneTypes(),
                  std::string(BRAMBLEWICK_TEST_DATA) + "/scenes")) {
        Manager::Reset();
    }
    // Runs while assets is still alive: the manager's lists hold pointers to resources that were
    // loaded through it.
    ~AssetScenesManagerTest() override { Manager::Reset(); }

    SceneResource* R(const char* name) {
        return assets.Load<SceneResource>(std::string(name) + ".json");
    }
    std::vector<std::string> NamesOf(const std::vector<SceneResource*>& list) {
        std::vector<std::string> names;
        for (auto* s : list) {
            names.push_back(s->Name());
        }
        return names;
    }
    std::vector<std::string> WorldScenes() {
        std::vector<std::string> names;
        for (auto* s : world()->Scenes()) {
            names.push_back(s->Name());
        }
        return names;
    }
    // Runs a flow frame by frame until it ends; its failure, if any.
    std::string Run(Engine::Task<> flow, int maxFrames = 100) {
        // The frame limit makes a stuck flow fail the expectation below instead of hanging the
        // run.
        for (int i = 0; i < maxFrames && !flow.IsCompleted(); ++i) {
            Frame();
        }
        EXPECT_TRUE(flow.IsCompleted());
        return FailureOf([&] { flow.Result(); });
    }

    Engine::AssetDatabase assets;
};

using Names = std::vector<std::string>;
const std::string kOk = "(nothing thrown)";

TEST_F(AssetScenesManagerTest, DependenciesAreWalkedDepthFirstWithoutDuplicates) {
    // A scene is not in its own list. B comes ahead of C, though C is one of B's dependencies;
    // loading keeps this order, with A after both.
    EXPECT_EQ(NamesOf(R("A")->GetDependenciesRecurrently()), (Names{"B", "C"}));
    // E(F, B), F(C, B), B(C): F, then F's own C and B, then B is already there.
    EXPECT_EQ(NamesOf(R("E")->GetDependenciesRecurrently()), (Names{"F", "C", "B"}));
    EXPECT_TRUE(R("C")->GetDependenciesRecurrently().empty());
}

TEST_F(AssetScenesManagerTest, ACoreSceneLoadsAfterItsDependenciesAndBecomesActive) {
    auto flow = Manager::LoadCoreScene(R("A"));
    EXPECT_TRUE(WorldScenes().empty());  // nothing inside the call
    EXPECT_EQ(Run(std::move(flow)), kOk);
    EXPECT_EQ(NamesOf(Manager::LoadedScenes()), (Names{"B", "C", "A"}));
    EXPECT_EQ(NamesOf(Manager::LoadedCoreScenes()), (Names{"A"}));
    EXPECT_EQ(WorldScenes(), (Names{"SceneB", "SceneC", "SceneA"}));
    EXPECT_EQ(world()->DefaultScene()->Name(), "SceneA");
    EXPECT_EQ(R("A")->Reference().State(), ReferenceState::Loaded);
}

TEST_F(AssetScenesManagerTest, HandingOverKeepsSharedDependenciesLoaded) {
    ASSERT_EQ(Run(Manager::LoadCoreScene(R("A"))), kOk);
    // The handle marks this very instance of SceneC; a scene unloaded and loaded again under the
    // same name would show a different one.
    const int32_t handleOfC = world()->FindScene("SceneC")->Handle();
    ASSERT_EQ(Run(Manager::LoadCoreSceneAsSingle(R("D"))), kOk);
    // Both A and D need C, so C stays while A and B go, and D is added at the end.
    EXPECT_EQ(NamesOf(Manager::LoadedScenes()), (Names{"C", "D"}));
    EXPECT_EQ(NamesOf(Manager::LoadedCoreScenes()), (Names{"D"}));
    EXPECT_EQ(NamesOf(Manager::CoreScenes()), (Names{"D"}));
    EXPECT_EQ(world()->DefaultScene()->Name(), "SceneD");
    EXPECT_EQ(world()->FindScene("SceneC")->Handle(), handleOfC);  // not loaded again
    EXPECT_EQ(world()->FindScene("SceneA"), nullptr);
    EXPECT_EQ(world()->FindScene("SceneB"), nullptr);
    // A went first, then B, as the log tells.
    std::vector<std::string> unloaded;
    // Picks log entries whose whole text is the resource name. Loading must leave no such entry,
    // as the expected list has just the two unloads.
    for (const auto& e : log.Entries()) {
        if (e.text == "A" || e.text == "B") {
            unloaded.push_back(e.text);
        }
    }
    EXPECT_EQ(unloaded, (Names{"A", "B"}));
    EXPECT_EQ(R("B")->Reference().State(), ReferenceState::Unloaded);
}

TEST_F(AssetScenesManagerTest, TheRulesOfTheManager) {
    EXPECT_EQ(Run(Manager::UnloadCoreScene(R("A"))), "Core scene is not loaded");
    ASSERT_EQ(Run(Manager::LoadCoreScene(R("A"))), kOk);
    // A is the one core scene there is, so it can be replaced, as in the hand-over above, but not
    // simply unloaded.
    EXPECT_EQ(Run(Manager::UnloadCoreScene(R("A"))), "Unable to unload only core scene");
    EXPECT_EQ(Run(Manager::LoadCoreScene(R("A"))), "Core scene is already loaded");
    // B came in as a dependency of A, which is enough for a direct load of it to be refused.
    EXPECT_EQ(Run(Manager::LoadScene(R("B"), false)), "Scene is already loaded");
    EXPECT_EQ(Run(Manager::UnloadScene(R("D"), false)), "Scene is not loaded");
    EXPECT_EQ(NamesOf(Manager::LoadedScenes()), (Names{"B", "C", "A"}));  // nothing changed
}

TEST_F(AssetScenesManagerTest, TheInitialSceneIsRememberedOnceAndUnloadedByName) {
    auto* initial = assets.Load<Engine::SceneAsset>("Initial.scene.json");
    // The manager remembers the world's default scene, so one has to be put there first.
    world()->SetDefaultScene(initial->Clone(*world(), true));
    Manager::RememberActiveSceneAsInitial();
    EXPECT_EQ(Manager::RememberedInitialScene(), "Initial");
    EXPECT_EQ(FailureOf([] { Manager::RememberActiveSceneAsInitial(); }),
              "Initial scene is already remembered");
    EXPECT_EQ(Run(Manager::UnloadRememberedInitialScene()), kOk);
    EXPECT_EQ(world()->FindScene("Initial"), nullptr);
    EXPECT_EQ(Manager::RememberedInitialScene(), "Initial");
}

TEST_F(AssetScenesManagerTest, ALinkMovesThroughItsStatesInOrderOnly) {
    SceneAssetLink link(Engine::AssetAddress("C.scene.json"));
    // A new link starts as Unloaded, so marking it so is a duplicate; the next two steps are
    // refused because loading has not begun.
    EXPECT_EQ(FailureOf([&] { link.MarkAsUnloaded(); }),
              "State duplication. Unable to set Unloaded");
    EXPECT_EQ(FailureOf([&] { link.MarkAsUnloading(); }), "Asset can not start unloading!");
    EXPECT_EQ(FailureOf([&] { link.MarkAsLoaded({}); }), "Asset missed loading state!");
    link.MarkAsLoading();
    EXPECT_EQ(FailureOf([&] { link.MarkAsLoading(); }), "State duplication. Unable to set Loading");
    // The asset-loading system has not loaded it through this reference yet.
    EXPECT_NE(FailureOf([&] { link.MarkAsLoaded({}); }).find("as not loaded"), std::string::npos);
    EXPECT_EQ(link.State(), ReferenceState::Loading);
}

TEST_F(AssetScenesManagerTest, AFailedLoadLeavesTheSceneInNoLoadedList) {
    SceneResource* broken = assets.Load<SceneResource>("A.json");
    // The address is changed in the resource already loaded, so A's own scene cannot be found
    // while its dependencies still can.
    broken->Reference().Reference().SerializedValue() = "missing.scene.json";
    const std::string failure = Run(Manager::LoadCoreScene(broken));
    EXPECT_NE(failure.find("missing.scene.json"), std::string::npos) << failure;
    EXPECT_EQ(NamesOf(Manager::LoadedScenes()), (Names{"B", "C"}));  // its dependencies loaded
    // A enters CoreScenes before its load is tried and LoadedCoreScenes on success, so the failure
    // leaves it in the first list alone. Nothing is rolled back: B and C stay loaded and the
    // reference stays in Loading.
    EXPECT_EQ(NamesOf(Manager::CoreScenes()), (Names{"A"}));
    EXPECT_TRUE(Manager::LoadedCoreScenes().empty());
    EXPECT_EQ(broken->Reference().State(), ReferenceState::Loading);
}

// Nothing to work on: each call refuses with an invalid operation and
// leaves the lists as they were.
struct MissingCase {
    const char* name;
    // A function, not a task: the parameters are built before the fixture exists, so the manager
    // must be called later, inside the test.
    std::function<Engine::Task<>()> call;
    const char* refused;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingScenes : public AssetScenesManagerTest,
                      public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingScenes, AreRefusedNotFollowed) {
    // Loaded first so that a call that wrongly went ahead would have lists to disturb.
    ASSERT_EQ(Run(Manager::LoadCoreScene(R("A"))), kOk);
    EXPECT_EQ(Run(GetParam().call()), GetParam().refused);
    EXPECT_EQ(NamesOf(Manager::LoadedScenes()), (Names{"B", "C", "A"}));
    EXPECT_EQ(NamesOf(Manager::CoreScenes()), (Names{"A"}));
}

// The closing lambda makes each case name part of a test name, so names must be unique and free of
// spaces and punctuation. The last case depends on the fixture's Reset, as a scene remembered by
// another test would change the outcome.
INSTANTIATE_TEST_SUITE_P(
    Manager, MissingScenes,
    ::testing::Values(MissingCase{"LoadCore", [] { return Manager::LoadCoreScene(nullptr); },
                                  "No scene resource is given"},
                      MissingCase{"LoadCoreAsSingle",
                                  [] { return Manager::LoadCoreSceneAsSingle(nullptr); },
                                  "No scene resource is given"},
                      MissingCase{"UnloadCore", [] { return Manager::UnloadCoreScene(nullptr); },
                                  "No scene resource is given"},
                      MissingCase{"Load", [] { return Manager::LoadScene(nullptr, false); },
                                  "No scene resource is given"},
                      MissingCase{"Unload", [] { return Manager::UnloadScene(nullptr, true); },
                                  "No scene resource is given"},
                      MissingCase{"UnloadInitialNeverRemembered",
                                  [] { return Manager::UnloadRememberedInitialScene(); },
                                  "No initial scene is remembered"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetScenesManagerTest, WithNoActiveSceneThereIsNothingToRemember) {
    EXPECT_EQ(FailureOf([] { Manager::RememberActiveSceneAsInitial(); }),
              "There is no active scene to remember");
    EXPECT_EQ(Manager::RememberedInitialScene(), "");
    EXPECT_TRUE(world()->Scenes().empty());  // none made up to be remembered
}

TEST_F(AssetScenesManagerTest, ScenesThatDependOnEachOtherAreRefusedBeforeTheListsChange) {
    // A is refused at load; B, loaded inside A's load, got in before the
    // loop was whole, and its walk refuses it instead of going round for ever.
    EXPECT_THROW(assets.Load("LoopA.json"), Engine::BadFormat);
    SceneResource* b = R("LoopB");
    EXPECT_EQ(Run(Manager::LoadCoreScene(b)),
              "LoopB.json: fields._dependencies: the scene depends on itself: LoopB.json -> "
              "LoopA.json -> LoopB.json");
    // Unlike a failed load, which keeps its scene in CoreScenes, this refusal comes before the
    // scene is added.
    EXPECT_TRUE(Manager::CoreScenes().empty());
    EXPECT_TRUE(Manager::LoadedScenes().empty());
}

}  // namespace
