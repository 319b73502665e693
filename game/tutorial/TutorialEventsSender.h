#pragma once

#include <cstdint>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "framework/snippets/Tutorial.h"

namespace Zembrin::Bramblewick::Tutorial {

// Reports the tutorial's start, each completed step and its end to
// analytics. It listens from its creation whether or not the analytics
// sender exists yet, and looks for it at each event: the order in which
// the scene's objects are made loses nothing.
class TutorialEventsSender : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_tutorialController", self._tutorialController);
    }

protected:
    void OnCreate() override;

private:
    void HandleTutorialStarted();
    void HandleStepCompleted(int32_t index);
    void HandleTutorialEnded();

    Engine::Ref<::Tessel::Core::Snippets::Tutorial::TutorialController> _tutorialController;
};

}  // namespace Zembrin::Bramblewick::Tutorial
