#pragma once

// Makes another transform follow this component's every frame, and puts it
// back where it was when the syncer goes. A target that is gone by then is
// left alone.
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "framework/backbone/Providers.h"

namespace Zembrin::Tessel::Backbone {

class TransformsSyncer : public Engine::Component {
protected:
    virtual Engine::Ref<Engine::Transform> GetTarget() = 0;

    // Takes the target and remembers its pose and scale.
    void OnCreate() override;
    // After every regular frame hook: the target takes this pose and scale.
    void OnLateFrame() override;
    // The target gets back what was remembered.
    void OnDestroyed() override;

private:
    Engine::Ref<Engine::Transform> _cachedTarget;
    Engine::Quaternion _initialRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Engine::Vector3 _initialPosition{0.0f};
    Engine::Vector3 _initialScale{1.0f};
};

// Drives the transform its provider holds when the syncer is created.
class TransformSyncerForAssetTransform final : public TransformsSyncer {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_provider", self._provider);
    }

protected:
    Engine::Ref<Engine::Transform> GetTarget() override {
        return _provider ? _provider->Item() : nullptr;
    }

private:
    TransformProvider* _provider = nullptr;
};

}  // namespace Zembrin::Tessel::Backbone
