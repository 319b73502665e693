#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/objects/Object.h"

namespace Engine {

class Component;
class SceneObject;
class Scene;

// The scenes and the lifecycle of everything in them. It takes its turns in
// the frame loop: pending starts, physics steps, updates, late updates and
// the destruction of what was destroyed during the frame.
class World final {
public:
    World();
    ~World();  // destroys every scene, with the destroy hooks
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current() noexcept;

    // A new empty scene; live at once unless told otherwise.
    Scene* CreateScene(std::string name, std::string path = {}, bool live = true);
    // Makes a scene live: its active objects wake up.
    void ActivateScene(Scene* scene);
    // Destroys a scene and everything in it.
    void DestroyScene(Scene* scene);

    Scene* DefaultScene();  // creates an "Untitled" scene when there is none
    void SetDefaultScene(Scene* scene);
    Scene* FindScene(const std::string& name) const;
    Scene* SceneByHandle(int32_t handle) const;
    std::vector<Scene*> Scenes() const;

    void ScheduleDestroy(Object* object, float delaySeconds);

    // The world's turns in the frame (the runtime calls them in order).
    // Starts the components that are due to start, before their first frame.
    void StartPending();
    void RunPhysicsStep();
    void RunFrame();
    void RunLateFrame();
    // Destroys what was destroyed this frame and what is due after a delay.
    void DestroyPending();
    void Pause(bool paused);
    void Quit();

    // The per-frame turns; each visits only the components that do
    // something in it.
    enum class Turn : uint8_t { PhysicsStep = 0, Frame = 1, LateFrame = 2 };
    // How many components take part in OnFrame now.
    size_t RunningCount() const { return VisitedIn(Turn::Frame); }
    // How many components a turn visits now (one whose hook turned out to
    // be the empty default is no longer among them).
    size_t VisitedIn(Turn turn) const;
    // A component's hook for the turn is the empty default: the current
    // world visits it no more in that turn.
    static void LeaveTurn(Component* component, Turn turn);

    // Brings the hooks of a subtree up to date with its activation.
    void RefreshActivation(SceneObject* root);
    // Brings one component up to date: OnCreate, OnActivate or OnDeactivate as due.
    void SyncComponent(Component* component);
    // Takes a hierarchy down: OnDeactivate, then OnDestroyed, then frees it.
    void DestroyHierarchy(SceneObject* root);
    void DestroyComponent(Component* component);

    // A running component stopped running (disabled, its object deactivated,
    // or on its way to destruction), raised after its OnDeactivate while it
    // still stands: what holds on to it (a pressed pointer) lets go.
    EventView<Component*> ComponentStopped() { return _componentStopped; }

private:
    // The components a turn visits, in the order they began running; those
    // that begin during a walk join after it.
    struct TurnList {
        std::vector<Component*> running;
        std::vector<Component*> joining;
        size_t holes = 0;  // the places of those gone, left empty in running
    };
    static constexpr int kTurns = 3;

    template <class F>
    void EachRunning(Turn turn, F&& call);
    void AddRunning(Component* component);
    void RemoveRunning(Component* component);
    void Unlist(Component* component, int turn);
    void CompactRunning();
    template <class F>
    void EachLiveComponent(F&& call);
    void Stop(Component* component);

    struct DelayedDestroy {
        double due;
        Ref<Object> object;
    };

    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _defaultScene = nullptr;
    int32_t _nextSceneHandle = 1;
    TurnList _turns[kTurns];
    std::vector<Ref<Component>> _startQueue;
    std::vector<Ref<Object>> _destroyQueue;
    std::vector<DelayedDestroy> _delayedDestroys;
    int _walking = 0;
    World* _previous = nullptr;
    Event<Component*> _componentStopped;
};

}  // namespace Engine
