// The tutorial's events as analytics.jsonl holds them, whichever of the
// sender and the analytics component is made first.
#include "game/tutorial/TutorialEventsSender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/objects/Scene.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "engine/services/Preferences.h"
#include "game/analytics/AnalyticsHelper.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/SetField.h"

namespace {

using Tessel::Core::Snippets::Tutorial::TutorialController;
using Tessel::Core::Snippets::Tutorial::TutorialStepController;
using Zembrin::Bramblewick::Tutorial::TutorialEventsSender;
using Zembrin::Tessel::Backbone::Id;

// Done as soon as it begins.
class InstantStep final : public TutorialStepController {
public:
    void RestoreTutorialState() override {}
    void Initialize() override {}
    // Gives back a task that is already complete, so the controller gets through both steps
    // without waiting and two frames are enough for the test.
    Engine::Task<> Execute() override { co_return; }
    void Dispose() override {}
};

// Overrides and preferences are reached through static calls, so they are cleared or read afresh
// around a test. The runtime is taken down before the last reload, so nothing in it still uses
// them.
class TutorialEventsSenderTest : public Testing::ProfileFixture {
protected:
    TutorialEventsSenderTest() : ProfileFixture("tutorial") {
        Engine::Preferences::Reload();
        Engine::AnalyticsClient::SetOverrides({});
        Carrier().Reset();
    }
    ~TutorialEventsSenderTest() override {
        runtime.reset();
        Engine::Preferences::Reload();
    }

    // The names and properties written, leaving out the launch's own.
    std::vector<std::string> Written() const {
        std::vector<std::string> sent;
        const auto path = dataDir / Engine::AnalyticsClient::kLocalFileName;
        // No file means that nothing was written, which is what the case without analytics
        // expects, so it counts as an empty list.
        if (!std::filesystem::exists(path)) {
            return sent;
        }
        const std::string text = Engine::ReadAllText(path.string());
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            const auto line = Engine::ParseJson(text.substr(start, end - start), "analytics.jsonl");
            const std::string name = line.Find("name")->Text();
            // A search from position 0 can match at the very start alone, so session_ must open
            // the name, not just occur in it.
            if (name.rfind("session_", 0) != 0) {
                sent.push_back(name + " " + line.Find("properties")->Dump());
            }
            start = end + 1;
        }
        return sent;
    }
};

TEST_F(TutorialEventsSenderTest, EveryEventIsSentWhicheverComesFirst) {
    enum class Analytics { Before, After, None };
    struct Case {
        const char* name;
        Analytics analytics;
    };
    const Case cases[] = {{"analytics made before the sender", Analytics::Before},
                          {"analytics made after the sender", Analytics::After},
                          {"no analytics at all", Analytics::None}};
    // Steps are numbered from 1 by their place, not by their ids one and two. The comparison takes
    // in the order, so level_started has to come after tutorial_completed.
    const std::vector<std::string> all = {
        "tutorial_started {}",
        "tutorial_step_completed {\"step\":1}",
        "tutorial_step_completed {\"step\":2}",
        "tutorial_completed {}",
        "level_started {\"level_id\":1}",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so that the file holds this round's events alone; removing one that does not
        // exist is no error. The profile is reset after the restart, since the round before may
        // have gone through the whole tutorial.
        std::filesystem::remove(dataDir / Engine::AnalyticsClient::kLocalFileName);
        RestartRuntime();
        Carrier().Reset();
        Engine::Scene* scene = world()->CreateScene("Main");
        auto makeAnalytics = [&] {
            Engine::SceneObject::CreateIn(scene, "Analytics")->AddComponent<AnalyticsHelper>();
        };
        if (c.analytics == Analytics::Before) {
            makeAnalytics();
        }
        auto* root = Engine::SceneObject::CreateIn(scene, "Tutorial");
        // Inactive until steps, carrier and sender are wired, so that the tutorial cannot begin
        // half built.
        root->SetActive(false);
        auto* controller = root->AddComponent<TutorialController>();
        std::vector<Engine::Ref<TutorialStepController>> steps;
        for (const char* id : {"one", "two"}) {
            auto* step =
                Engine::SceneObject::Create(id, root->GetTransform())->AddComponent<InstantStep>();
            Testing::SetField(*step, "_id", Id(id));
            steps.emplace_back(step);
        }
        Testing::SetField(*controller, "_steps", steps);
        Testing::SetField(*controller, "_userCarrier", &Carrier());
        auto* sender = root->AddComponent<TutorialEventsSender>();
        Testing::SetField(*sender, "_tutorialController",
                          Engine::Ref<TutorialController>(controller));
        root->SetActive(true);  // the sender is created before anything starts
        // The sender exists by now, but no frame has run since; analytics made at this point must
        // still get tutorial_started.
        if (c.analytics == Analytics::After) {
            makeAnalytics();
        }
        Frames(2);
        EXPECT_EQ(Written(), c.analytics == Analytics::None ? std::vector<std::string>{} : all);
        // Ends this round's scene, with a frame for the destruction to take effect, before the
        // next round restarts the runtime.
        world()->DestroyScene(scene);
        Frame();
    }
}

}  // namespace
