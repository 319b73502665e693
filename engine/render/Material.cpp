/*
 * Keeps a material's named numbers and checks them against the inputs its shader reads. A property
 * is reached by name or by an id from PropertyToId, and both routes end in a linear search of the
 * material's own floats. Ids index one name table shared by all materials. Loading reports names
 * the shader does not read, while setting a number at run time makes no such check.
 */
#include "engine/render/Material.h"

#include "engine/assets/FieldLoader.h"

namespace Engine {

const std::vector<ShaderInput>* ShaderInputs(std::string_view shader) {
    // Opacity multiplies the colour's alpha; Glow lights the surface from
    // within; the hoover's glow pulses at GlowSpeed while it works.
    static const std::vector<ShaderInput> lit{{"Opacity", 1.0f}, {"Glow", 0.0f}};
    static const std::vector<ShaderInput> unlit{{"Opacity", 1.0f}};
    static const std::vector<ShaderInput> hoover{
        {"Opacity", 1.0f}, {"Glow", 0.0f}, {"GlowSpeed", 1.0f}};
    if (shader == "lit") {
        return &lit;
    }
    if (shader == "unlit") {
        return &unlit;
    }
    if (shader == "hoover") {
        return &hoover;
    }
    return nullptr;
}

namespace {
std::vector<std::string>& PropertyNames() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

// An id is the name's index in the table: the first new name gets 0, the next 1. Names are never
// removed or reordered, so an id stays valid for the run. Each call scans the table, so callers
// gain by keeping the id.
int32_t Material::PropertyToId(std::string_view name) {
    auto& names = PropertyNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    names.emplace_back(name);
    return static_cast<int32_t>(names.size() - 1);
}

// The result points into `floats`, so adding a property can leave it dangling. Null means either
// an id never handed out or a property this material lacks.
MaterialFloat* Material::Find(int32_t property) {
    const auto& names = PropertyNames();
    if (property < 0 || static_cast<size_t>(property) >= names.size()) {
        return nullptr;
    }
    const std::string& name = names[static_cast<size_t>(property)];
    for (auto& f : floats) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

float Material::Number(int32_t property, float fallback) const {
    const MaterialFloat* f = const_cast<Material*>(this)->Find(property);
    return f ? f->value : fallback;
}

void Material::SetNumber(int32_t property, float value) {
    if (MaterialFloat* f = Find(property)) {
        // An id that was never handed out has no name to add, so the call then does nothing.
        f->value = value;
    } else if (property >= 0 && static_cast<size_t>(property) < PropertyNames().size()) {
        floats.push_back({PropertyNames()[static_cast<size_t>(property)], value, {}});
    }
}

float Material::Number(std::string_view name, float fallback) const {
    for (const auto& f : floats) {
        if (f.name == name) {
            return f.value;
        }
    }
    return fallback;
}

void Material::SetNumber(std::string_view name, float value) {
    for (auto& f : floats) {
        if (f.name == name) {
            f.value = value;
            return;
        }
    }
    floats.push_back({std::string(name), value, {}});
}

bool Material::HasFloat(std::string_view name) const {
    for (const auto& f : floats) {
        if (f.name == name) {
            return true;
        }
    }
    return false;
}

// Matches on Input(), so a renamed property that feeds Opacity counts too; if several do, the last
// wins. Alpha 0.5 with opacity 1 gives 0.5, transparent; a product of 0.9995 still counts as
// opaque.
bool Material::IsTransparent() const {
    float opacity = 1.0f;
    for (const auto& f : floats) {
        if (f.Input() == "Opacity") {
            opacity = f.value;
        }
    }
    return color.a * opacity < 0.999f;
}

void Material::LoadContent(const JsonValue& document, AssetLoadContext& context) {
    Asset::LoadContent(document, context);
    const auto* inputs = ShaderInputs(shader);
    if (!inputs) {
        context.Problem("fields.shader", "the renderer has no shader \"" + shader + "\"");
        return;
    }
    for (size_t i = 0; i < floats.size(); ++i) {
        const std::string& input = floats[i].Input();
        bool read = false;
        for (const auto& known : *inputs) {
            read = read || input == known.name;
        }
        if (!read) {
            context.Problem("fields.floats[" + std::to_string(i) + "]",
                            "the shader \"" + shader + "\" reads no input \"" + input + "\"");
        }
    }
}

std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>();
    copy->SetName(Name() + " (Instance)");
    copy->shader = shader;
    copy->color = color;
    copy->floats = floats;
    return copy;
}

Material* Material::Default() {
    // One object shared by every caller, so a change made through the pointer shows for all of
    // them, and nobody may delete it.
    static Material material;
    return &material;
}

}  // namespace Engine
