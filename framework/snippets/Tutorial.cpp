#include "framework/snippets/Tutorial.h"

#include <set>
#include <string>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace Tessel::Core::Snippets::Tutorial {

void TutorialStepController::BeginRecord(const std::shared_ptr<TutorialComponent>& progress) {
    _progress = progress;
    if (_progress && _progress->CurrentStep.stepId != GetId()) {
        _progress->CurrentStep = TutorialStepRecord{GetId()};
    }
}

TutorialStepController::TutorialStepRecord& TutorialStepController::Record() {
    if (_progress && _progress->CurrentStep.stepId == GetId()) {
        return _progress->CurrentStep;
    }
    return _ownRecord;
}

void TutorialController::CheckSettings(Engine::SettingsReport& report) const {
    std::set<std::string> seen;
    for (size_t i = 0; i < _steps.size(); ++i) {
        const TutorialStepController* step = _steps[i].Get();
        if (!step) {
            report.Problem("_steps", fmt::format("step {} is not placed", i));
            continue;
        }
        const auto& id = step->GetId().Guid();
        if (!id || id->empty()) {
            report.Problem(
                "_steps", fmt::format("step {} ({}) has no stored _id", i, step->LogContextName()));
        } else if (!seen.insert(*id).second) {
            report.Problem("_steps", fmt::format("step {} ({}) has the _id {} of an earlier step",
                                                 i, step->LogContextName(), *id));
        }
    }
}

void TutorialController::OnStart() {
    if (!_userCarrier || !_userCarrier->Current) {
        Engine::Log::Error("The tutorial has no player profile to follow", this);
        return;
    }
    _tutorialComponent = _userCarrier->Current->GetComponent<TutorialComponent>();
    if (!_tutorialComponent) {
        Engine::Log::Error("The player profile keeps no tutorial progress", this);
        return;
    }
    CheckSavedProgress();
    if (!_tutorialComponent->IsFinished().Value()) {
        StartTutorial();
    }
}

void TutorialController::CheckSavedProgress() {
    if (_progressChecked || !_userCarrier || !_userCarrier->Current) {
        return;
    }
    _progressChecked = true;
    std::shared_ptr<TutorialComponent> progress;
    for (const auto& component : _userCarrier->Current->Components()) {
        if (auto* tutorial = dynamic_cast<TutorialComponent*>(component.get())) {
            progress = std::shared_ptr<TutorialComponent>(component, tutorial);
            break;
        }
    }
    const std::optional<std::string> last = progress ? progress->LastStepId.Guid() : std::nullopt;
    if (!last || last->empty()) {
        return;
    }
    for (const auto& step : _steps) {
        if (step.Get() && step.Get()->GetId() == progress->LastStepId) {
            return;
        }
    }
    Engine::Log::Warning(
        fmt::format("the tutorial's progress: at lastStepId: {} names none of the tutorial's {} "
                    "steps; it is taken as none, and the tutorial starts from its first step",
                    *last, _steps.size()),
        this);
    progress->SetLastStepId({});
    _userCarrier->ReportLoadProblem();
}

int32_t TutorialController::FindIndexOfStartStep() const {
    if (!_tutorialComponent) {
        return 0;
    }
    const auto& last = _tutorialComponent->LastStepId;
    if (!last.Guid() || last.Guid()->empty()) {
        return 0;  // a new player: no step may match an absent Id
    }
    for (size_t i = 0; i < _steps.size(); ++i) {
        if (const TutorialStepController* step = _steps[i].Get(); step && step->GetId() == last) {
            return static_cast<int32_t>(i) + 1;
        }
    }
    return 0;
}

void TutorialController::StartTutorial() {
    if (_begun) {
        return;  // one run per controller
    }
    if (!_tutorialComponent && _userCarrier && _userCarrier->Current) {
        _tutorialComponent = _userCarrier->Current->GetComponent<TutorialComponent>();
    }
    if (!_tutorialComponent) {
        Engine::Log::Error("The tutorial cannot start without the player's progress", this);
        return;
    }
    _begun = true;
    Own(Run());
}

void TutorialController::Save() {
    if (_userCarrier) {
        _userCarrier->RequestSave();
    }
}

Engine::Task<> TutorialController::Run() {
    // Kept for the whole run: a profile replaced meanwhile still gets this
    // run's progress.
    const std::shared_ptr<TutorialComponent> progress = _tutorialComponent;
    const int32_t start = FindIndexOfStartStep();
    const int32_t count = StepsAmount();
    if (start < count) {
        if (TutorialStepController* first = _steps[static_cast<size_t>(start)].Get()) {
            first->RestoreTutorialState();
        }
    }
    const bool firstStart = start == 0 && !progress->IsStarted().Value();
    if (firstStart) {
        _tutorialStarted.Raise();
    }
    progress->MarkAsStarted();
    if (firstStart) {
        Save();  // the start is reported once, even if the game stops before the first step ends
    }
    for (int32_t i = start; i < count; ++i) {
        TutorialStepController* step = _steps[static_cast<size_t>(i)].Get();
        if (!step) {
            Engine::Log::Error(fmt::format("Tutorial step {} is gone: the tutorial stops", i),
                               this);
            _current = -1;
            co_return;
        }
        _current = i;
        try {
            step->BeginRecord(progress);
            step->Initialize();
            co_await step->Execute();
        } catch (const Engine::FlowCancelled&) {
            throw;  // the controller went: nothing to report
        } catch (const std::exception& e) {
            // The run stops here and progress stays at the last completed step.
            Engine::Log::Error(fmt::format("Tutorial step {} ({}) failed: {}", i,
                                           step->LogContextName(), Engine::ExceptionText(e)),
                               this);
            _current = -1;
            co_return;
        }
        step->Dispose();
        progress->CurrentStep = {};  // done: the next step begins a record of its own
        progress->SetLastStepId(step->GetId());
        // Written before the step is reported: a crash from here on resumes
        // after this step and never reports it twice.
        Save();
        _stepCompleted.Raise(i);
    }
    // A recorded last step that is the list's last (an edited save) ends the
    // run here too: the scene is already in its normal state.
    _current = -1;
    progress->MarkAsFinished();
    Save();
    _tutorialEnded.Raise();
}

}  // namespace Tessel::Core::Snippets::Tutorial
