#include "engine/objects/Component.h"

#include "engine/objects/Transform.h"
#include "engine/objects/World.h"

namespace Engine {

Transform* Component::GetTransform() const {
    return _gameObject ? _gameObject->GetTransform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    if (World* world = World::Current(); world && _gameObject) {
        world->SyncComponent(this);
    }
}

std::string Component::LogContextName() const {
    return _gameObject ? _gameObject->Path() : Name();
}

void Component::DestroyNow() {
    if (World* world = World::Current()) {
        world->DestroyComponent(this);
        return;
    }
    MarkDestroyed();
    if (_gameObject) {
        _gameObject->ComponentsChanged();
        auto& list = _gameObject->_components;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == this) {
                list.erase(it);  // deletes this: nothing may follow
                return;
            }
        }
    }
}

}  // namespace Engine
