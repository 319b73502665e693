#pragma once

#include <cstdint>

#include "engine/objects/Object.h"

namespace Engine {

class Collider;
class GameObject;
class Transform;
class World;

// A behaviour attached to a scene object. The engine calls the lifecycle
// hooks in this order: Awake (created, once its object is active),
// OnEnable / OnDisable, Start (before its first frame), FixedUpdate (every
// physics step), Update (every frame), LateUpdate (after the frame's
// updates), OnApplicationPause, OnApplicationQuit, OnDestroy.
class Component : public Object {
public:
    Component() = default;

    GameObject* GetGameObject() const { return _gameObject; }
    Transform* GetTransform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in a live scene.
    bool IsActiveAndEnabled() const { return _running; }

    template <class T>
    T* GetComponent() const;

    std::string LogContextName() const override;

    // What the interface's walks over every object ask of each component,
    // answered without a cast.
    enum class UiRole : uint8_t { None, Rect, Canvas, Group, Graphic };
    UiRole GetUiRole() const { return _uiRole; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    // Another object's collider began or stopped touching one of this
    // object's, at least one of them a trigger. `other` is null when it went
    // away while the triggers were being reported.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    void DestroyNow() override;

private:
    friend class GameObject;
    friend class ObjectCloner;
    friend class PhysicsWorld;
    friend class World;

    GameObject* _gameObject = nullptr;
    int32_t _runIndex = -1;  // place in the world's running list
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _startQueued = false;
    bool _running = false;  // OnEnable sent and OnDisable not yet

protected:
    UiRole _uiRole = UiRole::None;  // set once by the interface's component kinds
};

}  // namespace Engine

// Component::GetComponent is defined there, once GameObject is complete.
#include "engine/objects/GameObject.h"
