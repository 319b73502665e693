/*
 * Resolves the target once, at creation, and works through that cached reference afterwards, so
 * each hook checks that it is still there. OnCreate has to come first: it also saves the values
 * that OnDestroyed writes back.
 */
#include "framework/backbone/TransformsSyncer.h"

namespace Zembrin::Tessel::Backbone {

void TransformsSyncer::OnCreate() {
    _cachedTarget = GetTarget();
    if (Engine::Transform* target = _cachedTarget.Get()) {
        _initialRotation = target->Rotation();
        _initialPosition = target->Position();
        // Scale is read and written as the local one throughout, so the saved value fits when
        // restored.
        _initialScale = target->LocalScale();
    }
}

void TransformsSyncer::OnLateFrame() {
    Engine::Transform* target = _cachedTarget.Get();
    if (!target) {
        return;
    }
    const Engine::Transform* own = GetTransform();
    target->SetPosition(own->Position());
    target->SetRotation(own->Rotation());
    target->SetLocalScale(own->LocalScale());
}

void TransformsSyncer::OnDestroyed() {
    Engine::Transform* target = _cachedTarget.Get();
    if (!target) {
        return;
    }
    target->SetRotation(_initialRotation);
    target->SetPosition(_initialPosition);
    target->SetLocalScale(_initialScale);
}

}  // namespace Zembrin::Tessel::Backbone
