#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/objects/Component.h"

namespace Engine {

struct AnimatorParameter {
    std::string name;
    float value = 0.0f;
    template <class V>
    void Reflect(V& v) {
        v.Field("name", name);
        v.Field("value", value);
    }
};

// An animation controller's named float parameters (the character's walk
// blends by "Velocity"). A parameter it does not declare is reported once.
class Animator : public Component {
public:
    std::vector<AnimatorParameter> parameters;

    template <class V>
    void Reflect(V& v) {
        v.Field("parameters", parameters);
    }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

private:
    AnimatorParameter* Find(std::string_view name);
    void WarnOnce(std::string_view name) const;
    mutable std::unordered_set<std::string> _warned;
};

}  // namespace Engine
