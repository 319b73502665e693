/*
 * Prints a line when the tutorial's visible state differs from what the previous frame left in the
 * members. Each step finds the main scene, looks up its objects again if the scene is another one,
 * then compares step, camera flight, popups and goal in that order. Nothing is printed until both
 * the controller and the profile's tutorial record are there, and nothing after the closing line.
 */
#include "app/bramblewick/TutorialTrace.h"

#include <cstdio>

#include <fmt/core.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Time.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/runtime/Runtime.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/Tutorial.h"
#include "game/harvesting/Movement.h"

namespace Bramblewick::Autoplay {

using ::Tessel::Core::Snippets::Tutorial::TutorialController;
using Zembrin::Bramblewick::Harvesting::CameraMovementController;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
using Zembrin::Tessel::UI::PopupsSpawner;

TutorialTrace::TutorialTrace(Engine::AssetDatabase& assets) : _assets(assets) {}

// Runs once for each change of scene, so objects added to the same scene later are not picked up.
// The controller and the camera are searched for through whole trees, the last root that has one
// winning, while spawners are taken from the roots themselves.
void TutorialTrace::Find(Engine::Scene& island) {
    _island = &island;
    _spawners.clear();
    for (Engine::SceneObject* root : island.Roots()) {
        if (auto* controller = root->FindInTree<TutorialController>(true)) {
            _controller = controller;
        }
        if (auto* camera = root->FindInTree<CameraMovementController>(true)) {
            _camera = camera;
        }
        if (auto* spawner = root->GetComponent<PopupsSpawner>()) {
            _spawners.emplace_back(spawner);
        }
    }
}

// Names are joined in spawner order, as in "A, B". The caller compares the whole string, so one
// popup closing while another stays also counts as a change.
std::string TutorialTrace::OpenPopups() const {
    std::string names;
    for (const auto& held : _spawners) {
        const PopupsSpawner* spawner = held.Get();
        if (!spawner) {
            continue;
        }
        for (const auto& made : spawner->Popups()) {
            const Zembrin::Tessel::UI::Popup* popup = made.Get();
            if (popup && !popup->IsClosing()) {
                names += (names.empty() ? "" : ", ") + popup->Owner()->Name();
            }
        }
    }
    return names.empty() ? "none" : names;
}

void TutorialTrace::Say(int64_t frame, int32_t step, const std::string& what) {
    // Steps counted from 1, as analytics counts them.
    std::printf("autoplay tutorial frame %lld step %d %s\n", static_cast<long long>(frame),
                step + 1, what.c_str());
    // Flushed at once, so a reader on a pipe gets the line even if the game is then held or
    // killed.
    std::fflush(stdout);
}

void TutorialTrace::Step() {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    Engine::Scene* island = runtime ? runtime->GetWorld().FindScene("Main") : nullptr;
    if (_done || !island) {
        return;
    }
    if (island != _island) {
        Find(*island);
    }
    if (!_carrier) {
        _carrier = _assets.Load<UserCarrier>("profile/UserCarrier.json");
    }
    const TutorialController* controller = _controller.Get();
    const auto progress = _carrier && _carrier->Current
                              ? _carrier->Current->GetComponent<TutorialComponent>()
                              : nullptr;
    if (!controller || !progress) {
        return;
    }
    const int64_t frame = Engine::Time::Frame();
    const int32_t step = controller->CurrentStepIndex();
    if (step != _step) {
        // The index starts at -1, so the first step seen has no "ends" before it. Going from index
        // 2 to 3 prints "step 3 ends", then "step 4 begins".
        if (_step >= 0) {
            Say(frame, _step, "ends");
        }
        _step = step;
        // A resumed step may come with its goal reached before the restart.
        _goal = step >= 0 && progress->CurrentStep.goalReached;
        if (step >= 0) {
            Say(frame, step, _goal ? "begins, its goal reached before" : "begins");
        }
    }
    // A negative index alone does not mean the tutorial is over; the record must say so too, or
    // the trace keeps waiting.
    if (step < 0) {
        if (progress->IsFinished().Value()) {
            std::printf("autoplay tutorial frame %lld done\n", static_cast<long long>(frame));
            std::fflush(stdout);
            _done = true;
        }
        return;
    }
    const CameraMovementController* camera = _camera.Get();
    // Without a camera the state counts as not flying, so losing it in mid-flight prints "lands".
    const bool flying = camera && !camera->IsControlling.Value();
    if (flying != _flying) {
        _flying = flying;
        Say(frame, step, flying ? "flies" : "lands");
    }
    std::string popups = OpenPopups();
    if (popups != _popups) {
        _popups = std::move(popups);
        Say(frame, step, "popup " + _popups);
    }
    const bool goal = progress->CurrentStep.goalReached;
    // Only the change to reached is printed. A goal already reached as the step began is in the
    // remembered flag, so it is not reported twice.
    if (goal && !_goal) {
        Say(frame, step, "goal");
    }
    _goal = goal;
}

}  // namespace Bramblewick::Autoplay
