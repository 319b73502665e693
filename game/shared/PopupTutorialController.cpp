#include "game/shared/PopupTutorialController.h"

#include "engine/core/Log.h"
#include "engine/objects/Transform.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"

namespace Zembrin::Bramblewick::Tutorial {

namespace {
constexpr float kPunchDegrees = 5.0f;
constexpr float kPunchSeconds = 1.0f;
constexpr int kPunchVibrato = 5;
constexpr float kPunchElasticity = 1.0f;
constexpr float kArrowSeconds = 1.0f;

// Where the arrow is: on the interface its rectangle's offset, in the world its position.
Engine::Vector3 PlaceOf(const Engine::Transform& arrow) {
    if (const auto* rect = arrow.GetComponent<Engine::UiRect>()) {
        return Engine::Vector3(rect->layout.offset, 0.0f);
    }
    return arrow.Position();
}

void Place(Engine::Transform& arrow, Engine::Vector3 place) {
    if (auto* rect = arrow.GetComponent<Engine::UiRect>()) {
        rect->layout.offset = Engine::Vector2(place.x, place.y);
    } else {
        arrow.SetPosition(place);
    }
}
}  // namespace

void PopupTutorialController::OnActivate() {
    if (_userCarrier && _userCarrier->Current) {
        _listener = _userCarrier->Current->GetComponent<IGuideListener>();
    }
    _inputBlocker = GetComponent<Engine::InputBlocker>();
    _buttonCanvas = targetButton ? targetButton->GetComponent<Engine::Canvas>() : nullptr;
}

void PopupTutorialController::TellListener() {
    if (!_listener) {
        Engine::Log::Warning("The guide has no profile to tell of its showing", this);
        return;
    }
    _listener->GuideShowing();
}

bool PopupTutorialController::TargetTakesPress() const {
    // Not the groups above it, which may still be fading in.
    if (!targetButton) {
        return false;
    }
    const Engine::UiGroup* own = targetButton->GetComponent<Engine::UiGroup>();
    return targetButton->interactable && (!own || own->interactable);
}

Engine::Task<> PopupTutorialController::ShowTutorial() {
    // A button the player cannot press, a price they cannot pay, gets no
    // guide: the overlay would leave nothing else to touch.
    if (!_showing && targetButton && !TargetTakesPress()) {
        co_return;
    }
    // Every showing is told again (the shop asks for its tutorial).
    TellListener();
    if (!_showing) {
        _closeTask = Engine::CompletionSource<>();
        _showing = true;
        Engine::Transform* overlay = GetTransform();
        overlay->SetLocalScale(Engine::Vector3(kStartScale));
        Engine::Tweens::Scale(overlay, 1.0f, kFadeSeconds);
        if (_inputBlocker) {
            _inputBlocker->SetEnabled(true);
        }
        if (_buttonCanvas) {
            _buttonCanvas->drawOrder += 1;  // above the overlay
            _lifted = true;
        } else {
            Engine::Log::Warning(
                "The guided button has no canvas of its own: it stays under the overlay", this);
        }
        // Listening from the start: a press while the guide fades in ends it
        // too, rather than leaving the overlay up after the button's action.
        if (targetButton) {
            targetButton->Clicked() +=
                Engine::Delegate<>(this, &PopupTutorialController::CloseTutorial);
            _listening = true;
        } else {
            Engine::Log::Warning("The guide has no button to wait for", this);
        }
        if (uiGroup) {
            uiGroup->blocksInput = true;
            Engine::Tweens::Kill(uiGroup.Get());
            const Engine::Ref<PopupTutorialController> self(this);
            Engine::Tweens::Fade(uiGroup.Get(), 1.0f, kFadeSeconds).WhenDone([self] {
                if (self && self->_showing) {
                    self->OnShown();
                }
            });
        } else {
            OnShown();
        }
    }
    co_await _closeTask;
}

void PopupTutorialController::OnFrame() {
    // A button that stops taking presses (its price found out of reach once
    // the popup's rows are up) ends the showing: nothing else could.
    if (_showing && targetButton && !TargetTakesPress()) {
        CloseTutorial();
    }
}

void PopupTutorialController::OnShown() {
    if (!targetButton) {
        return;
    }
    Engine::Transform* button = targetButton->GetTransform();
    _buttonRest = button->LocalRotation();
    Engine::Tweens::PunchRotation(button, Engine::Vector3(0.0f, 0.0f, kPunchDegrees), kPunchSeconds,
                                  kPunchVibrato, kPunchElasticity)
        .Repeat(-1);
    _moving = true;
    if (Engine::Transform* target = arrow.Get()) {
        _arrowRest = PlaceOf(*target);
        const Engine::Vector3 up = target->LocalRotation() * Engine::Vector3(0.0f, 1.0f, 0.0f);
        const Engine::Vector3 to = target->GetComponent<Engine::UiRect>()
                                       ? _arrowRest + arrowTravel * Engine::Vector3(up.x, up.y, 0)
                                       : _arrowRest + arrowTravel * target->Up();
        // A tween never touches a target that is gone: a plain pointer serves.
        Engine::Tweens::To([target] { return PlaceOf(*target); },
                           [target](Engine::Vector3 v) { Place(*target, v); }, to, kArrowSeconds)
            .Repeat(-1, Engine::RepeatMode::PingPong)
            .SetTarget(target);
    }
}

void PopupTutorialController::CloseTutorial() {
    if (!_showing) {
        return;
    }
    _showing = false;
    PutBack(true);
    if (uiGroup) {
        uiGroup->blocksInput = false;
        Engine::Tweens::Kill(uiGroup.Get());
        Engine::Tweens::Fade(uiGroup.Get(), 0.0f, kFadeSeconds);
    }
    // Last: whoever waited may show a guide again, or close the popup, at once.
    _closeTask.TryComplete();
}

void PopupTutorialController::PutBack(bool completeTweens) {
    if (_listening && targetButton) {
        targetButton->Clicked() -=
            Engine::Delegate<>(this, &PopupTutorialController::CloseTutorial);
    }
    _listening = false;
    if (_moving) {
        if (targetButton) {
            Engine::Transform* button = targetButton->GetTransform();
            Engine::Tweens::Kill(button, completeTweens);
            button->SetLocalRotation(_buttonRest);
        }
        if (Engine::Object* target = ArrowTarget()) {
            Engine::Tweens::Kill(target, completeTweens);
            // Completing a swing leaves the arrow at its far end: it rests where it was.
            SetArrowPlace(_arrowRest);
        }
        _moving = false;
    }
    if (_inputBlocker) {
        _inputBlocker->SetEnabled(false);
    }
    if (_lifted && _buttonCanvas) {
        _buttonCanvas->drawOrder -= 1;
    }
    _lifted = false;
}

Engine::Object* PopupTutorialController::ArrowTarget() const {
    return arrow.Get();
}

void PopupTutorialController::SetArrowPlace(Engine::Vector3 place) {
    if (arrow) {
        Place(*arrow, place);
    }
}

void PopupTutorialController::CheckSettings(Engine::SettingsReport& report) const {
    if (!_userCarrier) {
        report.Problem("_userCarrier",
                       "not set: the guide needs the profile, to ask for the shop's tutorial");
    }
    if (!targetButton) {
        report.Problem("targetButton", "not set: a guide needs the button it highlights");
    } else if (!targetButton->GetComponent<Engine::Canvas>()) {
        report.Problem("targetButton",
                       "the highlighted button needs a canvas of its own to rise above the guide");
    }
    if (!uiGroup) {
        report.Problem("uiGroup", "not set: a guide fades in and out with a UI group");
    }
    if (!GetComponent<Engine::InputBlocker>()) {
        report.Problem("", "a guide needs an InputBlocker on its own object to hold off touches");
    }
}

void PopupTutorialController::OnDestroyed() {
    if (Engine::Object* target = ArrowTarget()) {
        Engine::Tweens::Kill(target, false);
    }
    // The button may outlive its guide: it is left as it was found.
    if (_showing) {
        _showing = false;
        PutBack(false);
    } else if (_listening && targetButton) {
        targetButton->Clicked() -=
            Engine::Delegate<>(this, &PopupTutorialController::CloseTutorial);
        _listening = false;
    }
}

}  // namespace Zembrin::Bramblewick::Tutorial
