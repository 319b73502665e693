#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/Tween.h"

namespace Zembrin::Bramblewick::Harvesting {

// What receives a berry's juice: a hoover. Bound to a component, it calls
// nobody once that component is destroyed.
using JuiceReceiver = Engine::Delegate<uint32_t>;

enum class BerryState : int32_t { CanPicked = 0, Piking = 1, FollowCharacter = 2, Cooldown = 3 };

class BushController;

// One berry and its round: it trembles while a hoover is near, is torn off,
// flies into the hoover, stays eaten for its cooldown and grows back.
class BerryController : public Engine::Component {
public:
    BerryState berryState = BerryState::CanPicked;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_cooldownTime", self._cooldownTime);
        v.Field("_juicyValue", self._juicyValue);
    }

    // Assigns the juice and the respawn delay directly.
    void Initalize(uint32_t juicyValue, float cooldownTime);

    // A hoover is on it: with `fist` false it trembles until let go.
    void Shake(Engine::Transform* hooverTransform, bool fist);
    // A shake of `duration` seconds, then the flight; `action` runs once the
    // tear-off ends, whether it led to a flight or was called off.
    void TearOff(float duration, Engine::Transform* hooverPosition,
                 Engine::Transform* hooverPointPosition, Engine::Delegate<> action,
                 JuiceReceiver onPicket);
    void FollowCharacter(Engine::Transform* hooverTransform,
                         Engine::Transform* hooverPointTransform, JuiceReceiver onPicket);
    // Back to rest; a berry that flies or is eaten ignores it.
    void DisablePick();
    // One frame of whatever its state does.
    void Tick();
    void DestroyBerry();
    void SpawnBerry();
    void TryRespawnBerry();
    void StartPiking();
    void FollowingCharacter();

    static Engine::Vector3 CalculateQuadraticBezierPoint(float t, const Engine::Vector3& p0,
                                                         const Engine::Vector3& p1,
                                                         const Engine::Vector3& p2);

    uint32_t JuicyValue() const { return _juicyValue; }
    float CooldownTime() const { return _cooldownTime; }
    float TimeLeft() const { return _time; }
    bool IsTearingOff() const { return _tearOff.IsActive(); }
    const Engine::Vector3& StartPosition() const { return _startPosition; }

protected:
    void OnStart() override;
    void OnDeactivate() override { EndTearOff(); }
    void OnDestroyed() override { EndTearOff(); }

private:
    friend class BushController;
    void StopTweens(bool complete);
    void OnTearOffDone();
    // Tells the bush its tear-off is over, once.
    void EndTearOff();
    // The strengths of the tremble and of the tear-off shake, from the bush.
    void SetLook(float tremble, float tearOff, Engine::SceneObject* bush) {
        _trembleStrength = tremble;
        _tearOffStrength = tearOff;
        _bush = bush;
    }

    float _cooldownTime = 2.0f;
    float _time = 2.0f;
    uint32_t _juicyValue = 5;
    JuiceReceiver _onPicket;
    Engine::Ref<Engine::MeshVisual> _meshRenderer;
    Engine::Ref<Engine::Transform> _hooverPointTransform;
    Engine::Ref<Engine::Transform> _hooverTransform;
    Engine::Vector3 _startPosition{0.0f};
    Engine::Quaternion _startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Engine::Vector3 _startTransform{1.0f};  // the resting local scale
    float _t = 0.0f;
    float _trembleStrength = 0.002f;
    float _tearOffStrength = 0.005f;

    // The tear-off in progress: where the flight goes and who is told.
    Engine::Ref<Engine::SceneObject> _bush;  // its sound is heard as a berry comes off
    Engine::Ref<Engine::Transform> _tearOffEnd;
    Engine::Ref<Engine::Transform> _tearOffControl;
    JuiceReceiver _tearOffReceiver;
    Engine::Delegate<> _tearOffEnded;

    // Its own tweens, each stopped through its handle.
    Engine::Tween _tremble;
    Engine::Tween _tearOff;
    Engine::Tween _swell;
    Engine::Tween _grow;
    Engine::Tween _turnBack;
};

// A bush and its berries. It harvests nothing by itself: a hoover asks it
// for berries, one tear-off at a time.
class BushController : public Engine::Component {
public:
    int32_t cooldownTime = 2;  // seconds before an eaten berry grows back
    uint32_t juicyValue = 5;   // juice per berry
    int32_t healPoint = 0;     // a tear-off takes healPoint / damage seconds
    bool isBusy = false;       // a minion is on its way here
    // How far the berries move as they tremble and as they are torn off.
    float trembleStrength = 0.002f;
    float tearOffStrength = 0.005f;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("cooldownTime", self.cooldownTime);
        v.Field("juicyValue", self.juicyValue);
        v.Field("healPoint", self.healPoint);
        v.Field("isBusy", self.isBusy);
        v.Field("trembleStrength", self.trembleStrength);
        v.Field("tearOffStrength", self.tearOffStrength);
    }

    // Its berries resting or trembling, in hierarchy order. The list is the
    // bush's own, refilled at each call.
    const std::vector<BerryController*>& GetReadyForPickBerries();
    bool HasReadyBerries() const;
    // Every berry eaten (growing back counts as eaten).
    bool CheckForEmpty() const;
    void ShakeBerry(Engine::Transform* hooverPosition);
    void TryPickBerry(Engine::Transform* hooverPosition, Engine::Transform* hooverPointPosition,
                      float damage, JuiceReceiver onPicket);
    // Tears off the first berry of the list, unless one is being torn off
    // already. A damage that gives no finite, non-negative time is refused.
    void PickBerry(const std::vector<BerryController*>& readyForPickBerries,
                   Engine::Transform* hooverPosition, Engine::Transform* hooverPointPosition,
                   float damage, JuiceReceiver onPicket);
    void DisablePickBerry();
    // Reserves the bush or lets it go; let go with a berry on it, it tells
    // Freed.
    void SetBusyness(bool active);
    // Tells Freed if a minion may take the bush now: nobody holds it and a
    // berry is on it. Whoever clears isBusy by hand calls it, so that the
    // minions waiting for a bush hear of this one.
    void TellIfFree();
    // Raised as the bush becomes free to take: let go while it has berries,
    // a berry grown back while nobody holds it, its berries counted at start.
    Engine::EventView<BushController*> Freed() { return _freed; }

    bool IsPickingBerry() const { return _bushOnPickingBerry; }
    size_t BerryCount() const { return _berries.size(); }
    BerryController* Berry(size_t index) const { return _berries[index].Get(); }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void TearOffEnded() { _bushOnPickingBerry = false; }

    std::vector<Engine::Ref<BerryController>> _berries;
    std::vector<BerryController*> _ready;
    bool _bushOnPickingBerry = false;
    bool _refusalTold = false;
    Engine::Event<BushController*> _freed;
};

}  // namespace Zembrin::Bramblewick::Harvesting
