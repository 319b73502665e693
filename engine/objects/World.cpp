#include "engine/objects/World.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/Component.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Scene.h"
#include "engine/objects/Transform.h"

namespace Engine {

namespace {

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

void CollectPreOrder(GameObject* root, std::vector<Ref<GameObject>>& out) {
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
    while (!_scenes.empty()) {
        DestroyScene(_scenes.back().get());
    }
    g_world = _previous;
}

World* World::Current() noexcept {
    return g_world;
}

Scene* World::CreateScene(std::string name, std::string path, bool live) {
    _scenes.push_back(
        std::unique_ptr<Scene>(new Scene(_nextSceneHandle++, std::move(name), std::move(path))));
    Scene* scene = _scenes.back().get();
    scene->_live = live;
    if (!_activeScene) {
        _activeScene = scene;
    }
    return scene;
}

void World::ActivateScene(Scene* scene) {
    if (!scene || scene->_live) {
        return;
    }
    scene->_live = true;
    for (GameObject* root : scene->RootObjects()) {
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
    it = std::find_if(_scenes.begin(), _scenes.end(),
                      [&](const auto& s) { return s.get() == scene; });
    std::unique_ptr<Scene> owned = std::move(*it);
    _scenes.erase(it);
    if (_activeScene == scene) {
        _activeScene = _scenes.empty() ? nullptr : _scenes.front().get();
    }
}

Scene* World::ActiveScene() {
    if (!_activeScene) {
        CreateScene("Untitled");
    }
    return _activeScene;
}

void World::SetActiveScene(Scene* scene) {
    if (!scene || !SceneByHandle(scene->Handle())) {
        throw ArgumentException("Only a loaded scene can become the active scene");
    }
    _activeScene = scene;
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

void World::ScheduleDestroy(Object* object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        _delayedDestroys.push_back({Time::TimeSinceStartAsDouble() + delaySeconds, object});
    } else {
        _destroyQueue.emplace_back(object);
    }
}

void World::RefreshActivation(GameObject* root) {
    // Work out the new states first, then run hooks: a hook may change more.
    std::vector<Ref<GameObject>> changed;
    struct Walk {
        static void Run(GameObject* go, std::vector<Ref<GameObject>>& changed) {
            GameObject* parent = go->Parent();
            const bool active =
                go->_activeSelf && !go->IsDestroyed() &&
                (parent ? parent->_activeInHierarchy : (go->_scene && go->_scene->IsLive()));
            if (active != go->_activeInHierarchy) {
                go->_activeInHierarchy = active;
                changed.emplace_back(go);
            }
            for (const auto& child : go->_children) {
                Run(child.get(), changed);
            }
        }
    };
    Walk::Run(root, changed);
    for (auto& ref : changed) {
        GameObject* go = ref.Get();
        if (!go) {
            continue;
        }
        // By index: Awake may add components.
        for (size_t i = 0; i < go->_components.size() && ref; ++i) {
            SyncComponent(go->_components[i].get());
        }
    }
}

void World::SyncComponent(Component* c) {
    Ref<Component> alive(c);
    GameObject* go = c->_gameObject;
    // A Transform is placement only: it has no hooks to run.
    if (!go || c->IsDestroyed() || c == go->_transform) {
        return;
    }
    if (go->_activeInHierarchy && !c->_awoken) {
        c->_awoken = true;
        Guarded(c, [&] { c->Awake(); });
        if (!alive) {
            return;
        }
    }
    const bool shouldRun = c->_awoken && go->_activeInHierarchy && c->_enabled && !go->_destroying;
    if (shouldRun && !c->_running) {
        c->_running = true;
        Guarded(c, [&] { c->OnEnable(); });
        if (!alive || !c->_running) {
            return;
        }
        if (!c->_started) {
            if (!c->_startQueued) {
                c->_startQueued = true;
                _startQueue.push_back(alive);
            }
        } else if (c->_runIndex == -1) {
            AddRunning(c);
        }
    } else if (!shouldRun && c->_running) {
        c->_running = false;
        RemoveRunning(c);
        Guarded(c, [&] { c->OnDisable(); });
    }
}

// A component's _runIndex: its place in _running (0 and up), in _joining
// (-2 and down), or -1 for neither.
void World::AddRunning(Component* c) {
    if (_walking > 0) {
        // The list being walked must not move: join after the walk.
        c->_runIndex = -2 - static_cast<int32_t>(_joining.size());
        _joining.push_back(c);
    } else {
        c->_runIndex = static_cast<int32_t>(_running.size());
        _running.push_back(c);
    }
}

void World::RemoveRunning(Component* c) {
    if (c->_runIndex >= 0) {
        _running[static_cast<size_t>(c->_runIndex)] = nullptr;
        _runningHoles = true;
    } else if (c->_runIndex <= -2) {
        _joining[static_cast<size_t>(-2 - c->_runIndex)] = nullptr;
    }
    c->_runIndex = -1;
    if (_walking == 0) {
        CompactRunning();
    }
}

void World::CompactRunning() {
    if (_runningHoles) {
        size_t kept = 0;
        for (Component* c : _running) {
            if (c) {
                c->_runIndex = static_cast<int32_t>(kept);
                _running[kept++] = c;
            }
        }
        _running.resize(kept);
        _runningHoles = false;
    }
    for (Component* c : _joining) {
        if (c) {
            c->_runIndex = static_cast<int32_t>(_running.size());
            _running.push_back(c);
        }
    }
    _joining.clear();
}

size_t World::RunningCount() const {
    auto live = [](Component* c) { return c != nullptr; };
    return static_cast<size_t>(std::count_if(_running.begin(), _running.end(), live) +
                               std::count_if(_joining.begin(), _joining.end(), live));
}

template <class F>
void World::EachRunning(F&& call) {
    ++_walking;
    // Nothing moves in the list during a walk (joiners wait in _joining), so
    // the walk runs over a fixed array.
    Component* const* running = _running.data();
    const size_t count = _running.size();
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
            Guarded(c, [&] { c->Start(); });
            if (ref && c->_running && c->_runIndex == -1) {
                AddRunning(c);
            }
        }
    }
}

void World::FixedStep() {
    EachRunning([](Component* c) { c->FixedUpdate(); });
}

void World::Update() {
    EachRunning([](Component* c) { c->Update(); });
}

void World::LateUpdate() {
    EachRunning([](Component* c) { c->LateUpdate(); });
}

void World::EndOfFrame() {
    const double now = Time::TimeSinceStartAsDouble();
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
                Object::DestroyImmediate(object);
            }
        }
    }
}

template <class F>
void World::EachLiveComponent(F&& call) {
    std::vector<Ref<Component>> live;
    for (const auto& scene : _scenes) {
        if (!scene->IsLive()) {
            continue;
        }
        std::vector<Ref<GameObject>> objects;
        for (const auto& root : scene->_roots) {
            CollectPreOrder(root.get(), objects);
        }
        for (auto& go : objects) {
            for (const auto& c : go->_components) {
                if (c->_awoken && !c->IsDestroyed()) {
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

void World::ApplicationPause(bool paused) {
    EachLiveComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}

void World::ApplicationQuit() {
    EachLiveComponent([](Component* c) { c->OnApplicationQuit(); });
}

void World::DestroyHierarchy(GameObject* root) {
    if (root->_destroying) {
        return;
    }
    std::vector<Ref<GameObject>> objects;
    CollectPreOrder(root, objects);
    for (auto& go : objects) {
        go->_destroying = true;
    }
    // OnDisable for everything first, then OnDestroy, as a whole tree goes.
    for (auto& go : objects) {
        if (!go) {
            continue;
        }
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (c->_running) {
                c->_running = false;
                RemoveRunning(c);
                Guarded(c, [&] { c->OnDisable(); });
            }
        }
    }
    for (auto& go : objects) {
        if (!go) {
            continue;
        }
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (c->_awoken && !c->IsDestroyed()) {
                Guarded(c, [&] { c->OnDestroy(); });
            }
            c->MarkDestroyed();
        }
        go->ComponentsChanged();
    }
    for (auto& go : objects) {
        if (GameObject* g = go.Get()) {
            g->_activeInHierarchy = false;
            g->MarkDestroyed();
        }
    }
    auto owned = root->Detach();  // frees the whole tree here, unless its owner holds it
}

void World::DestroyComponent(Component* c) {
    if (c->IsDestroyed()) {
        return;
    }
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("A Transform cannot be destroyed; destroy its object instead", c);
        return;
    }
    Ref<Component> alive(c);
    if (c->_running) {
        c->_running = false;
        RemoveRunning(c);
        Guarded(c, [&] { c->OnDisable(); });
    }
    if (alive && c->_awoken) {
        Guarded(c, [&] { c->OnDestroy(); });
    }
    if (!alive) {
        return;
    }
    c->MarkDestroyed();
    if (GameObject* go = c->_gameObject) {
        go->ComponentsChanged();
        auto& list = go->_components;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == c) {
                std::unique_ptr<Component> owned = std::move(*it);
                list.erase(it);
                break;
            }
        }
    }
}

}  // namespace Engine
