#include "engine/objects/Component.h"

#include "engine/objects/Transform.h"
#include "engine/objects/World.h"

namespace Engine {

Transform* Component::GetTransform() const {
    return _owner ? _owner->GetTransform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    if (World* world = World::Current(); world && _owner) {
        world->SyncComponent(this);
    }
}

std::string Component::LogContextName() const {
    return _owner ? _owner->Path() : Name();
}

void Component::DestroySelf() {
    if (World* world = World::Current()) {
        world->DestroyComponent(this);
        return;
    }
    MarkDestroyed();
    if (_owner) {
        _owner->ComponentsChanged();
        auto& list = _owner->_components;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == this) {
                list.erase(it);  // deletes this: nothing may follow
                return;
            }
        }
    }
}

}  // namespace Engine
