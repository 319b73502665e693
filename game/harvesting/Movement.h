#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/stats/Stats.h"
#include "game/harvesting/Joystick.h"

namespace Engine {
class Animator;
class NavigationAgent;
}  // namespace Engine

namespace Zembrin::Bramblewick::Harvesting {

// Walks the character on the island's navigation mesh as the joystick says,
// at the player's movement speed, facing where it walks.
class CharacterMovementController : public Engine::Component {
public:
    Engine::Ref<Joystick> dynamicJoystick;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("dynamicJoystick", self.dynamicJoystick);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_movementSpeedStatModel", self._movementSpeedStatModel);
    }

    // Distance walked since the last call as a fraction of full speed.
    float GetCurrentSpeed();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    ZembrinGames::Tessel::Stats::FloatStatModel* _movementSpeedStatModel = nullptr;
    Engine::NavigationAgent* _navigationAgent = nullptr;
    Engine::Animator* _animator = nullptr;
    Engine::Vector3 _movement{0.0f};
    Engine::Vector3 _previousPosition{0.0f};
    // The stat lives in the profile's container; holding the container keeps
    // it alive if the profile is replaced meanwhile.
    std::shared_ptr<ZembrinGames::Tessel::Stats::StatsContainer> _stats;
    ZembrinGames::Tessel::Stats::Stat<float>* _movementSpeedStat = nullptr;
};

// Keeps the camera rig in its horizontal plane at the point from which the
// camera looks at the character, gliding there smoothly.
class CameraMovementController : public Engine::Component {
public:
    Tessel::Backbone::Reactive<bool> IsControlling{true};

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_cameraTransform", self._cameraTransform);
        v.Field("_characterTransform", self._characterTransform);
        v.Field("_offset", self._offset);
        v.Field("_speed", self._speed);
    }

    // Where the rig must stand for the camera to look at `target`, shifted
    // by `offset`. Throws InvalidOperation when the rig's plane
    // cannot be reached against the camera's view.
    Engine::Vector3 GetCameraPoint(const Engine::Transform& target,
                                   const Engine::Vector3& offset) const;
    Engine::Vector3 GetCameraPointWithDefaultOffset(const Engine::Transform& target) const {
        return GetCameraPoint(target, _offset);
    }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    Engine::Ref<Engine::Transform> _cameraTransform;
    Engine::Ref<Engine::Transform> _characterTransform;
    Engine::Vector3 _offset{0.0f, 0.0f, -5.0f};
    float _speed = 0.0f;
    float _planeHeight = 0.0f;  // the plane's normal is up
};

}  // namespace Zembrin::Bramblewick::Harvesting
