/*
 * Leads a new player through the game: camera flights, an arrow towards a target, a bottom panel
 * with instructions, a waving hand and a bonus popup. The pieces are separate components joined by
 * references and reactive values: the juice goal writes to the bottom panel, and the
 * full-container helper sets the arrow's target and visibility. Those that read the player's
 * profile fetch their components in OnCreate through FromProfile. Most scene references are tested
 * before use, and a missing one usually makes the step do nothing.
 */
#include "game/tutorial/Guidance.h"

#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiTweens.h"

namespace Zembrin::Bramblewick::Tutorial {

using Engine::Vector3;
using Tessel::Economics::Transaction;
using Tessel::Economics::TransactionKind;

namespace {

// A missing profile throws, with the asking component's name in the message. A component that the
// profile lacks is not an error here, so callers test the pointer they get.
template <class T>
std::shared_ptr<T> FromProfile(Tessel::Backbone::Users::UserCarrier* carrier,
                               const Engine::Component& asker) {
    if (!carrier || !carrier->Current) {
        throw Engine::NullReference(asker.LogContextName() + " has no player profile to read");
    }
    return carrier->Current->GetComponent<T>();
}

}  // namespace

// --- CameraTutorialController ------------------------------------------------

Engine::Sequence CameraTutorialController::DoMove(const CameraMoveData& moveData) {
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    sequence.Easing(moveData.ease);
    Engine::Transform* rig = _cameraTransform.Get();
    Harvesting::CameraMovementController* follower = _cameraMovementController.Get();
    Engine::Transform* target = moveData.target.Get();
    if (!rig || !follower || !target) {
        Engine::Log::Error(fmt::format("{}: a camera flight needs {}", LogContextName(),
                                       !target ? "a target" : "the rig and its follower"),
                           this);
        return sequence;  // empty: it ends at the next tween step
    }
    try {
        // The end point is worked out once, as the flight is built, so a target that moves
        // afterwards is not followed.
        const Vector3 end = follower->GetCameraPointWithDefaultOffset(*target);
        // Linear inside: the flight's curve is the sequence's ease alone.
        sequence.Append(
            Engine::Tweens::Move(rig, end, moveData.duration).Easing(Engine::Ease::Linear));
    } catch (const std::exception& e) {
        // The append did not happen, so the caller gets a sequence without the move instead of an
        // exception.
        Engine::Log::Error(fmt::format("{}: {}", LogContextName(), Engine::ExceptionText(e)), this);
    }
    return sequence;
}

// --- NavigationPointer ---------------------------------------------------------

void NavigationPointer::UpdateDirection() {
    Engine::Transform* target = Target.Value().Get();
    if (!target) {
        return;
    }
    // Points from the target to the arrow, not the other way round. With the arrow at (5, 2, 0)
    // and the target at (2, 0, 0) it is (3, 2, 0), and dropping the height leaves (3, 0, 0), so a
    // difference in height does not tilt the heading.
    Vector3 away = GetTransform()->Position() - target->Position();
    away.y = 0.0f;
    Engine::Quaternion heading;
    if (!Engine::LookRotation(away, Vector3(0, 1, 0), heading)) {
        return;  // standing on the target: no heading, the last one stays
    }
    Vector3 angles = Engine::EulerFromQuaternion(heading);
    // The pitch is fixed at 90 degrees and the heading supplies the remaining angles.
    angles.x = 90.0f;
    GetTransform()->SetAngles(angles);
}

// --- NavigationPointerController -------------------------------------------

Tessel::Backbone::Reactive<Engine::Ref<Engine::Transform>>* NavigationPointerController::Target()
    const {
    NavigationPointer* pointer = _pointer.Get();
    return pointer ? &pointer->Target : nullptr;
}

// Without a pointer there is nowhere to keep the target, and the call does nothing.
void NavigationPointerController::SetTarget(Engine::Transform* target) {
    if (auto* reactive = Target()) {
        *reactive = Engine::Ref<Engine::Transform>(target);
    }
}

// Needs both the switch and a living target: with IsVisible on but the target unset or gone, the
// arrow stays hidden.
bool NavigationPointerController::ShouldBeVisible() const {
    auto* target = Target();
    return IsVisible.Value() && target && target->Value().Get() != nullptr;
}

void NavigationPointerController::OnFrame() {
    NavigationPointer* pointer = _pointer.Get();
    if (!pointer) {
        return;
    }
    Engine::SceneObject* arrow = pointer->Owner();
    if (!ShouldBeVisible()) {
        // The active state is written only when it changes, not on every frame.
        if (arrow->IsActive()) {
            arrow->SetActive(false);
        }
        return;
    }
    if (!arrow->IsActive()) {
        arrow->SetActive(true);
    }
    pointer->UpdateDirection();
    if (Engine::Transform* character = _characterPosition.Get()) {
        const Vector3 at = character->Position();
        Engine::Transform* own = GetTransform();
        // Follows the character over the ground but keeps its own height.
        own->SetPosition(Vector3(at.x, own->Position().y, at.z));
    }
}

// --- TutorialBottomPanel -------------------------------------------------------

void TutorialBottomPanel::FadeTo(float alpha) {
    Engine::UiGroup* group = _uiGroup.Get();
    if (!group) {
        return;
    }
    // Callers may ask for the same fade again and again; restarting it each time would keep it
    // from finishing.
    if (_fade.IsActive() && _fadingTo == alpha) {
        return;  // that fade runs already
    }
    // Two fades on one group would fight over its alpha, the older one
    // winning at the end: the last one asked for is the one that stands.
    _fade.Kill();
    _fadingTo = alpha;
    _fade = Engine::Tweens::Fade(group, alpha, kFadeTime);
}

Engine::Text* TutorialBottomPanel::Shown() {
    Engine::UiGroup* group = _uiGroup.Get();
    // The second test catches a fade-out that has only just begun: alpha may still be 1 while
    // _fadingTo is already 0, and the panel would vanish under its new text. If a fade to 1 is
    // already running, FadeTo leaves it alone.
    if (group && (group->alpha < 1.0f || (_fade.IsActive() && _fadingTo < 1.0f))) {
        FadeTo(1.0f);
    }
    return _text.Get();
}

void TutorialBottomPanel::SetText(const std::string& key) {
    if (Engine::Text* label = Shown()) {
        label->SetKey(key);
    }
}

void TutorialBottomPanel::SetText(const std::string& key, const Engine::TextArgument& a,
                                  const Engine::TextArgument& b) {
    if (Engine::Text* label = Shown()) {
        label->SetKey(key, a, b);
    }
}

void TutorialBottomPanel::ClosePanel() {
    FadeTo(0.0f);
}

// --- CollectTargetTextController -------------------------------------------

void CollectTargetTextController::OnCreate() {
    _harvesterContainerComponent =
        FromProfile<Users::HarvesterContainer::HarvesterContainerComponent>(_userCarrier, *this);
}

void CollectTargetTextController::OnFrame() {
    const uint32_t target = JuiceTarget.Value();
    TutorialBottomPanel* panel = _tutorialBottom.Get();
    // A target of 0 means that no goal is set.
    if (target == 0 || !_harvesterContainerComponent || !panel) {
        return;
    }
    const uint32_t amount = _harvesterContainerComponent->AmountValue();
    if (amount < target) {
        // The text is set again only when a number changes. With a target of 50, going from 20 to
        // 21 rewrites it, a second frame at 21 does not, and 50 closes the panel.
        if (amount != _shownAmount || target != _shownTarget) {
            _shownAmount = amount;
            _shownTarget = target;
            panel->SetText("tutorial.collect", Engine::TextArgument::Of(amount),
                           Engine::TextArgument::Of(target));
        }
        return;
    }
    panel->ClosePanel();
    // Clearing the remembered numbers makes the next goal write its text even if it has the same
    // target, because a set target is never 0. Clearing JuiceTarget stops the panel from being
    // closed again on each later frame.
    _shownAmount = _shownTarget = 0;
    JuiceTarget = 0;
}

// --- MovementTutorialAnimation -------------------------------------------------

Vector3 MovementTutorialAnimation::ArmPosition() const {
    Engine::Transform* hand = arm.Get();
    if (!hand) {
        return Vector3(0.0f);
    }
    // A hand in the UI is placed by its layout offset, any other by its transform. PlaceArm makes
    // the same choice, so the position read here can be written back in the same coordinates.
    if (auto* rect = hand->Owner()->GetComponent<Engine::UiRect>()) {
        return Vector3(rect->layout.offset, 0.0f);
    }
    return hand->Position();
}

void MovementTutorialAnimation::PlaceArm(const Vector3& position) {
    Engine::Transform* hand = arm.Get();
    if (!hand) {
        return;
    }
    if (auto* rect = hand->Owner()->GetComponent<Engine::UiRect>()) {
        rect->layout.offset = Engine::Vector2(position.x, position.y);
    } else {
        hand->SetPosition(position);
    }
}

void MovementTutorialAnimation::OnStart() {
    // The resting place is read once and serves as the centre of the motion; reading it again
    // later would let the path drift.
    offset = ArmPosition();
}

void MovementTutorialAnimation::OnPhysicsStep() {
    if (Engine::PointerRouter::IsTouching()) {
        return;  // the hand waits while the player tries
    }
    t += deltaT;
    // Together the two lines draw a figure of eight lying on its side. With coef 100 the hand is
    // 100 to the right of the centre at t = 0, about 71 right and 50 up at a quarter of pi, and
    // crosses the centre at half of pi.
    xPos = std::cos(t);
    yPos = 0.5f * std::sin(2.0f * t);
    PlaceArm(offset + Vector3(xPos * coef, yPos * coef, 0.0f));
}

// --- BonusPopup --------------------------------------------------------------------

void BonusPopup::OnCreate() {
    Popup::OnCreate();
    _economicComponent =
        FromProfile<Tessel::Backbone::Users::Components::EconomicComponent>(_userCarrier, *this);
    if (Engine::Transform* glow = flare.Get()) {
        Engine::Tweens::LocalRotate(glow, Vector3(0, 0, 360), 10.0f, Engine::TurnMode::FullTurns)
            .Easing(Engine::Ease::Linear)
            .Repeat(-1, Engine::RepeatMode::Restart);
    }
    if (Engine::Transform* button = targetButton.Get()) {
        Engine::Tweens::PunchRotation(button, Vector3(0, 0, 2), 1.0f, 2, 1.0f).Repeat(-1);
    }
}

void BonusPopup::HandleClick() {
    // Taps queued in one frame each reach the button: the gift is one.
    if (_isPaid || IsClosing()) {
        return;
    }
    // Nothing is marked as paid here, so the popup stays open and a later tap tries again.
    if (!_economicComponent) {
        Engine::Log::Error(LogContextName() + ": no account to pay the bonus into", this);
        return;
    }
    // Listeners hear of the payment twice: here before the balance changes, and through _paid once
    // the deposit is made.
    _paying.Raise();
    _economicComponent->Process(Transaction(TransactionKind::Deposit, _bonus));
    // Set before _paid is raised, so a listener that leads back into this method finds the gift
    // already given.
    _isPaid = true;
    _paid.Raise();
    CloseAndDestroy().Forget();
}

// --- HooverContainerFullinessHelper --------------------------------------------

void HooverContainerFullinessHelper::OnCreate() {
    using Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
    _tutorialComponent = FromProfile<TutorialComponent>(_userCarrier, *this);
    _harvesterContainerComponent =
        FromProfile<Users::HarvesterContainer::HarvesterContainerComponent>(_userCarrier, *this);
    if (!_tutorialComponent || !_harvesterContainerComponent) {
        Engine::Log::Error(LogContextName() + ": the profile lacks the tutorial or the container",
                           this);
        return;
    }
    // Until the tutorial is over the arrow is left alone; a profile that finished it earlier
    // starts tracking at once.
    if (_tutorialComponent->IsFinished().Value()) {
        StartTracking();
    } else {
        Keep(_tutorialComponent->IsFinished().ValueChanged().Add(
            {this, &HooverContainerFullinessHelper::HandleTutorialFinished}));
    }
}

void HooverContainerFullinessHelper::OnDestroyed() {
    StopTracking();
}

void HooverContainerFullinessHelper::HandleTutorialFinished(bool finished) {
    if (finished) {
        StartTracking();
    }
}

void HooverContainerFullinessHelper::StartTracking() {
    // Keeps the handler from being added twice if the finish is announced more than once.
    if (_isTracking) {
        return;
    }
    _harvesterContainerComponent->Amount().ValueChanged() +=
        {this, &HooverContainerFullinessHelper::HandleContainedAmountChanged};
    _isTracking = true;
    // A game that starts (or a tutorial that ends) with a full backpack has
    // no change to wait for: the arrow shows at once.
    HandleContainedAmountChanged(_harvesterContainerComponent->AmountValue());
}

void HooverContainerFullinessHelper::StopTracking() {
    // Also covers a start that failed in OnCreate, where the container may be null and no handler
    // was added.
    if (!_isTracking) {
        return;
    }
    // The container is the profile's and outlives this scene: an equal
    // handler takes this one off it.
    _harvesterContainerComponent->Amount().ValueChanged() -=
        {this, &HooverContainerFullinessHelper::HandleContainedAmountChanged};
    _isTracking = false;
}

void HooverContainerFullinessHelper::HandleContainedAmountChanged(uint32_t amount) {
    NavigationPointerController* arrow = _navigationPointerController.Get();
    if (!arrow) {
        return;
    }
    // Reaching the capacity counts as full: with room for 20, an amount of 19 hides the arrow and
    // 20 points it at the juice exchange.
    if (amount < _harvesterContainerComponent->CapacityValue()) {
        arrow->IsVisible = false;
        return;
    }
    arrow->IsVisible = true;
    arrow->SetTarget(_juiceExchangeBuilding.Get());
}

}  // namespace Zembrin::Bramblewick::Tutorial
