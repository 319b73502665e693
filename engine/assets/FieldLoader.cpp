#include "engine/assets/FieldLoader.h"

#include <cmath>

#include <fmt/format.h>

namespace Engine {

std::string FieldLoader::Path(std::string_view last) const {
    std::string path = _basePath;
    for (const auto& step : _steps) {
        if (!step.empty() && step[0] == '[') {
            path += step;
        } else {
            if (!path.empty()) {
                path += '.';
            }
            path += step;
        }
    }
    if (!last.empty()) {
        if (!path.empty()) {
            path += '.';
        }
        path += last;
    }
    return path;
}

double FieldLoader::ReadFloating(const JsonValue& json) const {
    double value = 0;
    if (auto error = ReadJsonFloating(json, true, value)) {
        Fault(*error);
    }
    return value;
}

void FieldLoader::ReadFloats(const JsonValue& json, float* out, size_t minCount,
                             size_t maxCount) const {
    Require(json, JsonValue::Type::Array);
    const auto& items = json.Items();
    if (items.size() < minCount || items.size() > maxCount) {
        Fault(minCount == maxCount
                  ? fmt::format("expected {} numbers, found {}", minCount, items.size())
                  : fmt::format("expected {} to {} numbers, found {}", minCount, maxCount,
                                items.size()));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        out[i] = static_cast<float>(ReadFloating(items[i]));
    }
}

Quaternion FieldLoader::ReadRotation(const JsonValue& json) const {
    // Three numbers are Euler angles in degrees; four are x, y, z, w.
    float v[4] = {0, 0, 0, 1};
    ReadFloats(json, v, 3, 4);
    if (json.Items().size() == 3) {
        return QuaternionFromEuler(Vector3(v[0], v[1], v[2]));
    }
    Quaternion q(v[3], v[0], v[1], v[2]);
    if (glm::length(q) < 1e-6f) {
        Fault("a rotation of length zero");
    }
    return glm::normalize(q);
}

Color FieldLoader::ReadColor(const JsonValue& json) const {
    if (json.IsString()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string& t = json.Text();
        auto hex = [&](size_t at) -> float {
            unsigned value = 0;
            for (size_t i = at; i < at + 2; ++i) {
                char c = t[i];
                value <<= 4;
                if (c >= '0' && c <= '9') {
                    value |= static_cast<unsigned>(c - '0');
                } else if (c >= 'a' && c <= 'f') {
                    value |= static_cast<unsigned>(c - 'a' + 10);
                } else if (c >= 'A' && c <= 'F') {
                    value |= static_cast<unsigned>(c - 'A' + 10);
                } else {
                    Fault("a colour is \"#rrggbb\" or \"#rrggbbaa\", not \"" + t + "\"");
                }
            }
            return static_cast<float>(value) / 255.0f;
        };
        if ((t.size() != 7 && t.size() != 9) || t[0] != '#') {
            Fault("a colour is \"#rrggbb\" or \"#rrggbbaa\", not \"" + t + "\"");
        }
        Color c{hex(1), hex(3), hex(5), t.size() == 9 ? hex(7) : 1.0f};
        return c;
    }
    float v[4] = {1, 1, 1, 1};
    ReadFloats(json, v, 3, 4);
    return Color{v[0], v[1], v[2], v[3]};
}

void FieldCheck::Problem(std::string_view field, std::string message) {
    _loader.Context().Problem(_loader.Path(field), std::move(message));
}

Asset* FieldCheck::Load(const std::string& path) {
    AssetLoadContext& context = _loader.Context();
    if (!context.database) {
        return nullptr;
    }
    return context.database->LoadForReference(path, *context.problems);
}

std::optional<std::string> FieldCheck::KindOf(const std::string& path) {
    AssetLoadContext& context = _loader.Context();
    if (!context.database) {
        return std::string();
    }
    return context.database->KindOf(path);
}

Asset* FieldLoader::ReadAssetPath(const JsonValue& json) const {
    Require(json, JsonValue::Type::String);
    if (!_context.database) {
        Fault("asset references cannot be read here");
    }
    Asset* asset = _context.database->LoadForReference(json.Text(), *_context.problems);
    if (!asset) {
        Fault("the asset \"" + json.Text() + "\" could not be loaded");
    }
    return asset;
}

}  // namespace Engine
