#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"

namespace Engine {

struct AnimatorParameter {
    std::string name;
    float value = 0.0f;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("name", self.name);
        v.Field("value", self.value);
    }
};

// An animation controller's named float parameters (the character's walk
// blends by "Velocity"). A parameter it does not declare is reported once.
class Animator : public Component {
public:
    std::vector<AnimatorParameter> parameters;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("parameters", self.parameters);
    }

    void SetParameter(std::string_view name, float value);
    float Parameter(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

private:
    AnimatorParameter* Find(std::string_view name);
    void WarnOnce(std::string_view name) const;
    mutable std::unordered_set<std::string> _warned;
};

// A walk blended by an animator's parameter (the character's "Velocity"):
// the object bounces and rocks with each step, as much as the walker goes at
// full speed, and settles back to rest when it stands.
class WalkCycle : public Component {
public:
    Ref<Animator> animator;
    std::string parameter = "Velocity";
    float stepsPerSecond = 4.0f;
    float bounce = 0.08f;  // metres at full speed
    float roll = 6.0f;     // degrees at full speed

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("animator", self.animator);
        v.Field("parameter", self.parameter);
        v.Field("stepsPerSecond", self.stepsPerSecond);
        v.Field("bounce", self.bounce);
        v.Field("roll", self.roll);
    }

    // How much of the walk shows now, 0 standing to 1 at full speed.
    float Weight() const { return _weight; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Vector3 _restPosition{0.0f};
    Quaternion _restRotation{1, 0, 0, 0};
    float _phase = 0.0f;
    float _weight = 0.0f;
    // What the last frame showed, and whether it was the rest.
    Vector3 _shownPosition{0.0f};
    Quaternion _shownRotation{1, 0, 0, 0};
    bool _restShown = false;
};

}  // namespace Engine
