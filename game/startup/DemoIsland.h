#pragma once

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"

namespace Zembrin::Bramblewick::Startup {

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
