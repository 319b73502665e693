/*
 * Words the faults met while reading a record, naming the source and the place in the document.
 * The place comes from the steps that the reader's templates push and pop around each field and
 * list element. Fail throws the worded message, while Describe alone serves faults that are only
 * noted.
 */
#include "engine/serialization/RecordSerializer.h"

#include <algorithm>

#include <fmt/format.h>

namespace Engine {

// Steps "items", index 2 and "id" give "$.items[2].id"; no steps give "$", the root.
std::string JsonRecordReader::Path() const {
    std::string path = "$";
    for (const auto& step : _path) {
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

std::string JsonRecordReader::Describe(const std::string& what) const {
    std::string where = _source.empty() ? std::string("JSON record") : std::string(_source);
    return fmt::format("{}: at {}: {}", where, Path(), what);
}

void JsonRecordReader::Fail(const std::string& what) const {
    throw BadFormat(Describe(what));
}

// Takes the field's main name, not its alias; an empty list excuses nothing.
bool JsonRecordReader::MayBeMissing(std::string_view name) const {
    return std::find(_mayBeMissing.begin(), _mayBeMissing.end(), name) != _mayBeMissing.end();
}

// "a" is missing; "a" and "b" are missing; "a", "b" and "c" are missing.
std::string JsonRecordReader::MissingKeys(const std::vector<const char*>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 == names.size() ? " and " : ", ";
        }
        text += fmt::format("\"{}\"", names[i]);
    }
    return text + (names.size() == 1 ? " is missing" : " are missing");
}

void JsonRecordReader::Require(const JsonValue& json, JsonValue::Type type) const {
    if (auto error = RequireJsonType(json, type)) {
        Fail(*error);
    }
}

}  // namespace Engine
