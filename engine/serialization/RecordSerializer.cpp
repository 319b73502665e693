/*
 * Builds the error text for a failed read: the reader's stack of steps becomes a path such as
 * $.items[2].name and goes into a BadFormat together with the source name.
 */
#include "engine/serialization/RecordSerializer.h"

#include <fmt/format.h>

namespace Engine {

std::string JsonRecordReader::Path() const {
    std::string path = "$";
    for (const auto& step : _path) {
        // A null name marks a list index: "items" followed by index 2 gives $.items[2].
        if (step.name) {
            path += '.';
            path += step.name;
        } else {
            path += '[';
            path += std::to_string(step.index);
            path += ']';
        }
    }
    return path;
}

void JsonRecordReader::Fail(const std::string& what) const {
    std::string where = _source.empty() ? std::string("JSON record") : std::string(_source);
    throw BadFormat(fmt::format("{}: at {}: {}", where, Path(), what));
}

void JsonRecordReader::Require(const JsonValue& json, JsonValue::Type type) const {
    if (auto error = RequireJsonType(json, type)) {
        Fail(*error);
    }
}

}  // namespace Engine
