/*
 * Turns a JSON value into a number while checking its type and range, and words the message when
 * it does not fit. The readers share one convention: an empty result means success, a text is the
 * error, and `out` is written only on success. Each one checks the type first, then converts the
 * number's stored text and compares it with the caller's limits.
 */
#include "engine/serialization/JsonScalar.h"

#include <cmath>

#include <fmt/format.h>

namespace Engine {

JsonScalarError RequireJsonType(const JsonValue& json, JsonValue::Type type) {
    if (json.GetType() == type) {
        return std::nullopt;
    }
    return fmt::format("expected {}, found {}", JsonValue::TypeName(type),
                       JsonValue::TypeName(json.GetType()));
}

JsonScalarError ReadJsonFloating(const JsonValue& json, bool isFloat, double& out) {
    // Only the three exact words are taken from strings; any other string falls through to the
    // type check and is reported as the wrong kind.
    if (json.IsString()) {
        const auto& t = json.Text();
        if (t == "NaN") {
            out = std::nan("");
            return std::nullopt;
        }
        if (t == "Infinity" || t == "-Infinity") {
            out = t[0] == '-' ? -INFINITY : INFINITY;
            return std::nullopt;
        }
    }
    if (auto error = RequireJsonType(json, JsonValue::Type::Number)) {
        return error;
    }
    const double wide = JsonToDouble(json.Text());
    const double limit = isFloat ? 3.4028234663852886e38 : 1.7976931348623157e308;
    if (!std::isfinite(wide) || std::fabs(wide) > limit) {
        return fmt::format("{} does not fit a {}-bit float", json.Text(), isFloat ? 32 : 64);
    }
    // Straight from the text to a float: no rounding through a double.
    out = isFloat ? static_cast<double>(JsonToFloat(json.Text())) : wide;
    return std::nullopt;
}

JsonScalarError ReadJsonSigned(const JsonValue& json, int64_t min, int64_t max, int64_t& out) {
    if (auto error = RequireJsonType(json, JsonValue::Type::Number)) {
        return error;
    }
    auto value = JsonToInt64(json.Text());
    // An empty result covers both fractions and 64-bit overflow, and it must be tested before the
    // value is read. With limits of -128 and 127, 300 is refused while 3.0 reads as 3.
    if (!value || *value < min || *value > max) {
        return fmt::format("{} is not a whole number from {} to {}", json.Text(), min, max);
    }
    out = *value;
    return std::nullopt;
}

JsonScalarError ReadJsonUnsigned(const JsonValue& json, uint64_t max, uint64_t& out) {
    if (auto error = RequireJsonType(json, JsonValue::Type::Number)) {
        return error;
    }
    auto value = JsonToUInt64(json.Text());
    // No lower limit is needed, because JsonToUInt64 already gives nothing for a number below
    // zero.
    if (!value || *value > max) {
        return fmt::format("{} is not a whole number from 0 to {}", json.Text(), max);
    }
    out = *value;
    return std::nullopt;
}

}  // namespace Engine
