#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/reflection/SettingsCheck.h"
#include "framework/backbone/Identifiers.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/TutorialComponent.h"

namespace Tessel::Core::Snippets::Tutorial {

enum class TutorialState : int32_t { NotStarted = 0, Started = 1, Finished = 2 };

// One step of a tutorial: it prepares the scene, waits for the player to do
// one thing and cleans up. Its Id is stored with the scene: the profile
// names the last completed step by it.
class TutorialStepController : public Zembrin::Tessel::Backbone::IdentifiedBehaviour {
public:
    using TutorialComponent =
        Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
    using TutorialStepRecord =
        Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialStepRecord;

    // No Id of its own: one made afresh at each load would never match the
    // profile's record.
    TutorialStepController() : IdentifiedBehaviour(Zembrin::Tessel::Backbone::Id()) {}

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        IdentifiedBehaviour::Reflect(self, v);
    }

    // Puts the scene as this step expects to find it, when a run resumes here.
    virtual void RestoreTutorialState() = 0;
    // Subscribes to what the step waits for and prepares the scene.
    virtual void Initialize() = 0;
    // Ends when the player has done what the step asks.
    virtual Engine::Task<> Execute() = 0;
    // Unsubscribes and cleans up.
    virtual void Dispose() = 0;

    // Hands the step the player's progress to keep its record in: the record
    // saved for this step when the run resumes in it, else a blank one. The
    // controller calls it right before Initialize.
    void BeginRecord(const std::shared_ptr<TutorialComponent>& progress);

protected:
    // This step's record: the player's, once handed over, else the step's own.
    TutorialStepRecord& Record();
    void NoteGoalReached() { Record().goalReached = true; }

private:
    std::shared_ptr<TutorialComponent> _progress;
    TutorialStepRecord _ownRecord;
};

// Runs the steps one after the other, once per player, resuming after the
// last step the profile says was completed.
class TutorialController : public Engine::Component {
public:
    using TutorialComponent =
        Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;

    Engine::EventView<> TutorialStarted() { return _tutorialStarted; }
    // With the step's index in the list.
    Engine::EventView<int32_t> StepCompleted() { return _stepCompleted; }
    Engine::EventView<> TutorialEnded() { return _tutorialEnded; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_steps", self._steps);
        v.Field("_userCarrier", self._userCarrier);
    }
    // Every step placed, and no two with the same Id: the profile finds its
    // place by the Id, and one that is shared or made afresh at each load
    // would send a returning player back to the start.
    void CheckSettings(Engine::SettingsReport& report) const;

    int32_t StepsAmount() const { return static_cast<int32_t>(_steps.size()); }
    // Begins the run; it returns at the run's first wait.
    void StartTutorial();
    // The step after the last completed one; 0 when none is known. May be
    // StepsAmount() when the last step is the one recorded.
    int32_t FindIndexOfStartStep() const;
    // The step the run is in, or -1 outside a run.
    int32_t CurrentStepIndex() const { return _current; }
    // A saved last step that is none of the steps (an edited or damaged
    // save) is refused with a warning naming it, the profile manager keeps
    // the player's file aside, and the run starts from the first step. Once
    // per controller: the damaged save's notice asks before it decides
    // whether to tell the player, and the controller as it starts.
    void CheckSavedProgress();

protected:
    void OnStart() override;

private:
    Engine::Task<> Run();
    void Save();

    std::vector<Engine::Ref<TutorialStepController>> _steps;
    Zembrin::Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<TutorialComponent> _tutorialComponent;
    int32_t _current = -1;
    bool _begun = false;
    bool _progressChecked = false;
    Engine::Event<> _tutorialStarted;
    Engine::Event<int32_t> _stepCompleted;
    Engine::Event<> _tutorialEnded;
};

}  // namespace Tessel::Core::Snippets::Tutorial
