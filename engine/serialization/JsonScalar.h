#pragma once

// Reading the plain kinds (flags, numbers, enums, texts) out of JSON, shared
// by the save file's reader and the asset loader. A mismatch comes back as
// the message to report, so that each reader reports it its own way.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/reflection/FieldKinds.h"
#include "engine/serialization/Json.h"

namespace Engine {

template <class T>
concept JsonScalar = IsScalar(KindOf<T>);

using JsonScalarError = std::optional<std::string>;

JsonScalarError RequireJsonType(const JsonValue& json, JsonValue::Type type);
// Numbers, or "NaN", "Infinity" and "-Infinity"; a finite value beyond the
// kind's range is refused.
JsonScalarError ReadJsonFloating(const JsonValue& json, bool isFloat, double& out);
JsonScalarError ReadJsonSigned(const JsonValue& json, int64_t min, int64_t max, int64_t& out);
JsonScalarError ReadJsonUnsigned(const JsonValue& json, uint64_t max, uint64_t& out);

template <JsonScalar T>
JsonScalarError ReadJsonScalar(const JsonValue& json, T& value) {
    constexpr FieldKind kind = KindOf<T>;
    if constexpr (kind == FieldKind::Flag) {
        if (auto error = RequireJsonType(json, JsonValue::Type::Bool)) {
            return error;
        }
        value = json.AsBool();
    } else if constexpr (kind == FieldKind::Enum) {
        std::underlying_type_t<T> raw{};
        if (auto error = ReadJsonScalar(json, raw)) {
            return error;
        }
        value = static_cast<T>(raw);
    } else if constexpr (kind == FieldKind::Number) {
        if constexpr (std::is_floating_point_v<T>) {
            double d = 0;
            if (auto error = ReadJsonFloating(json, sizeof(T) == sizeof(float), d)) {
                return error;
            }
            value = static_cast<T>(d);
        } else if constexpr (std::is_signed_v<T>) {
            int64_t i = 0;
            if (auto error = ReadJsonSigned(json, std::numeric_limits<T>::min(),
                                            std::numeric_limits<T>::max(), i)) {
                return error;
            }
            value = static_cast<T>(i);
        } else {
            uint64_t u = 0;
            if (auto error = ReadJsonUnsigned(json, std::numeric_limits<T>::max(), u)) {
                return error;
            }
            value = static_cast<T>(u);
        }
    } else if constexpr (kind == FieldKind::Text) {
        if (auto error = RequireJsonType(json, JsonValue::Type::String)) {
            return error;
        }
        value = json.Text();
    } else {
        static_assert(kind == FieldKind::OptionalText);
        // An absent text is null.
        if (json.IsNull()) {
            value.reset();
            return std::nullopt;
        }
        if (auto error = RequireJsonType(json, JsonValue::Type::String)) {
            return error;
        }
        value = json.Text();
    }
    return std::nullopt;
}

}  // namespace Engine
