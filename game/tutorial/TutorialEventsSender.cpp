/*
 * Turns three tutorial signals into analytics calls, one handler for each, all connected on
 * creation.
 */
#include "game/tutorial/TutorialEventsSender.h"

#include "engine/core/Log.h"
#include "game/analytics/AnalyticsHelper.h"

namespace Zembrin::Bramblewick::Tutorial {

void TutorialEventsSender::OnCreate() {
    auto* controller = _tutorialController.Get();
    // Without a controller nothing is connected, so the handlers stay silent and the log line is
    // the only sign.
    if (!controller) {
        Engine::Log::Error("The tutorial events sender has no tutorial to report", this);
        return;
    }
    Keep(controller->TutorialStarted().Add({this, &TutorialEventsSender::HandleTutorialStarted}));
    Keep(controller->StepCompleted().Add({this, &TutorialEventsSender::HandleStepCompleted}));
    Keep(controller->TutorialEnded().Add({this, &TutorialEventsSender::HandleTutorialEnded}));
}

void TutorialEventsSender::HandleTutorialStarted() {
    // With no helper at this moment the event is dropped, not queued for later.
    if (AnalyticsHelper* analytics = AnalyticsHelper::Instance()) {
        analytics->TutorialStarted();
    }
}

void TutorialEventsSender::HandleStepCompleted(int32_t index) {
    if (AnalyticsHelper* analytics = AnalyticsHelper::Instance()) {
        // Steps are reported counting from one: index 0 goes out as step 1.
        analytics->SendEvent("tutorial_step_completed", {{"step", index + 1}});
    }
}

void TutorialEventsSender::HandleTutorialEnded() {
    if (AnalyticsHelper* analytics = AnalyticsHelper::Instance()) {
        analytics->TutorialCompleted();
        // The tutorial's end also reports level 1 as started, after the completion.
        analytics->LevelStarted(1);
    }
}

}  // namespace Zembrin::Bramblewick::Tutorial
