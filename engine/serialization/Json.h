#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// A JSON document tree. Objects keep their keys in the order they were
// read or set; numbers keep their text, so a 32-bit float or a 64-bit
// integer reads back exactly what was written.
class JsonValue {
public:
    enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, JsonValue>;

    JsonValue() = default;
    static JsonValue Bool(bool value);
    static JsonValue Number(double value);
    static JsonValue NumberText(std::string text);  // must be a JSON number
    static JsonValue String(std::string value);
    static JsonValue Array();
    static JsonValue Object();

    Type GetType() const { return _type; }
    bool IsNull() const { return _type == Type::Null; }
    bool IsBool() const { return _type == Type::Bool; }
    bool IsNumber() const { return _type == Type::Number; }
    bool IsString() const { return _type == Type::String; }
    bool IsArray() const { return _type == Type::Array; }
    bool IsObject() const { return _type == Type::Object; }

    bool AsBool() const { return _bool; }
    // The text of a string, or of a number as written.
    const std::string& Text() const { return _text; }
    double AsDouble() const;
    const std::vector<JsonValue>& Items() const { return _items; }
    std::vector<JsonValue>& Items() { return _items; }
    const std::vector<Member>& Members() const { return _members; }
    std::vector<Member>& Members() { return _members; }

    // The member with this key, or null. The first one when a key repeats.
    const JsonValue* Find(std::string_view key) const;
    JsonValue& Set(std::string key, JsonValue value);  // replaces or appends
    void Push(JsonValue value) { _items.push_back(std::move(value)); }

    // Compact text, or indented by `indent` spaces a level.
    std::string Dump(int indent = -1) const;

    static const char* TypeName(Type type);

private:
    Type _type = Type::Null;
    bool _bool = false;
    std::string _text;
    std::vector<JsonValue> _items;
    std::vector<Member> _members;
};

struct JsonParseOptions {
    int maxDepth = 128;  // deeper nesting is refused, never a stack overflow
};

// Parses one JSON document. Throws BadFormat with the line and the
// column of the first fault; `source` names the input in the message.
JsonValue ParseJson(std::string_view text, std::string_view source = {},
                    const JsonParseOptions& options = {});

// Appends `text` as a JSON string literal with the escapes JSON needs.
void AppendJsonString(std::string& out, std::string_view text);
// Appends numbers in their shortest form that reads back to the same value.
// Non-finite floats are written as the strings "NaN", "Infinity", "-Infinity".
void AppendJsonNumber(std::string& out, float value);
void AppendJsonNumber(std::string& out, double value);
void AppendJsonNumber(std::string& out, int64_t value);
void AppendJsonNumber(std::string& out, uint64_t value);

// Reads a number's text as the given kind; nothing when it does not fit.
std::optional<int64_t> JsonToInt64(std::string_view text);
std::optional<uint64_t> JsonToUInt64(std::string_view text);
float JsonToFloat(std::string_view text);
double JsonToDouble(std::string_view text);

}  // namespace Engine
