#pragma once

#include <cstdint>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"

namespace Zembrin::Bramblewick::Startup {

// Demo: walks its agent from one place of a list to another, for ever.
class DemoWanderer : public Engine::Component {
public:
    // The children of this object are the places to visit.
    Engine::Ref<Engine::Transform> places;
    float pause = 1.0f;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("places", self.places);
        v.Field("pause", self.pause);
    }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void PickNext();
    float _waited = 0.0f;
};

// Demo: a bush whose berries tremble while a walker stands in its trigger.
class DemoBushTremble : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> berries;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("berries", self.berries);
    }

protected:
    void OnTriggerEntered(Engine::Volume* other) override;
    void OnTriggerLeft(Engine::Volume* other) override;
    void OnDestroyed() override;

private:
    void Tremble(bool on);
    int _visitors = 0;
};

// Demo: the key "B" opens and closes the bridge's barrier.
class DemoBarrierSwitch : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> barrier;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("barrier", self.barrier);
    }

protected:
    void OnFrame() override;
};

}  // namespace Zembrin::Bramblewick::Startup
