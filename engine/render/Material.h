#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"

namespace Engine {

struct MaterialFloat {
    std::string name;
    float value = 0.0f;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("name", self.name);
        v.Field("value", self.value);
    }
};

// How a surface looks: a shader, a colour and named float properties that
// the shader may read (uniform "u_<name>"). A colour alpha below 1 draws it
// transparent. Renderers with the same material (the same pointer) and the
// same mesh are drawn together in one instanced call.
class Material : public Asset {
public:
    std::string shader = "lit";
    Color color;
    std::vector<MaterialFloat> floats;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("shader", self.shader);
        v.Field("color", self.color);
        v.Field("floats", self.floats);
    }

    float Number(std::string_view name, float fallback = 0.0f) const;
    void SetNumber(std::string_view name, float value);
    bool HasFloat(std::string_view name) const;
    bool IsTransparent() const { return color.a < 0.999f; }

    // A copy of this material that belongs to whoever asks.
    std::unique_ptr<Material> Clone() const;

    // The material drawn when a renderer has none.
    static Material* Default();
};

}  // namespace Engine
