// The tutorial's run: where it begins for a profile, the order of each
// step's calls and of the controller's events, and the progress it keeps
// and writes as it goes.
#include "framework/snippets/Tutorial.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/SetField.h"

namespace {

using Tessel::Core::Snippets::Tutorial::TutorialController;
using Tessel::Core::Snippets::Tutorial::TutorialStepController;
using Zembrin::Tessel::Backbone::Id;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialState;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialStepRecord;
using Calls = std::vector<std::string>;

// Notes each call; its Execute waits for the test to let it finish, or
// fails when told to.
class RecordingStep final : public TutorialStepController {
public:
    Calls* calls = nullptr;
    std::string name;
    bool fails = false;
    Engine::CompletionSource<> done;

    void RestoreTutorialState() override { calls->push_back("restore " + name); }
    void Initialize() override { calls->push_back("initialize " + name); }
    Engine::Task<> Execute() override {
        calls->push_back("execute " + name);
        co_await done;
        if (fails) {
            throw std::runtime_error("step " + name + " broke");
        }
    }
    void Dispose() override { calls->push_back("dispose " + name); }

    // What a step notes of itself: its goal reached, a count it took.
    void Note(int32_t count) {
        NoteGoalReached();
        Record().startCount = count;
    }
    TutorialStepRecord Seen() { return Record(); }
};

class TutorialControllerTest : public Testing::ProfileFixture {
protected:
    TutorialControllerTest() : ProfileFixture("tutorial") { Carrier().Reset(); }
    ~TutorialControllerTest() override {
        if (root) {
            Engine::Object::DestroyNow(root.Get());
        }
    }

    TutorialComponent& Progress() { return *Current()->GetComponent<TutorialComponent>(); }
    void SetProgress(bool started, bool finished, std::optional<std::string> last) {
        TutorialState state;
        state.isStarted = started;
        state.isFinished = finished;
        state.lastStepId = Id(std::move(last));
        state.Paste(Progress(), nullptr);
    }

    // Three steps a, b, c (Ids "step-a" ...) under a controller that starts
    // with the next frame; events go into the same list as the calls.
    void Build(int count = 3) {
        root = Engine::SceneObject::Create("Tutorial");
        root->SetActive(false);  // wired before it comes on, as a scene file is
        controller = root->AddComponent<TutorialController>();
        std::vector<Engine::Ref<TutorialStepController>> list;
        for (int i = 0; i < count; ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            auto* step = Engine::SceneObject::Create("Step " + name, root->GetTransform())
                             ->AddComponent<RecordingStep>();
            step->calls = &calls;
            step->name = name;
            Testing::SetField(*step, "_id", Id("step-" + name));
            steps.push_back(step);
            list.emplace_back(step);
        }
        Testing::SetField(*controller, "_steps", list);
        Testing::SetField(*controller, "_userCarrier", &Carrier());
        controller->TutorialStarted() +=
            Engine::Delegate<>::Kept([this] { calls.push_back("started"); });
        controller->StepCompleted() += Engine::Delegate<int32_t>::Kept([this](int32_t i) {
            // The progress already names the completed step.
            const auto& last = Progress().LastStepId.Guid();
            calls.push_back("completed " + std::to_string(i) + " (" + last.value_or("-") + ")");
        });
        controller->TutorialEnded() +=
            Engine::Delegate<>::Kept([this] { calls.push_back("ended"); });
        root->SetActive(true);
        Frame();
    }
    void Finish(int i) {
        steps[static_cast<size_t>(i)]->done.TryComplete();
        Frame();
    }

    // Weak: it may go with the scene it was made in.
    Engine::Ref<Engine::SceneObject> root;
    TutorialController* controller = nullptr;
    std::vector<RecordingStep*> steps;
    Calls calls;
};

TEST_F(TutorialControllerTest, ANewPlayerRunsEveryStepInOrder) {
    Build();
    EXPECT_EQ(calls, (Calls{"restore a", "started", "initialize a", "execute a"}));
    EXPECT_TRUE(Progress().IsStarted().Value());
    EXPECT_EQ(controller->CurrentStepIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        Finish(i);
    }
    EXPECT_EQ(calls, (Calls{"restore a", "started", "initialize a", "execute a", "dispose a",
                            "completed 0 (step-a)", "initialize b", "execute b", "dispose b",
                            "completed 1 (step-b)", "initialize c", "execute c", "dispose c",
                            "completed 2 (step-c)", "ended"}));
    EXPECT_TRUE(Progress().IsStarted().Value());
    EXPECT_TRUE(Progress().IsFinished().Value());
    EXPECT_EQ(Progress().LastStepId, Id("step-c"));
    EXPECT_EQ(controller->CurrentStepIndex(), -1);
}

TEST_F(TutorialControllerTest, SavedProgressDecidesWhereTheRunBegins) {
    struct Case {
        const char* name;
        bool started;
        bool finished;
        std::optional<std::string> last;
        Calls calls;           // after the first frame, then the first step let finish
        bool refused = false;  // the last step named is none of the steps
    };
    const Case cases[] = {
        {"started, none completed",
         true,
         false,
         std::nullopt,
         {"restore a", "initialize a", "execute a", "dispose a", "completed 0 (step-a)",
          "initialize b", "execute b"}},
        {"resumed after the first step",
         true,
         false,
         "step-a",
         {"restore b", "initialize b", "execute b", "dispose b", "completed 1 (step-b)",
          "initialize c", "execute c"}},
        {"a step no longer in the list",
         true,
         false,
         "step-gone",
         {"restore a", "initialize a", "execute a", "dispose a", "completed 0 (step-a)",
          "initialize b", "execute b"},
         true},
        {"an empty last step",
         true,
         false,
         "",
         {"restore a", "initialize a", "execute a", "dispose a", "completed 0 (step-a)",
          "initialize b", "execute b"}},
        // Cannot come of a run: an edited save. The run ends at once.
        {"the last step recorded but not finished", true, false, "step-c", {"ended"}},
        {"finished", true, true, "step-c", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Carrier().Reset();
        SetProgress(c.started, c.finished, c.last);
        calls.clear();
        steps.clear();
        log.Sink().Clear();
        Build();
        EXPECT_EQ(
            log.Sink().Count(Engine::LogLevel::Warning,
                             "the tutorial's progress: at lastStepId: step-gone names none of "
                             "the tutorial's 3 steps; it is taken as none, and the tutorial "
                             "starts from its first step"),
            c.refused ? 1u : 0u);
        if (controller->CurrentStepIndex() >= 0) {
            Finish(controller->CurrentStepIndex());
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Progress().IsFinished().Value(), c.finished || c.calls == Calls{"ended"});
        Engine::Object::DestroyNow(root.Get());
        root = nullptr;
    }
}

// A failing step stops the run where it is: not disposed, not recorded.
TEST_F(TutorialControllerTest, AFailingStepStopsTheRunAtTheLastCompletedStep) {
    Build();
    Finish(0);
    steps[1]->fails = true;
    Finish(1);
    EXPECT_EQ(calls.back(), "execute b");
    EXPECT_EQ(Progress().LastStepId, Id("step-a"));
    EXPECT_FALSE(Progress().IsFinished().Value());
    EXPECT_TRUE(log.Sink().Contains(
        Engine::LogLevel::Error,
        "Tutorial step 1 (Tutorial/Step b) failed: std::exception: step b broke"));
}

// The profile is written when the tutorial starts and as each step
// completes, not only at the next pause: a game that is killed resumes
// after the last completed step and reports nothing twice.
TEST_F(TutorialControllerTest, ProgressIsWrittenAsItIsMade) {
    Engine::Scene* game = StartGame();
    Frame();
    Build();
    const std::string afterStart = SaveText();
    EXPECT_NE(afterStart.find(R"(isStarted\\\":true)"), std::string::npos) << afterStart;
    Finish(0);
    const std::string afterFirst = SaveText();
    EXPECT_NE(afterFirst.find("step-a"), std::string::npos) << afterFirst;

    // Killed here: the manager never gets to save again. The next game reads
    // the file as it is and begins at the second step, without the start.
    const std::string file = afterFirst;
    Engine::Object::DestroyNow(root.Get());
    root = nullptr;
    StopGame(game);
    WriteSave(file);
    Carrier().Reset();
    game = StartGame();
    Frame();
    calls.clear();
    steps.clear();
    Build();
    EXPECT_EQ(calls, (Calls{"restore b", "initialize b", "execute b"}));
    StopGame(game);
}

// A last step that is none of the steps is found only by the tutorial: the
// profile manager then keeps the player's file aside as for a load in part,
// and what is written after names no step.
TEST_F(TutorialControllerTest, ALastStepThatIsNoneOfTheStepsKeepsThePlayersFileAside) {
    Engine::Scene* game = StartGame();
    SetProgress(true, false, "step-gone");
    runtime->SetPaused(true);  // the file now holds it
    const std::string file = SaveText();
    StopGame(game);
    WriteSave(file);
    Carrier().Reset();
    game = StartGame();
    Frame();
    EXPECT_EQ(Carrier().LastSaveDamage.kind,
              Zembrin::Tessel::Backbone::Users::SaveDamage::Kind::None);
    Build();
    EXPECT_EQ(Carrier().LastSaveDamage.kind,
              Zembrin::Tessel::Backbone::Users::SaveDamage::Kind::ReadInPart);
    EXPECT_EQ(Engine::ReadAllText(SavePath() + ".unreadable"), file);
    EXPECT_EQ(Progress().LastStepId, Id());
    Finish(0);
    EXPECT_EQ(SaveText().find("step-gone"), std::string::npos);
    StopGame(game);
}

// The step in progress keeps a record in the player's progress, written and
// read with it: a step resumed after a restart finds the one saved for it,
// any other step begins a blank one, and a completed step leaves none.
TEST_F(TutorialControllerTest, TheStepInProgressKeepsItsRecordAcrossARestart) {
    Build();
    EXPECT_EQ(Progress().CurrentStep, TutorialStepRecord{Id("step-a")});
    steps[0]->Note(3);
    Finish(0);
    EXPECT_EQ(Progress().CurrentStep, TutorialStepRecord{Id("step-b")});
    steps[1]->Note(7);
    const TutorialStepRecord noted{Id("step-b"), true, 7};
    EXPECT_EQ(Progress().CurrentStep, noted);

    // Through the save file's text into a new game.
    auto payload = Progress().GetPayload();
    Engine::Object::DestroyNow(root.Get());
    Carrier().Reset();
    Progress().SetPayload(payload, nullptr);
    calls.clear();
    steps.clear();
    Build();
    EXPECT_EQ(calls, (Calls{"restore b", "initialize b", "execute b"}));
    EXPECT_EQ(steps[1]->Seen(), noted);
    Finish(1);
    EXPECT_EQ(Progress().CurrentStep, TutorialStepRecord{Id("step-c")});
    Finish(2);
    EXPECT_EQ(Progress().CurrentStep, TutorialStepRecord{});

    // A record that names another step than the one resumed is not its own.
    Engine::Object::DestroyNow(root.Get());
    Carrier().Reset();
    SetProgress(true, false, "step-a");
    Progress().CurrentStep = {Id("step-c"), true, 1};
    steps.clear();
    Build();
    EXPECT_EQ(steps[1]->Seen(), TutorialStepRecord{Id("step-b")});
}

TEST_F(TutorialControllerTest, TheSettingsCheckAsksForPlacedStepsWithTheirOwnStoredIds) {
    Build();
    Engine::SettingsReport fine;
    controller->CheckSettings(fine);
    EXPECT_TRUE(fine.Entries().empty());

    Testing::SetField(*steps[2], "_id", Id("step-a"));
    Testing::SetField(*steps[1], "_id", Id(std::nullopt));
    std::vector<Engine::Ref<TutorialStepController>> list{steps[0], steps[1], steps[2], nullptr};
    Testing::SetField(*controller, "_steps", list);
    Engine::SettingsReport report;
    controller->CheckSettings(report);
    ASSERT_EQ(report.Entries().size(), 3u);
    EXPECT_NE(report.Entries()[0].message.find("step 1 (Tutorial/Step b) has no stored _id"),
              std::string::npos);
    EXPECT_NE(report.Entries()[1].message.find("step 2 (Tutorial/Step c) has the _id step-a"),
              std::string::npos);
    EXPECT_NE(report.Entries()[2].message.find("step 3 is not placed"), std::string::npos);
}

}  // namespace
