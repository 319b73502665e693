#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/snippets/Popups.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Movement.h"

namespace Zembrin::Bramblewick::Tutorial {

// A camera flight: what to look at, how to ease, how long.
struct CameraMoveData {
    Engine::Ref<Engine::Transform> target;
    Engine::Ease ease = Engine::Ease::InOutSine;
    float duration = 1.0f;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("target", self.target);
        v.Field("ease", self.ease);
        v.Field("duration", self.duration);
    }
};

// Flies the camera rig to where the camera looks at a target. The callers
// switch the rig's following off before a flight and on after the flight
// back.
class CameraTutorialController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_cameraTransform", self._cameraTransform);
        v.Field("_cameraMovementController", self._cameraMovementController);
    }

    // The flight, already playing; it ends at once (and says why in the log)
    // when it has no target or no rig to move.
    Engine::Sequence DoMove(const CameraMoveData& moveData);

private:
    Engine::Ref<Engine::Transform> _cameraTransform;
    Engine::Ref<Harvesting::CameraMovementController> _cameraMovementController;
};

// The ground arrow: it lies flat and points from itself to its target.
class NavigationPointer : public Engine::Component {
public:
    Tessel::Backbone::Reactive<Engine::Ref<Engine::Transform>> Target;

    template <class Self, class V>
    static void Reflect(Self&, V&) {}

    void UpdateDirection();
};

// Carries the arrow at the character's feet while it has a target and is
// asked to show.
class NavigationPointerController : public Engine::Component {
public:
    Tessel::Backbone::Reactive<bool> IsVisible{false};

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_pointer", self._pointer);
        v.Field("_characterPosition", self._characterPosition);
    }

    // The arrow's target, or null without an arrow.
    Tessel::Backbone::Reactive<Engine::Ref<Engine::Transform>>* Target() const;
    void SetTarget(Engine::Transform* target);
    bool ShouldBeVisible() const;

protected:
    void OnFrame() override;

private:
    Engine::Ref<NavigationPointer> _pointer;
    Engine::Ref<Engine::Transform> _characterPosition;
};

// The instruction at the bottom of the screen, faded in and out. One fade
// runs at a time: a new one takes over from where the last one was.
class TutorialBottomPanel : public Engine::Component {
public:
    static constexpr float kFadeTime = 0.33f;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_uiGroup", self._uiGroup);
        v.Field("_text", self._text);
    }

    // The text of `key` in the player's language, with its values.
    void SetText(const std::string& key);
    void SetText(const std::string& key, const Engine::TextArgument& a,
                 const Engine::TextArgument& b);
    void ClosePanel();
    const Engine::Tween& CurrentFade() const { return _fade; }

private:
    void FadeTo(float alpha);

    Engine::Ref<Engine::UiGroup> _uiGroup;
    Engine::Text* Shown();
    Engine::Ref<Engine::Text> _text;
    Engine::Tween _fade;
    float _fadingTo = -1.0f;
};

// Keeps "Collect {0} / {1}" in the bottom panel while the container holds
// less than the target, and closes the panel once it holds the target.
class CollectTargetTextController : public Engine::Component {
public:
    Tessel::Backbone::Reactive<uint32_t> JuiceTarget{0};

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_tutorialBottom", self._tutorialBottom);
        v.Field("_userCarrier", self._userCarrier);
    }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    Engine::Ref<TutorialBottomPanel> _tutorialBottom;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<Users::HarvesterContainer::HarvesterContainerComponent>
        _harvesterContainerComponent;
    // What the panel shows now, so that an unchanged count is not written again.
    uint32_t _shownAmount = 0;
    uint32_t _shownTarget = 0;
};

// The hand of the movement hint: a figure eight lying on its side, twice as
// wide as high, that stands still while a finger is on the screen. A hand in
// the interface moves in its canvas's units.
class MovementTutorialAnimation : public Engine::Component {
public:
    float deltaT = 0.05f;
    Engine::Vector3 offset{0.0f};
    Engine::Ref<Engine::Transform> arm;
    float coef = 100.0f;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("deltaT", self.deltaT);
        v.Field("arm", self.arm);
        v.Field("coef", self.coef);
    }

    float Phase() const { return t; }

protected:
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    Engine::Vector3 ArmPosition() const;
    void PlaceArm(const Engine::Vector3& position);

    float xPos = 0.0f;
    float yPos = 0.0f;
    float t = 0.0f;
};

// The gift: its take button pays the bonus once and closes the popup.
class BonusPopup : public Tessel::UI::Popup {
public:
    // Just before the bonus goes to the player's account: what is noted here
    // is in any save that holds the coins.
    Engine::EventView<> Paying() { return _paying; }
    // The bonus went to the player's account.
    Engine::EventView<> Paid() { return _paid; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
        v.Field("flare", self.flare);
        v.Field("targetButton", self.targetButton);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_bonus", self._bonus);
    }
    template <class M>
    static void Methods(M& m) {
        Popup::Methods(m);
        m.Method("HandleClick", &BonusPopup::HandleClick);
    }

    void HandleClick();
    bool IsPaid() const { return _isPaid; }
    const Tessel::Economics::CurrencyVolume& Bonus() const { return _bonus; }
    Tessel::Backbone::Users::UserCarrier* Carrier() const { return _userCarrier; }

protected:
    void OnCreate() override;

private:
    Engine::Ref<Engine::Transform> flare;
    Engine::Ref<Engine::Transform> targetButton;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Tessel::Economics::CurrencyVolume _bonus;
    std::shared_ptr<Tessel::Backbone::Users::Components::EconomicComponent> _economicComponent;
    bool _isPaid = false;
    Engine::Event<> _paying;
    Engine::Event<> _paid;
};

// After the tutorial, points the arrow at the juice processor whenever the
// container is full, and takes it away once it is not.
class HooverContainerFullinessHelper : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_navigationPointerController", self._navigationPointerController);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_juiceExchangeBuilding", self._juiceExchangeBuilding);
    }

    bool IsTracking() const { return _isTracking; }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void HandleTutorialFinished(bool finished);
    void StartTracking();
    void StopTracking();
    void HandleContainedAmountChanged(uint32_t amount);

    Engine::Ref<NavigationPointerController> _navigationPointerController;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<Engine::Transform> _juiceExchangeBuilding;
    std::shared_ptr<Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent>
        _tutorialComponent;
    std::shared_ptr<Users::HarvesterContainer::HarvesterContainerComponent>
        _harvesterContainerComponent;
    bool _isTracking = false;
};

}  // namespace Zembrin::Bramblewick::Tutorial
