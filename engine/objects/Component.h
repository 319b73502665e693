#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"

#include "engine/objects/Object.h"

namespace Engine {

class Volume;
class SceneObject;
class Transform;
class World;

// A behaviour attached to a scene object. The engine calls the lifecycle
// hooks in this order: OnCreate (created, once its object is active),
// OnActivate / OnDeactivate, OnStart (before its first frame), OnPhysicsStep (every
// physics step), OnFrame (every frame), OnLateFrame (after the frame's
// updates), OnPause, OnQuit, OnDestroyed.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject* Owner() const { return _owner; }
    Transform* GetTransform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in a live scene.
    bool IsRunning() const { return _running; }

    template <class T>
    T* GetComponent() const;

    std::string LogContextName() const override;

protected:
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnStart() {}
    // The three per-frame hooks: one a component does not override is
    // called once, and the world leaves it out of that turn from then on.
    virtual void OnPhysicsStep();
    // Another object's volume began or stopped touching one of this
    // object's, at least one of them a trigger. `other` is null when it went
    // away while the triggers were being reported.
    virtual void OnTriggerEntered(Volume* /*other*/) {}
    virtual void OnTriggerLeft(Volume* /*other*/) {}
    virtual void OnFrame();
    virtual void OnLateFrame();
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnQuit() {}
    virtual void OnDestroyed() {}

    void DestroySelf() override;

    // Holds a subscription for as long as this component lives: it ends when
    // the component goes.
    void Keep(Connection connection) { _connections.push_back(std::move(connection)); }
    // Runs a flow that belongs to this component: when the component is
    // destroyed, the flow is cancelled where it waits and the code after
    // that wait never runs.
    void Own(Task<> flow);
    // Owns the flow like Own and hands the caller a task that ends when the
    // flow ends, with its failure if it fails: for methods whose callers
    // await work that must stop with this component. The caller's wait is
    // cancelled if the component goes first. A flow that ended at once is
    // handed back as it is.
    Task<> Owned(Task<> flow);

private:
    friend class SceneObject;
    friend class ObjectCloner;
    friend class PhysicsWorld;
    friend class World;

    SceneObject* _owner = nullptr;
    // Place in each of the world's turn lists (physics step, frame, late
    // frame), and the turns whose hook it does not override.
    int32_t _runIndex[3] = {-1, -1, -1};
    uint8_t _idleTurns = 0;
    bool _listed = false;  // in the world's turn lists, or joining them
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _startQueued = false;
    bool _running = false;  // OnActivate sent and OnDeactivate not yet
    std::vector<Connection> _connections;
    std::vector<Task<>> _flows;

    // Cancels the flows it owns and drops its subscriptions; the world calls
    // it as the component is destroyed, before its memory goes.
    void EndOwnedWork();
};

}  // namespace Engine

// Component::GetComponent is defined there, once SceneObject is complete.
#include "engine/objects/SceneObject.h"
