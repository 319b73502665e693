// Broken asset trees, each the smallest that shows its fault: the asset
// checker names the file and the field, and the game, loading the same
// file, refuses it with the same line instead of crashing or hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/runtime/Runtime.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/RegisterGameTypes.h"
#include "game/startup/StartupControllers.h"

namespace {

// In place of a file: the game starting on the tree, as main starts it.
constexpr const char* kStart = nullptr;

// One row of the table. The same `line` is looked for twice, in the checker's output and in the
// game's refusal, so a row passes only when both give it.
struct BrokenTree {
    // Also the source of the test's name once its dashes are dropped, so two rows may not share a
    // folder: GoogleTest refuses duplicate names.
    const char* folder;  // under tests/data/broken
    // `kStart`, a null pointer, means there is no single file to load, and the row goes through
    // `StartStops` instead.
    const char* file;    // the one the game loads
    const char* line;    // what the checker prints for it
};

// Why the game, started on `folder`, stops; empty when it does not.
std::string StartStops(const std::string& folder) {
    using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
    // Declared outside the block because it has to outlive the runtime and the database, which end
    // before the resets below.
    std::string reason;
    {
        Engine::Runtime runtime;
        Engine::AssetDatabase game(folder);
        Zembrin::Bramblewick::Scenes::OpenFirstScene();
        // The failure is checked before each frame, so one raised while the first scene opens runs
        // no frame at all. A tree that never fails leaves after five frames, about 0.083 seconds
        // of game time.
        for (int frame = 0; frame < 5 && !Engine::Application::Failure(); ++frame) {
            runtime.Frame(1.0f / 60.0f);
        }
        // With no failure set this is the empty string. The caller searches it for the expected
        // line and finds nothing, so a game that starts without complaint fails the test.
        reason = Engine::Application::Failure().value_or("");
    }
    // This and the failure are static state that the block's end does not clear. A failure left
    // set would end the next start's loop before its first frame and hand back the old reason.
    Manager::Reset();
    Engine::Application::ClearFailure();
    return reason;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `BrokenTree`. Without it a failing row would be printed as raw bytes.
void PrintTo(const BrokenTree& c, std::ostream* os) {
    *os << c.folder;
}

class BrokenAssets : public ::testing::TestWithParam<BrokenTree> {
protected:
    // GoogleTest builds a new fixture for each row, so the types are registered before any
    // database in the body opens, and the call is repeated for every row run in one process.
    BrokenAssets() { Zembrin::Bramblewick::RegisterGameTypes(); }
    std::string Folder() const {
        return std::string(BRAMBLEWICK_TEST_DATA) + "/broken/" + GetParam().folder;
    }
    // A member rather than a local, so it spans the whole body, the checker's pass and the game's
    // load alike.
    Engine::ScopedLogCapture log;
};

TEST_P(BrokenAssets, TheCheckerAndTheGameRefuseItWithTheSameLine) {
    std::vector<std::string> lines;
    {
        // The checker's database ends with this block, so the game's half below opens the tree
        // with a database of its own.
        Engine::AssetDatabase checker(Folder());
        for (const auto& problem : checker.CheckAll()) {
            lines.push_back(problem.ToString());
        }
        // What this finds joins the same list, so a row need not say which of the two checks
        // reports its line.
        if (auto first = Zembrin::Bramblewick::Scenes::FirstSceneProblem(checker)) {
            lines.push_back(first->ToString());
        }
    }
    // One entry must equal the line to the last character, but other problems may stand beside it.
    // `EXPECT` rather than `ASSERT` lets the game's half run even when the checker misses the
    // line.
    EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().line), lines.end())
        << ::testing::PrintToString(lines);

    if (GetParam().file == kStart) {
        const std::string reason = StartStops(Folder());
        EXPECT_NE(reason.find(GetParam().line), std::string::npos) << reason;
        return;
    }
    Engine::AssetDatabase game(Folder());
    try {
        // Expected to throw. Returning at all reaches `FAIL`, and an exception of another type
        // passes the `catch` by and is reported by GoogleTest as a failure.
        game.Load(GetParam().file);
        FAIL() << "loaded";
    } catch (const Engine::BadFormat& e) {
        // A substring is enough here, so the message may carry more around the line. The line need
        // not name the loaded file: "templates-in-each-other" loads A.json and expects a line that
        // begins with B.json, where the ring closes.
        EXPECT_NE(std::string(e.what()).find(GetParam().line), std::string::npos) << e.what();
    }
}

// Neighbouring string literals join with nothing between them, so a wrapped line must keep its
// space at the break or the exact match in the checker's half fails.
INSTANTIATE_TEST_SUITE_P(
    Game, BrokenAssets,
    ::testing::Values(
        BrokenTree{"template-in-itself", "T.json",
                   "T.json: root.children[0].template: the template contains itself"},
        BrokenTree{"templates-in-each-other", "A.json",
                   "B.json: root.children[0].template: the template \"A.json\" contains itself "
                   "through this file"},
        BrokenTree{"scene-on-itself", "S.json",
                   "S.json: fields._dependencies: the scene depends on itself: S.json -> S.json"},
        BrokenTree{"scenes-on-each-other", "A.json",
                   "A.json: fields._dependencies: the scene depends on itself: A.json -> B.json "
                   "-> A.json"},
        BrokenTree{"scene-dependency-not-set", "S.json",
                   "S.json: fields._dependencies[0]: no scene resource is set"},
        BrokenTree{"scene-file-missing", "S.json",
                   "S.json: fields._reference._reference: there is no asset file \"Nowhere.json\""},
        BrokenTree{"scene-file-of-another-kind", "S.json",
                   "S.json: fields._reference._reference: \"T.json\" is a Template, not a Scene"},
        BrokenTree{"navigation-tile-size-zero", "Island.json",
                   "Island.json: objects[0].components[0].fields.tileSize: 0 is outside 8 to 255 "
                   "cells"},
        BrokenTree{"navigation-tiny-cell", "Island.json",
                   "Island.json: objects[0].components[0].fields.cellSize: 1e-06 is outside 0.01 "
                   "to 10"},
        BrokenTree{"navigation-huge-radius", "Island.json",
                   "Island.json: objects[0].components[0].fields.agentRadius: 1000000 is outside "
                   "0 to 640"},
        // The crowd's grid once aborted on it: four places an agent overflowed an int.
        BrokenTree{"navigation-max-agents-beyond-the-crowd", "Island.json",
                   "Island.json: objects[0].components[0].fields.maxAgents: 2000000000 is outside "
                   "1 to 65535"},
        BrokenTree{"main-scene-without-profile", "Loader.json",
                   "Loader.json: objects[0].components[0].fields._mainScene: no scene that "
                   "\"Main.json\" depends on holds the profile manager (a UserManager): the main "
                   "scene would find no profile"},
        BrokenTree{"carrier-without-default-user", "Profile.json",
                   "Profile.json: objects[0].components[0].fields._userCarrier: \"Carrier.json\" "
                   "has no default user: there would be no profile"},
        BrokenTree{"building-without-levels", "Shop.json",
                   "Shop.json: fields._levelsData: has 0 level record(s); a shop needs at least "
                   "1"},
        BrokenTree{"juice-processor-with-one-level", "Processor.json",
                   "Processor.json: fields._levelsData: has 1 level record(s); a juice processor "
                   "needs at least 2"},
        BrokenTree{"hut-rate-below-nothing", "Hut.json",
                   "Hut.json: fields._levelsData[1]._awayJuicePerMinute: is -5: a rate of juice "
                   "a minute is 0 or more, and at most 1000000"},
        BrokenTree{"away-earnings-without-juice", "Away.json",
                   "Away.json: fields._juice: names no currency: the minions' juice would go "
                   "nowhere"},
        BrokenTree{"upgrade-without-levels", "Speed.json",
                   "Speed.json: fields._levelsData: has 0 level record(s); an upgrade ladder "
                   "needs at least 1"},
        BrokenTree{"first-scene-missing", kStart,
                   "scenes/Initial.json: there is no such file: the game opens it first"},
        BrokenTree{"loader-resource-missing", "Initial.json",
                   "Initial.json: objects[0].components[0].fields._loaderScene: there is no "
                   "asset file \"Gone.json\""},
        BrokenTree{"loader-hands-over-to-itself", "Loader.json",
                   "Loader.json: objects[0].components[0].fields._mainScene: "
                   "\"Loader.resource.json\" is this loader scene: the loader would hand over "
                   "to itself"},
        BrokenTree{"sound-cut-short", "Bush.json",
                   "Bush.json: root.components[0].fields.clip: \"pick.wav\" is not a sound the "
                   "game can play: its \"data\" chunk says 1000 bytes and the file holds 8 after "
                   "it"},
        // Each of these files would load from the folder beside the tree.
        BrokenTree{"template-out-of-the-folder", "Grove.json",
                   "Grove.json: objects[0].children[0].template: "
                   "\"../elsewhere/templates/Bush.json\" leads outside the asset folder"},
        BrokenTree{"scene-file-out-of-the-folder", "Island.json",
                   "Island.json: fields._reference._reference: "
                   "\"../elsewhere/scenes/Island.json\" leads outside the asset folder"},
        BrokenTree{"sound-out-of-the-folder", "Bush.json",
                   "Bush.json: root.components[0].fields.clip: \"../elsewhere/sounds/pick.wav\" "
                   "leads outside the asset folder"},
        BrokenTree{"material-through-a-link", "Bush.json",
                   "Bush.json: root.components[0].fields.material: \"materials/Leaves.json\" "
                   "leads outside the asset folder through a link"},
        // A link to itself, as a merge or a careless ln can leave one.
        BrokenTree{"template-through-a-looped-link", "Grove.json",
                   "Grove.json: objects[0].children[0].template: the template \"Bush.json\" "
                   "could not be loaded"}),
    [](const auto& info) {
        // GoogleTest does not accept dashes in a parameterised test's name, so "scene-on-itself"
        // becomes "sceneonitself". Folders that differ only in their dashes would clash.
        std::string name = info.param.folder;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

}  // namespace
