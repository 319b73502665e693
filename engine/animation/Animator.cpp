#include "engine/animation/Animator.h"

#include "engine/core/Log.h"

namespace Engine {

AnimatorParameter* Animator::Find(std::string_view name) {
    for (auto& p : parameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

bool Animator::HasParameter(std::string_view name) const {
    return const_cast<Animator*>(this)->Find(name) != nullptr;
}

void Animator::WarnOnce(std::string_view name) const {
    if (_warned.emplace(name).second) {
        Log::Warning("The animator has no parameter \"" + std::string(name) + "\"", this);
    }
}

void Animator::SetFloat(std::string_view name, float value) {
    if (AnimatorParameter* p = Find(name)) {
        p->value = value;
    } else {
        WarnOnce(name);
    }
}

float Animator::GetFloat(std::string_view name) const {
    if (const AnimatorParameter* p = const_cast<Animator*>(this)->Find(name)) {
        return p->value;
    }
    WarnOnce(name);
    return 0.0f;
}

}  // namespace Engine
