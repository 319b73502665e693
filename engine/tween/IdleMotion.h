#pragma once

#include <string>

#include "engine/objects/Component.h"

namespace Engine {

// A small endless movement for scenery: "tremble" shakes the object in
// place, "sway" rocks it to and fro about its forward axis, "bob" lifts and
// lowers it. Each starts at a random point so that a field of them does not
// move in step.
class IdleMotion : public Component {
public:
    std::string motion = "sway";
    float amount = 3.0f;  // metres for tremble and bob, degrees for sway
    float duration = 1.5f;
    int vibrato = 10;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("motion", self.motion);
        v.Field("amount", self.amount);
        v.Field("duration", self.duration);
        v.Field("vibrato", self.vibrato);
    }

protected:
    void OnStart() override;
    void OnDestroyed() override;
};

}  // namespace Engine
