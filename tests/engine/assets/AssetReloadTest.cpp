// Reading asset files again while the game runs (the designer's edits) and
// setting values in place of the files' (what-if simulations).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetWatch.h"
#include "engine/assets/Template.h"
#include "engine/objects/SceneObject.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RegisterTestTypes.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Testing::Coin;
using Testing::Purse;

const std::string kData = BRAMBLEWICK_TEST_DATA;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AssetReloadTest : public Testing::EngineFixture {
protected:
    AssetReloadTest() {
        Testing::RegisterTestTypes();
        folder = Testing::ScratchFolder("reload");
        fs::remove_all(folder);
        fs::copy(kData + "/assets/good", folder, fs::copy_options::recursive);
        database = std::make_unique<Engine::AssetDatabase>(folder.string());
    }
    ~AssetReloadTest() override {
        database.reset();
        fs::remove_all(folder);
    }
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(folder / path, std::ios::trunc) << text;
        ++stamps[database->FullPath(path)];
    }
    static std::string Gold(const std::string& fields) {
        return R"({"type": "Coin", "guid": "9c1d2a3b-0001-4000-8000-000000000001",)"
               R"( "name": "Gold", "fields": )" +
               fields + "}";
    }
    Engine::FileStamps Stamps() {
        return [this](const std::string& full) {
            ++looks;
            return Engine::FileStamp{stamps[full], 1};
        };
    }

    fs::path folder;
    std::unique_ptr<Engine::AssetDatabase> database;
    std::map<std::string, int64_t> stamps;
    int looks = 0;
};

TEST_F(AssetReloadTest, AnEditGoesIntoTheSameAssetAndIsAnnounced) {
    auto* purse = database->Load<Purse>("purse.json");
    auto* gold = database->Load<Coin>("gold.json");
    std::vector<Engine::Asset*> announced;
    Engine::Connection heard = database->Reloaded().Add(
        Engine::Delegate<Engine::Asset&>::Kept([&](Engine::Asset& a) { announced.push_back(&a); }));

    Write("gold.json", Gold(R"({"value": 9, "weight": 0.5, "tint": "#ffcc00"})"));
    EXPECT_TRUE(database->Reload("gold.json").empty());
    EXPECT_EQ(database->Load<Coin>("gold.json"), gold);
    EXPECT_EQ(purse->main, gold);
    EXPECT_EQ(gold->value, 9);
    EXPECT_FLOAT_EQ(gold->weight, 0.5f);
    EXPECT_EQ(gold->enabledCount, 1) << "an edit is no new load";
    EXPECT_EQ(announced, std::vector<Engine::Asset*>{gold});
    EXPECT_TRUE(database->Reload("never-read.json").empty());
}

// Every edit that does not load leaves the asset as it was and says why,
// as the checker would.
TEST_F(AssetReloadTest, AnEditThatDoesNotLoadChangesNothing) {
    auto* gold = database->Load<Coin>("gold.json");
    auto* template_ = database->Load<Engine::Template>("pair.json");
    const Engine::SceneObject* prototype = &template_->Prototype();
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"bad JSON", "gold.json", Gold(R"({"value": 9,,})"), "gold.json: "},
        {"a wrong type", "gold.json", Gold(R"({"value": "nine"})"), "gold.json: fields.value: "},
        {"an unknown field", "gold.json", Gold(R"({"valeu": 9})"), "gold.json: fields.valeu: "},
        {"another GUID", "gold.json",
         R"({"type": "Coin", "guid": "another", "fields": {"value": 9}})", "gold.json: guid: "},
        {"another type", "gold.json",
         R"({"type": "Purse", "guid": "9c1d2a3b-0001-4000-8000-000000000001"})",
         "gold.json: type: "},
        {"a template without its root", "pair.json",
         R"({"type": "Template", "guid": "9c1d2a3b-0001-4000-8000-000000000004"})",
         "pair.json: root: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.file, c.text);
        const auto problems = database->Reload(c.file);
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems[0].ToString().rfind(c.problem, 0), 0u) << problems[0].ToString();
        EXPECT_EQ(gold->value, 5);
        EXPECT_EQ(&template_->Prototype(), prototype);
    }
}

TEST_F(AssetReloadTest, ATemplateTakesItsNewTree) {
    auto* pair = database->Load<Engine::Template>("pair.json");
    std::string edited = ReadText(folder / "pair.json");
    const size_t scale = edited.find("\"scale\": 2");
    ASSERT_NE(scale, std::string::npos);
    edited.replace(scale, 10, "\"scale\": 3");
    Write("pair.json", edited);
    EXPECT_TRUE(database->Reload("pair.json").empty());
    EXPECT_FLOAT_EQ(pair->Prototype().Find("Right")->GetTransform()->LocalScale().x, 3.0f);
}

// A value set in place of the file's, at the path the checker names; what
// does not fit is refused at that path.
TEST_F(AssetReloadTest, SetValuesTakeTheirPlaceOrNameWhatIsWrong) {
    struct Case {
        const char* field;
        const char* value;
        std::string problem;  // empty: loads
    };
    const Case cases[] = {
        {"fields.value", "7", ""},
        {"fields.weight", "0.75", ""},
        {"fields.value", "seven", "gold.json: fields.value: "},
        {"fields.valeu", "7", "gold.json: fields.valeu: unknown field"},
        {"fields.value[2]", "7",
         "gold.json: fields.value[2]: cannot be set: fields.value is no list"},
        {"fields.tint.r", "1", "gold.json: fields.tint.r: cannot be set: fields.tint is no record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        Engine::AssetDatabase fresh(folder.string());
        fresh.SetOverride("gold.json", c.field, c.value);
        if (c.problem.empty()) {
            auto* gold = fresh.Load<Coin>("gold.json");
            EXPECT_TRUE(gold->value == 7 || gold->weight == 0.75f);
            continue;
        }
        try {
            fresh.Load("gold.json");
            ADD_FAILURE() << "loaded";
        } catch (const Engine::BadFormat& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    Engine::AssetDatabase listed(folder.string());
    listed.SetOverride("purse.json", "fields.coins[5]", "\"gold.json\"");
    EXPECT_THROW(
        {
            try {
                listed.Load("purse.json");
            } catch (const Engine::BadFormat& e) {
                EXPECT_NE(std::string(e.what()).find("fields.coins[5]: cannot be set: "
                                                     "fields.coins has 2 entries"),
                          std::string::npos)
                    << e.what();
                throw;
            }
        },
        Engine::BadFormat);
}

// The watch looks at a share of the files each step, so a change shows
// within half a second of steps at any frame rate, and a failed edit is
// tried again when another file changes (it may be the one it named).
TEST_F(AssetReloadTest, TheWatchFindsAnEditWithinASweepAndRetriesOneThatWaitsOnAnother) {
    auto* purse = database->Load<Purse>("purse.json");  // and the coins it names
    auto* gold = database->Load<Coin>("gold.json");
    Engine::AssetWatch watch(*database, Stamps());
    const size_t files = watch.WatchedFiles();
    ASSERT_EQ(files, 3u);
    int problemsChanged = 0;
    Engine::Connection told =
        watch.ProblemsChanged().Add(Engine::Delegate<>::Kept([&] { ++problemsChanged; }));

    for (double frame : {1.0 / 60.0, 1.0 / 8.0}) {
        SCOPED_TRACE(frame);
        looks = 0;
        const int steps = static_cast<int>(Engine::AssetWatch::kSweepSeconds / frame);
        for (int i = 0; i < steps; ++i) {
            watch.Step(frame);
        }
        EXPECT_GE(looks, static_cast<int>(files));
        EXPECT_LE(looks, static_cast<int>(files) + steps) << "about one sweep, no more";
    }

    // The purse names a new coin whose file is broken: the purse's edit
    // waits for it, and mending the coin's file takes both.
    const std::string copper = R"({"type": "Coin", "guid": "copper", "fields": {"value": 1}})";
    Write("copper.json", copper.substr(0, copper.size() - 2));
    std::string edited = ReadText(folder / "purse.json");
    edited.replace(edited.find("\"main\": \"gold.json\""), 19, "\"main\": \"copper.json\"");
    Write("purse.json", edited);
    for (int i = 0; i < 30; ++i) {
        watch.Step(1.0 / 60.0);
    }
    ASSERT_FALSE(watch.Problems().empty());
    EXPECT_EQ(watch.Problems()[0].file, "copper.json");
    EXPECT_EQ(problemsChanged, 1);
    EXPECT_EQ(purse->main, gold) << "the last good value";

    Write("copper.json", copper);
    for (int i = 0; i < 30; ++i) {
        watch.Step(1.0 / 60.0);
    }
    EXPECT_TRUE(watch.Problems().empty());
    EXPECT_EQ(problemsChanged, 2);
    ASSERT_NE(purse->main, gold);
    EXPECT_EQ(purse->main->value, 1);
}

}  // namespace
