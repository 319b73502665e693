#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/SettingsComponents.h"

namespace Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial {

class TutorialComponent;

class TutorialComponentCreator final : public UserComponentCreator {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;
};

// What the step in progress noted of itself, saved with the profile: a step
// resumed after a restart learns from it what was done in it before, so
// that it neither asks for its goal twice nor pays a reward twice.
struct TutorialStepRecord {
    Id stepId;  // the step it belongs to; absent between steps
    bool goalReached = false;
    int32_t startCount = -1;  // what the step counted as it began; -1 until it did

    bool operator==(const TutorialStepRecord&) const = default;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("stepId", self.stepId);
        v.Field("goalReached", self.goalReached);
        v.Field("startCount", self.startCount);
    }
};

struct TutorialState final : IState<TutorialComponent, ContentTable> {
    bool isFinished = false;
    bool isStarted = false;
    Id lastStepId;
    TutorialStepRecord currentStep;

    // Saves written before steps kept a record of themselves have none.
    static constexpr std::string_view kKeysThatMayBeMissing[] = {"currentStep"};

    void Copy(const TutorialComponent& component) override;
    // Assigns the finished flag, then the last step, then the started flag.
    TutorialComponent& Paste(TutorialComponent& component, ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("isFinished", self.isFinished);
        v.Field("isStarted", self.isStarted);
        v.Field("lastStepId", self.lastStepId);
        v.Field("currentStep", self.currentStep);
    }
};

// The player's progress through the tutorial: started, finished, and the
// last step completed, so that a restart resumes after it.
class TutorialComponent final : public UserComponent<TutorialComponentCreator> {
public:
    IReadonlyReactive<bool>& IsFinished() { return _isFinished; }
    const IReadonlyReactive<bool>& IsFinished() const { return _isFinished; }
    IReadonlyReactive<bool>& IsStarted() { return _isStarted; }
    const IReadonlyReactive<bool>& IsStarted() const { return _isStarted; }

    // Empty (absent) for a player who has completed no step.
    Id LastStepId;
    // The record of the step the run is in (the controller keeps it).
    TutorialStepRecord CurrentStep;

    void MarkAsStarted() { _isStarted = true; }
    void MarkAsFinished() { _isFinished = true; }
    void SetLastStepId(Id id) { LastStepId = std::move(id); }

    SerializableQueue<std::string> GetPayload() const override {
        return PayloadWith<TutorialState>(*this, Saveable::GetPayload());
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override {
        ApplyFrontRecord<TutorialState>(*this, payload, caretaker, "the tutorial");
    }

private:
    friend struct TutorialState;
    Reactive<bool> _isFinished{false};
    Reactive<bool> _isStarted{false};
};

}  // namespace Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial
