#pragma once

#include <memory>
#include <string>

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

struct TutorialState final : IState<TutorialComponent, ContentTable> {
    bool isFinished = false;
    bool isStarted = false;
    Id lastStepId;

    void Copy(const TutorialComponent& component) override;
    // Assigns the finished flag, then the last step, then the started flag.
    TutorialComponent& Paste(TutorialComponent& component, ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("isFinished", self.isFinished);
        v.Field("isStarted", self.isStarted);
        v.Field("lastStepId", self.lastStepId);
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
