#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"

namespace Engine {

// A named number of a material. It feeds the shader input of its own name,
// or the one `input` names: a property can keep the name the game's code
// knows it by while the shader reads it under a plain word of its own.
struct MaterialFloat {
    std::string name;
    float value = 0.0f;
    std::string input;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("name", self.name);
        v.Field("value", self.value);
        v.Field("input", self.input);
    }
    const std::string& Input() const { return input.empty() ? name : input; }
};

// A shader's number input and the value it reads when no property feeds it.
struct ShaderInput {
    const char* name;
    float fallback;
};
// The inputs a shader reads ("lit", "unlit", "hoover"); null for a shader
// the renderer does not have.
const std::vector<ShaderInput>* ShaderInputs(std::string_view shader);

// How a surface looks: a shader, a colour and named float properties that
// feed the shader's inputs (uniform "u_<input>"). A colour alpha or an
// opacity below 1 draws it transparent. Renderers with the same material (the same pointer) and the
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

    // A property name as a number, the same for every material for the
    // whole run, so that code that sets a property every frame compares no
    // text. Setting one the material lacks adds it.
    static int32_t PropertyToId(std::string_view name);
    float Number(int32_t property, float fallback = 0.0f) const;
    void SetNumber(int32_t property, float value);
    // Drawn blended: its colour's alpha or its opacity input below 1.
    bool IsTransparent() const;

    // A copy of this material that belongs to whoever asks.
    std::unique_ptr<Material> Clone() const;

    // The material drawn when a renderer has none.
    static Material* Default();

protected:
    // Also names every property that feeds no input of the shader.
    void LoadContent(const JsonValue& document, AssetLoadContext& context) override;

private:
    MaterialFloat* Find(int32_t property);
};

}  // namespace Engine
