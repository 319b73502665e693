// The world: its scenes, when components start and stop, the turns that
// call them, and how objects are destroyed.
//   Scenes            made, activated, found and destroyed
//   Activation        an object's subtree switched on and off, each
//                     component started or stopped to match
//   Running lists     each turn's list of components, with holes closed
//                     once a walk is done
//   Turns             start, physics step, frame, late frame
//   Destruction       delayed destroys, pause and quit, a subtree taken down
#include "engine/objects/World.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Holes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/Component.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"

namespace Engine {

namespace {

// Worlds nest: each remembers the one before it and puts it back when it ends, so they must end in
// the reverse order of their making.
World* g_world = nullptr;

// A hook that throws is logged against its component; the frame goes on.
template <class F>
void Guarded(Component* component, F&& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        Log::Exception(e, component);
    }
}

void CollectPreOrder(SceneObject* root, std::vector<Ref<SceneObject>>& out) {
    out.emplace_back(root);
    for (const auto& child : root->Children()) {
        CollectPreOrder(child.get(), out);
    }
}

}  // namespace

World::World() : _previous(g_world) {
    g_world = this;
}

World::~World() {
    // g_world still points here while the scenes go, so teardown hooks can reach this world
    // through Current.
    while (!_scenes.empty()) {
        DestroyScene(_scenes.back().get());
    }
    g_world = _previous;
}

World* World::Current() noexcept {
    return g_world;
}

// --- Scenes ------------------------------------------------------------------

Scene* World::CreateScene(std::string name, std::string path, bool live) {
    _scenes.push_back(
        std::unique_ptr<Scene>(new Scene(_nextSceneHandle++, std::move(name), std::move(path))));
    Scene* scene = _scenes.back().get();
    scene->_live = live;
    if (!_defaultScene) {
        _defaultScene = scene;
    }
    return scene;
}

void World::ActivateScene(Scene* scene) {
    if (!scene || scene->_live) {
        return;
    }
    scene->_live = true;
    for (SceneObject* root : scene->Roots()) {
        if (!root->IsDestroyed()) {
            RefreshActivation(root);
        }
    }
}

void World::DestroyScene(Scene* scene) {
    auto it = std::find_if(_scenes.begin(), _scenes.end(),
                           [&](const auto& s) { return s.get() == scene; });
    if (it == _scenes.end()) {
        return;
    }
    // Roots in reverse, so that objects made during teardown are caught too.
    while (!scene->_roots.empty()) {
        DestroyHierarchy(scene->_roots.back().get());
    }
    scene->_live = false;
    // Teardown hooks may have made or destroyed other scenes, which can invalidate the first
    // iterator, so the scene is looked up again.
    it = std::find_if(_scenes.begin(), _scenes.end(),
                      [&](const auto& s) { return s.get() == scene; });
    // Moved out of the list first: the Scene is freed when this function returns, after _scenes
    // and _defaultScene have stopped naming it.
    std::unique_ptr<Scene> owned = std::move(*it);
    _scenes.erase(it);
    if (_defaultScene == scene) {
        _defaultScene = _scenes.empty() ? nullptr : _scenes.front().get();
    }
}

Scene* World::DefaultScene() {
    if (!_defaultScene) {
        CreateScene("Untitled");
    }
    return _defaultScene;
}

void World::SetDefaultScene(Scene* scene) {
    if (!scene || !SceneByHandle(scene->Handle())) {
        throw BadArgument("Only a loaded scene can become the active scene");
    }
    _defaultScene = scene;
}

Scene* World::FindScene(const std::string& name) const {
    for (const auto& scene : _scenes) {
        if (scene->Name() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

Scene* World::SceneByHandle(int32_t handle) const {
    for (const auto& scene : _scenes) {
        if (scene->Handle() == handle) {
            return scene.get();
        }
    }
    return nullptr;
}

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> scenes;
    for (const auto& scene : _scenes) {
        scenes.push_back(scene.get());
    }
    return scenes;
}

// Nothing is destroyed here. A delay of 2 seconds asked for at 10.5 falls due at 12.5; a zero or
// negative delay queues the object for the next DestroyPending.
void World::ScheduleDestroy(Object* object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        _delayedDestroys.push_back({Time::SinceStartPrecise() + delaySeconds, object});
    } else {
        _destroyQueue.emplace_back(object);
    }
}

// --- Activation --------------------------------------------------------------

void World::RefreshActivation(SceneObject* root) {
    // Work out the new states first, then run hooks: a hook may change more.
    std::vector<Ref<SceneObject>> changed;
    struct Walk {
        static void Run(SceneObject* node, std::vector<Ref<SceneObject>>& changed) {
            SceneObject* parent = node->Parent();
            // Parents are visited first, so a parent's _activeInTree is already new when its
            // children read it. A root takes its answer from its scene, and is inactive without a
            // scene or in one that is not live.
            const bool active =
                node->_active && !node->IsDestroyed() &&
                (parent ? parent->_activeInTree : (node->_scene && node->_scene->IsLive()));
            if (active != node->_activeInTree) {
                node->_activeInTree = active;
                changed.emplace_back(node);
            }
            for (const auto& child : node->_children) {
                Run(child.get(), changed);
            }
        }
    };
    Walk::Run(root, changed);
    for (auto& ref : changed) {
        SceneObject* node = ref.Get();
        if (!node) {
            continue;
        }
        // By index: OnCreate may add components.
        for (size_t i = 0; i < node->_components.size() && ref; ++i) {
            // SyncComponent reads the flags as they are now, so if an earlier hook switched things
            // again, no hook runs for the outdated state.
            SyncComponent(node->_components[i].get());
        }
    }
}

void World::SyncComponent(Component* c) {
    Ref<Component> alive(c);
    SceneObject* node = c->_owner;
    // A Transform is placement only: it has no hooks to run.
    if (!node || c->IsDestroyed() || c == node->_transform) {
        return;
    }
    if (node->_activeInTree && !c->_created) {
        c->_created = true;
        Guarded(c, [&] { c->OnCreate(); });
        if (!alive) {
            return;
        }
    }
    const bool shouldRun = c->_created && node->_activeInTree && c->_enabled && !node->_destroying;
    if (shouldRun && !c->_running) {
        c->_running = true;
        Guarded(c, [&] { c->OnActivate(); });
        if (!alive || !c->_running) {
            return;
        }
        if (!c->_started) {
            if (!c->_startQueued) {
                c->_startQueued = true;
                _startQueue.push_back(alive);
            }
        } else if (!c->_listed) {
            AddRunning(c);
        }
    } else if (!shouldRun && c->_running) {
        c->_running = false;
        RemoveRunning(c);
        Stop(c);
    }
}

// --- Running lists -----------------------------------------------------------

// A component's _runIndex[turn]: its place in that turn's running list (0
// and up), in its joining list (-2 and down), or -1 for neither.
void World::AddRunning(Component* c) {
    c->_listed = true;
    for (int t = 0; t < kTurns; ++t) {
        if (c->_idleTurns & (1u << t)) {
            continue;  // nothing to do in this turn
        }
        TurnList& list = _turns[t];
        if (_walking > 0) {
            // The list being walked must not move: join after the walk.
            c->_runIndex[t] = -2 - static_cast<int32_t>(list.joining.size());
            list.joining.push_back(c);
        } else {
            c->_runIndex[t] = static_cast<int32_t>(list.running.size());
            list.running.push_back(c);
        }
    }
}

void World::Unlist(Component* c, int t) {
    TurnList& list = _turns[t];
    const int32_t index = c->_runIndex[t];
    if (index >= 0) {
        list.running[static_cast<size_t>(index)] = nullptr;
        ++list.holes;
    } else if (index <= -2) {
        list.joining[static_cast<size_t>(-2 - index)] = nullptr;
    }
    c->_runIndex[t] = -1;
    // Outside a walk the holes wait for the next walk's end, or until they
    // are half the list: a scene of n components taken down costs n, not n
    // squared, and the list stays no more than twice what runs.
    if (_walking == 0 && list.holes * 2 > list.running.size()) {
        CompactRunning();
    }
}

void World::RemoveRunning(Component* c) {
    c->_listed = false;
    for (int t = 0; t < kTurns; ++t) {
        Unlist(c, t);
    }
}

void World::LeaveTurn(Component* c, Turn turn) {
    const int t = static_cast<int>(turn);
    c->_idleTurns |= static_cast<uint8_t>(1u << t);
    World* world = g_world;
    const int32_t index = c->_runIndex[t];
    if (!world || index == -1) {
        return;
    }
    // Only the world that lists it there takes it out.
    const TurnList& list = world->_turns[t];
    const bool here = index >= 0 ? static_cast<size_t>(index) < list.running.size() &&
                                       list.running[static_cast<size_t>(index)] == c
                                 : static_cast<size_t>(-2 - index) < list.joining.size() &&
                                       list.joining[static_cast<size_t>(-2 - index)] == c;
    if (here) {
        world->Unlist(c, t);
    }
}

void World::CompactRunning() {
    for (TurnList& list : _turns) {
        if (list.holes > 0) {
            CloseHoles(list.running, [&](Component* c, size_t at) {
                c->_runIndex[&list - _turns] = static_cast<int32_t>(at);
            });
            list.holes = 0;
        }
        for (Component* c : list.joining) {
            if (c) {
                c->_runIndex[&list - _turns] = static_cast<int32_t>(list.running.size());
                list.running.push_back(c);
            }
        }
        list.joining.clear();
    }
}

size_t World::VisitedIn(Turn turn) const {
    const TurnList& list = _turns[static_cast<int>(turn)];
    auto live = [](Component* c) { return c != nullptr; };
    return static_cast<size_t>(std::count_if(list.running.begin(), list.running.end(), live) +
                               std::count_if(list.joining.begin(), list.joining.end(), live));
}

template <class F>
void World::EachRunning(Turn turn, F&& call) {
    ++_walking;
    // Nothing moves in the list during a walk (joiners wait in joining), so
    // the walk runs over a fixed array.
    const TurnList& list = _turns[static_cast<int>(turn)];
    Component* const* running = list.running.data();
    const size_t count = list.running.size();
    size_t i = 0;
    // One try around the whole walk: no cost per call while nothing throws.
    while (i < count) {
        try {
            for (; i < count; ++i) {
                if (Component* c = running[i]) {
                    call(c);
                }
            }
        } catch (const std::exception& e) {
            Log::Exception(e, running[i]);
            ++i;
        }
    }
    if (--_walking == 0) {
        CompactRunning();
    }
}

// --- Turns -------------------------------------------------------------------

void World::StartPending() {
    // Starts may make more components; they start in this same turn.
    while (!_startQueue.empty()) {
        std::vector<Ref<Component>> queue;
        queue.swap(_startQueue);
        for (auto& ref : queue) {
            Component* c = ref.Get();
            if (!c) {
                continue;
            }
            c->_startQueued = false;
            if (!c->_running || c->_started) {
                continue;  // disabled before it could start: starts when enabled again
            }
            c->_started = true;
            Guarded(c, [&] { c->OnStart(); });
            if (ref && c->_running && !c->_listed) {
                AddRunning(c);
            }
        }
    }
}

void World::RunPhysicsStep() {
    EachRunning(Turn::PhysicsStep, [](Component* c) { c->OnPhysicsStep(); });
}

void World::RunFrame() {
    EachRunning(Turn::Frame, [](Component* c) { c->OnFrame(); });
}

void World::RunLateFrame() {
    EachRunning(Turn::LateFrame, [](Component* c) { c->OnLateFrame(); });
}

// --- Destruction -------------------------------------------------------------

void World::DestroyPending() {
    const double now = Time::SinceStartPrecise();
    for (size_t i = 0; i < _delayedDestroys.size();) {
        if (_delayedDestroys[i].due <= now) {
            _destroyQueue.push_back(_delayedDestroys[i].object);
            _delayedDestroys.erase(_delayedDestroys.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Hooks run here may destroy more; those go too, in this same frame.
    while (!_destroyQueue.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(_destroyQueue);
        for (auto& ref : queue) {
            if (Object* object = ref.Get()) {
                Object::DestroyNow(object);
            }
        }
    }
}

// Unlike EachRunning, this also reaches created components that are disabled or not started, but
// only in live scenes. The list is complete before the first call, because a hook may change
// scenes, objects and components.
template <class F>
void World::EachLiveComponent(F&& call) {
    std::vector<Ref<Component>> live;
    for (const auto& scene : _scenes) {
        if (!scene->IsLive()) {
            continue;
        }
        std::vector<Ref<SceneObject>> objects;
        for (const auto& root : scene->_roots) {
            CollectPreOrder(root.get(), objects);
        }
        for (auto& node : objects) {
            for (const auto& c : node->_components) {
                if (c->_created && !c->IsDestroyed()) {
                    live.emplace_back(c.get());
                }
            }
        }
    }
    for (auto& ref : live) {
        if (Component* c = ref.Get()) {
            Guarded(c, [&] { call(c); });
        }
    }
}

void World::Pause(bool paused) {
    EachLiveComponent([paused](Component* c) { c->OnPause(paused); });
}

void World::Quit() {
    EachLiveComponent([](Component* c) { c->OnQuit(); });
}

// A hierarchy already going down is left alone, so a hook may ask for it again. Every object is
// flagged before the first hook, which keeps SyncComponent from activating anything in the tree
// meanwhile.
void World::DestroyHierarchy(SceneObject* root) {
    if (root->_destroying) {
        return;
    }
    std::vector<Ref<SceneObject>> objects;
    CollectPreOrder(root, objects);
    for (auto& node : objects) {
        node->_destroying = true;
    }
    // OnDeactivate for everything first, then OnDestroyed, as a whole tree goes.
    for (auto& node : objects) {
        if (!node) {
            continue;
        }
        for (size_t i = 0; i < node->_components.size(); ++i) {
            Component* c = node->_components[i].get();
            if (c->_running) {
                c->_running = false;
                RemoveRunning(c);
                Stop(c);
            }
        }
    }
    for (auto& node : objects) {
        if (!node) {
            continue;
        }
        for (size_t i = 0; i < node->_components.size(); ++i) {
            Component* c = node->_components[i].get();
            if (c->_created && !c->IsDestroyed()) {
                Guarded(c, [&] { c->OnDestroyed(); });
            }
            c->MarkDestroyed();
            c->EndOwnedWork();
        }
        node->ComponentsChanged();
    }
    for (auto& node : objects) {
        if (SceneObject* g = node.Get()) {
            g->_activeInTree = false;
            g->MarkDestroyed();
        }
    }
    auto owned = root->Detach();  // frees the whole tree here, unless its owner holds it
}

void World::Stop(Component* c) {
    Guarded(c, [&] { c->OnDeactivate(); });
    if (!c->IsDestroyed()) {
        _componentStopped.Raise(c);
    }
}

void World::DestroyComponent(Component* c) {
    if (c->IsDestroyed()) {
        return;
    }
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("A Transform cannot be destroyed; destroy its object instead", c);
        return;
    }
    // A hook below may destroy this same component; the reference then turns null and the function
    // ends early.
    Ref<Component> alive(c);
    if (c->_running) {
        c->_running = false;
        RemoveRunning(c);
        Stop(c);
    }
    if (alive && c->_created) {
        Guarded(c, [&] { c->OnDestroyed(); });
    }
    if (!alive) {
        return;
    }
    c->MarkDestroyed();
    c->EndOwnedWork();
    if (SceneObject* node = c->_owner) {
        node->ComponentsChanged();
        auto& list = node->_components;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == c) {
                // Ownership is taken first, so the component's destructor runs when the list is
                // whole again.
                std::unique_ptr<Component> owned = std::move(*it);
                list.erase(it);
                break;
            }
        }
    }
}

}  // namespace Engine
