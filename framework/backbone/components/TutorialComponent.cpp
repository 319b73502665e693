/*
 * Makes the tutorial component and copies its progress to and from the saved record.
 */
#include "framework/backbone/components/TutorialComponent.h"

namespace Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial {

std::shared_ptr<IContent> TutorialComponentCreator::CreateConcreteInstance() {
    return std::make_shared<TutorialComponent>();
}

void TutorialState::Copy(const TutorialComponent& component) {
    isFinished = component._isFinished.Value();
    isStarted = component._isStarted.Value();
    lastStepId = component.LastStepId;
    currentStep = component.CurrentStep;
}

TutorialComponent& TutorialState::Paste(TutorialComponent& component, ContentTable*) const {
    // Assigned directly because MarkAsFinished can only set true, while a loaded record may hold
    // false.
    component._isFinished = isFinished;
    component.SetLastStepId(lastStepId);
    component.CurrentStep = currentStep;
    // Set last, so code that acts on the started flag finds the last step and the step record
    // already restored.
    component._isStarted = isStarted;
    return component;
}

}  // namespace Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial
