#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Task.h"
#include "engine/objects/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiVisual.h"
#include "framework/backbone/Users.h"
#include "game/shared/GuideListener.h"

namespace Engine {
class SettingsReport;
class Transform;
}  // namespace Engine

namespace Zembrin::Bramblewick::Tutorial {

// A guide laid over a popup or the main screen: it darkens what is under it,
// lifts one button above the darkening, shakes it, points an arrow at it,
// and waits until that button is pressed. The button's own action still runs.
// Idle, its group is faded out and its input blocker off.
class PopupTutorialController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("targetButton", self.targetButton);
        v.Field("uiGroup", self.uiGroup);
        v.Field("arrow", self.arrow);
        v.Field("arrowTravel", self.arrowTravel);
    }

    static constexpr float kFadeSeconds = 0.33f;
    static constexpr float kStartScale = 0.8f;

    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<Engine::Button> targetButton;  // needs a canvas of its own
    Engine::Ref<Engine::UiGroup> uiGroup;
    Engine::Ref<Engine::Transform> arrow;
    // How far the arrow swings along its up direction: interface units when
    // it has a rectangle (it moves its offset), else world units.
    float arrowTravel = 0.5f;

    // Shows the guide; the task completes when the highlighted button is
    // pressed (and is cancelled should the guide go first). Asked again
    // while it shows, it hands out the same showing. A button that takes no
    // press gets no guide: the task completes at once, or as soon as the
    // button stops taking presses.
    Engine::Task<> ShowTutorial();
    // Ends the showing (the target button's click calls it); idle, nothing.
    void CloseTutorial();
    bool IsShowing() const { return _showing; }
    // Whether the highlighted button takes a press: its own flag and its own
    // group (where a buy button dims itself while its price is not covered).
    bool TargetTakesPress() const;

    void CheckSettings(Engine::SettingsReport& report) const;

protected:
    void OnActivate() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void TellListener();
    void OnShown();
    // The button, the canvas, the blocker and the arrow as they were before.
    void PutBack(bool completeTweens);
    Engine::Object* ArrowTarget() const;
    void SetArrowPlace(Engine::Vector3 place);

    Engine::Ref<Engine::InputBlocker> _inputBlocker;
    Engine::Ref<Engine::Canvas> _buttonCanvas;
    std::shared_ptr<IGuideListener> _listener;
    Engine::CompletionSource<> _closeTask;
    bool _showing = false;
    bool _lifted = false;     // the button's canvas is one order up
    bool _listening = false;  // CloseTutorial is among the button's click listeners
    bool _moving = false;     // the button shakes and the arrow swings
    Engine::Quaternion _buttonRest{1, 0, 0, 0};
    Engine::Vector3 _arrowRest{0.0f};
};

}  // namespace Zembrin::Bramblewick::Tutorial
