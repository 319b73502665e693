#include "engine/render/Material.h"

namespace Engine {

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
    floats.push_back({std::string(name), value});
}

bool Material::HasFloat(std::string_view name) const {
    for (const auto& f : floats) {
        if (f.name == name) {
            return true;
        }
    }
    return false;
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
    static Material material;
    return &material;
}

}  // namespace Engine
