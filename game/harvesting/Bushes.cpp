/*
 * Drives a bush's berries through rest, trembling, a tear-off, the flight to a hoover and growing
 * back. The bush passes its settings to the berries at start, then ticks those not at rest from
 * its own OnFrame; a berry's state decides what a tick does. A pick runs from TryPickBerry through
 * PickBerry to the berry's TearOff, whose end starts the flight, and the flight's end hands over
 * the juice. _bushOnPickingBerry keeps tear-offs one at a time, so a berry must report each end,
 * finished or called off, through its delegate.
 */
#include "game/harvesting/Bushes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/core.h>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/SceneObject.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/Audio.h"

namespace Zembrin::Bramblewick::Harvesting {

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

namespace {

// The way from `from` to `to` by a straight line between the two, kept on
// the sphere of rotations.
Quaternion Nlerp(Quaternion from, Quaternion to, float t) {
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would go the long way round, so one end is flipped.
    if (glm::dot(from, to) < 0.0f) {
        to = -to;
    }
    // The blend of two unit quaternions is shorter than 1 in between, and only a unit one is a
    // rotation.
    return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

// --- Berry -------------------------------------------------------------------

void BerryController::Initalize(uint32_t juicyValue, float cooldownTime) {
    // Sets the countdown along with the delay, so it makes no difference whether this or the
    // berry's own OnStart runs first.
    _cooldownTime = cooldownTime;
    _time = cooldownTime;
    _juicyValue = juicyValue;
}

// Records the resting pose that later steps return to: DestroyBerry and DisablePick use the
// position, SpawnBerry the rotation and scale.
void BerryController::OnStart() {
    _meshRenderer = GetComponent<Engine::MeshVisual>();
    _time = _cooldownTime;
    Transform* self = GetTransform();
    _startPosition = self->Position();
    _startRotation = self->Rotation();
    _startTransform = self->LocalScale();
    berryState = BerryState::CanPicked;
}

void BerryController::StopTweens(bool complete) {
    _tremble.Kill(complete);
    _tearOff.Kill(complete);
    _swell.Kill(complete);
    _grow.Kill(complete);
    _turnBack.Kill(complete);
    // With `complete` true the tear-off is not reported here: OnTearOffDone still has to do that
    // after FollowCharacter returns.
    if (!complete) {
        EndTearOff();  // called off: the bush may pick again
    }
}

void BerryController::EndTearOff() {
    _tearOffEnd = nullptr;
    _tearOffControl = nullptr;
    if (_tearOffEnded) {
        // The delegate is moved out and the member emptied before the call, so a repeated
        // EndTearOff tells nobody twice and a callback that starts something new is not
        // overwritten.
        Engine::Delegate<> ended = std::move(_tearOffEnded);
        _tearOffEnded = {};
        ended();
    }
}

// With `fist` true it only notes the hoover and the state, because TearOff brings its own shake.
void BerryController::Shake(Transform* hooverTransform, bool fist) {
    _hooverTransform = hooverTransform;
    berryState = BerryState::Piking;
    // One being torn off already shakes; a second hoover's tremble would fight it.
    if (!fist && !IsTearingOff()) {
        // A hoover may call this again and again; the old tremble goes first so that only one
        // runs.
        _tremble.Kill();
        _tremble = Engine::Tweens::ShakePosition(GetTransform(), 1.0f, _trembleStrength, 10, 90.0f,
                                                 false, false)
                       .Repeat(-1);
    }
}

void BerryController::TearOff(float duration, Transform* hooverPosition,
                              Transform* hooverPointPosition, Engine::Delegate<> action,
                              JuiceReceiver onPicket) {
    // This must precede the assignments below: it ends in EndTearOff, which would clear the new
    // targets and report the new tear-off as over before it began.
    StopTweens(false);
    _tearOffEnd = hooverPosition;
    _tearOffControl = hooverPointPosition;
    _tearOffReceiver = std::move(onPicket);
    _tearOffEnded = std::move(action);
    _tearOff = Engine::Tweens::ShakePosition(GetTransform(), duration, _tearOffStrength, 10, 90.0f,
                                             false, false)
                   .WhenDone([this] { OnTearOffDone(); });
}

void BerryController::OnTearOffDone() {
    if (Engine::SceneObject* bush = _bush.Get()) {
        if (auto* pick = bush->GetComponent<Engine::SoundSource>()) {
            pick->Play();
        }
    }
    // The flight starts before EndTearOff, which clears both targets. By the time the bush is
    // told, this berry has left the ready states and cannot be chosen again.
    FollowCharacter(_tearOffEnd.Get(), _tearOffControl.Get(), _tearOffReceiver);
    EndTearOff();  // the bush may start on its next berry while this one flies
}

// Turns the berry a little towards the hoover each frame. If the hoover is gone, the berry goes
// back to rest instead of trembling on.
void BerryController::StartPiking() {
    if (!_hooverTransform) {
        berryState = BerryState::CanPicked;
        DisablePick();
        return;
    }
    Transform* self = GetTransform();
    const Quaternion current = self->Rotation();
    Quaternion target = current;
    // Straight along the up axis the look has no heading: the old one stays.
    Engine::LookRotation(_hooverTransform->Position() - self->Position(), Vector3(-1, 0, 0),
                         target);
    // A frame of 0.02 s covers 0.2 of the remaining turn; from 0.1 s on, the clamp makes it the
    // whole turn and no more.
    const float t = std::clamp(10.0f * Engine::Time::Delta(), 0.0f, 1.0f);
    self->SetRotation(Nlerp(current, target, t));
}

void BerryController::FollowCharacter(Transform* hooverTransform, Transform* hooverPointTransform,
                                      JuiceReceiver onPicket) {
    _onPicket = std::move(onPicket);
    // Stopped before the new swell starts, since it kills whatever _swell holds.
    StopTweens(true);
    Transform* self = GetTransform();
    _swell = Engine::Tweens::Scale(self, self->LocalScale() + Vector3(0.3f), 1.0f);
    _hooverTransform = hooverTransform;
    _hooverPointTransform = hooverPointTransform;
    _t = 0.0f;
    berryState = BerryState::FollowCharacter;
}

void BerryController::FollowingCharacter() {
    // At 2 per second the flight lasts about half a second, whatever the frame rate.
    _t += 2.0f * Engine::Time::Delta();
    // If either end of the path has been destroyed, the berry counts as eaten at once, so it still
    // goes through its cooldown and grows back.
    if (!_hooverPointTransform || !_hooverTransform) {
        DestroyBerry();
        return;
    }
    GetTransform()->SetPosition(CalculateQuadraticBezierPoint(
        _t, _startPosition, _hooverPointTransform->Position(), _hooverTransform->Position()));
    if (_t > 1.0f) {
        DestroyBerry();
    }
}

// At t = 0 this is p0 and at t = 1 it is p2. At 0.5 the weights are 0.25, 0.5 and 0.25, so p1
// bends the path without lying on it.
Vector3 BerryController::CalculateQuadraticBezierPoint(float t, const Vector3& p0,
                                                       const Vector3& p1, const Vector3& p2) {
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

// Hides the berry rather than deleting it; the same object waits out the cooldown. The juice is
// handed over last, when the berry already counts as eaten.
void BerryController::DestroyBerry() {
    _hooverTransform = nullptr;
    GetTransform()->SetPosition(_startPosition);
    berryState = BerryState::Cooldown;
    _t = 0.0f;
    if (_meshRenderer) {
        _meshRenderer->SetEnabled(false);
    }
    // A hoover destroyed meanwhile is not called.
    if (_onPicket) {
        _onPicket(_juicyValue);
    }
}

void BerryController::TryRespawnBerry() {
    _time -= Engine::Time::Delta();
    if (_time < 0.0f) {
        SpawnBerry();
    }
}

// Regrows from nothing to the resting scale. The state stays Cooldown until the growth is done, so
// a half-grown berry cannot be picked.
void BerryController::SpawnBerry() {
    if (_meshRenderer) {
        _meshRenderer->SetEnabled(true);
    }
    _time = _cooldownTime;
    // A growth already under way starts over rather than racing a second one.
    _grow.Kill();
    // The swell aims at a larger scale and would fight the growth.
    _swell.Kill();
    Transform* self = GetTransform();
    self->SetLocalScale(Vector3(0.0f));
    self->SetRotation(_startRotation);
    _grow = Engine::Tweens::Scale(self, _startTransform, 0.33f).WhenDone([this] {
        // Set before the bush is asked, because TellIfFree counts a berry in Cooldown as eaten.
        berryState = BerryState::CanPicked;
        // A bush eaten bare may be taken again.
        if (Engine::SceneObject* bush = _bush.Get()) {
            if (auto* controller = bush->GetComponent<BushController>()) {
                controller->TellIfFree();
            }
        }
    });
}

void BerryController::DisablePick() {
    if (berryState == BerryState::FollowCharacter || berryState == BerryState::Cooldown) {
        return;
    }
    berryState = BerryState::CanPicked;
    // Calls off a tear-off too, which frees the bush. It comes before the turn back, which it
    // would otherwise kill.
    StopTweens(false);
    Transform* self = GetTransform();
    self->SetPosition(_startPosition);
    _turnBack = Engine::Tweens::Rotate(self, Engine::EulerFromQuaternion(_startRotation), 0.3f);
}

void BerryController::Tick() {
    switch (berryState) {
        case BerryState::Piking:
            StartPiking();
            break;
        case BerryState::FollowCharacter:
            FollowingCharacter();
            break;
        case BerryState::Cooldown:
            TryRespawnBerry();
            break;
        case BerryState::CanPicked:
            break;
    }
}

// --- Bush --------------------------------------------------------------------

void BushController::OnStart() {
    _berries.clear();
    for (BerryController* berry : Owner()->FindAllInTree<BerryController>(true)) {
        berry->Initalize(juicyValue, static_cast<float>(cooldownTime));
        berry->SetLook(trembleStrength, tearOffStrength, Owner());
        _berries.emplace_back(berry);
    }
    // The ready list never outgrows the berries, so this one reservation serves every refill.
    _ready.reserve(_berries.size());
    TellIfFree();  // with no berries counted yet it looked eaten
}

void BushController::SetBusyness(bool active) {
    isBusy = active;
    if (!active) {
        TellIfFree();
    }
}

void BushController::TellIfFree() {
    if (!isBusy && !CheckForEmpty()) {
        _freed.Raise(this);
    }
}

void BushController::OnFrame() {
    for (const auto& berry : _berries) {
        if (BerryController* b = berry.Get(); b && b->berryState != BerryState::CanPicked) {
            b->Tick();
        }
    }
}

// A berry being torn off is still Piking and so still listed; PickBerry relies on its own flag,
// not on this list, to avoid a second tear-off.
const std::vector<BerryController*>& BushController::GetReadyForPickBerries() {
    _ready.clear();
    for (const auto& berry : _berries) {
        BerryController* b = berry.Get();
        if (b && (b->berryState == BerryState::CanPicked || b->berryState == BerryState::Piking)) {
            _ready.push_back(b);
        }
    }
    return _ready;
}

// The same test as GetReadyForPickBerries, but it leaves the shared list alone.
bool BushController::HasReadyBerries() const {
    return std::any_of(_berries.begin(), _berries.end(), [](const auto& berry) {
        const BerryController* b = berry.Get();
        return b && (b->berryState == BerryState::CanPicked || b->berryState == BerryState::Piking);
    });
}

// A flying berry is not yet eaten: with two berries in cooldown and one in flight the bush is not
// empty, though HasReadyBerries is false. A bush without berries is empty.
bool BushController::CheckForEmpty() const {
    return std::none_of(_berries.begin(), _berries.end(), [](const auto& berry) {
        const BerryController* b = berry.Get();
        return b && b->berryState != BerryState::Cooldown;
    });
}

void BushController::ShakeBerry(Transform* hooverPosition) {
    for (BerryController* berry : GetReadyForPickBerries()) {
        berry->Shake(hooverPosition, false);
    }
}

void BushController::TryPickBerry(Transform* hooverPosition, Transform* hooverPointPosition,
                                  float damage, JuiceReceiver onPicket) {
    const auto& ready = GetReadyForPickBerries();
    if (!ready.empty()) {
        PickBerry(ready, hooverPosition, hooverPointPosition, damage, std::move(onPicket));
    }
}

void BushController::PickBerry(const std::vector<BerryController*>& readyForPickBerries,
                               Transform* hooverPosition, Transform* hooverPointPosition,
                               float damage, JuiceReceiver onPicket) {
    if (_bushOnPickingBerry || readyForPickBerries.empty()) {
        return;
    }
    // healPoint 10 at damage 4 takes 2.5 seconds, and healPoint 0 takes none. A damage of zero
    // gives infinity or NaN, which the test below turns away.
    const float duration = static_cast<float>(healPoint) / damage;
    if (!(damage > 0.0f) || !std::isfinite(duration) || duration < 0.0f) {
        // A berry that could never come off would hold the bush for ever.
        if (!_refusalTold) {
            _refusalTold = true;
            Engine::Log::Warning(fmt::format("The bush refuses a tear-off of healPoint {} at "
                                             "damage {}: it would never end",
                                             healPoint, damage),
                                 this);
        }
        return;
    }
    _refusalTold = false;
    _bushOnPickingBerry = true;
    BerryController* berry = readyForPickBerries.front();
    berry->StopTweens(false);
    berry->Shake(hooverPosition, true);
    berry->TearOff(duration, hooverPosition, hooverPointPosition,
                   Engine::Delegate<>(this, &BushController::TearOffEnded), std::move(onPicket));
}

// Lets go of resting and trembling berries and calls off a tear-off. One already in flight goes on
// and still delivers its juice.
void BushController::DisablePickBerry() {
    _bushOnPickingBerry = false;
    for (BerryController* berry : GetReadyForPickBerries()) {
        berry->DisablePick();
    }
}

}  // namespace Zembrin::Bramblewick::Harvesting
