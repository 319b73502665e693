#pragma once

// The JSON serializer for plain records (the save file and its payloads).
// Compact output, keys in declaration order, nested records as objects,
// lists as arrays. Reading ignores unknown keys and leaves fields whose key
// is missing at their defaults; every fault is a BadFormat naming
// the input and the field path. Asked to, it reads lists of records element
// by element: a bad element is left out and described, the rest is kept.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/reflection/FieldKinds.h"
#include "engine/serialization/Json.h"
#include "engine/serialization/JsonScalar.h"

namespace Engine {

class JsonRecordWriter {
public:
    explicit JsonRecordWriter(std::string& out) : _out(out) {}

    template <class T>
    void Field(const char* name, const T& value, const char* /*alias*/ = nullptr) {
        if (!_first) {
            _out += ',';
        }
        _first = false;
        AppendJsonString(_out, name);
        _out += ':';
        Write(value);
    }

    template <class T>
    void Write(const T& value) {
        constexpr FieldKind kind = KindOf<T>;
        if constexpr (kind == FieldKind::Flag) {
            _out += value ? "true" : "false";
        } else if constexpr (kind == FieldKind::Enum) {
            Write(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (kind == FieldKind::Number) {
            if constexpr (std::is_floating_point_v<T>) {
                AppendJsonNumber(_out, value);
            } else if constexpr (std::is_signed_v<T>) {
                AppendJsonNumber(_out, static_cast<int64_t>(value));
            } else {
                AppendJsonNumber(_out, static_cast<uint64_t>(value));
            }
        } else if constexpr (kind == FieldKind::Text) {
            AppendJsonString(_out, value);
        } else if constexpr (kind == FieldKind::OptionalText) {
            // An absent text is null, so that it reads back absent, not empty.
            if (value) {
                AppendJsonString(_out, *value);
            } else {
                _out += "null";
            }
        } else if constexpr (kind == FieldKind::Wrapped) {
            Write(WrappedValue(value));
        } else if constexpr (kind == FieldKind::List) {
            _out += '[';
            ForEachElement(value, [this](const auto& element, size_t i) {
                if (i > 0) {
                    _out += ',';
                }
                Write(element);
            });
            _out += ']';
        } else if constexpr (kind == FieldKind::Record) {
            CallBeforeStore(value);
            _out += '{';
            bool saved = _first;
            _first = true;
            ReflectFields(value, *this);
            _first = saved;
            _out += '}';
        } else {
            static_assert(kUnhandledKind<kind>, "this field kind has no JSON form in a save file");
        }
    }

private:
    std::string& _out;
    bool _first = true;
};

// A list element that was left out, and why (the message names the place).
struct RecordFault {
    std::string message;
};

class JsonRecordReader {
public:
    explicit JsonRecordReader(std::string_view source) : _source(source) {}

    // From now on a record in a list that fails to read is left out and
    // described here, so that one bad record costs only itself.
    void LeaveOutBadElements(std::vector<RecordFault>* faults) { _faults = faults; }

    template <class T>
    void Field(const char* name, T& value, const char* alias = nullptr) {
        const JsonValue* json = _current->Find(name);
        if (!json && alias) {
            json = _current->Find(alias);
        }
        if (!json) {
            return;
        }
        _path.push_back({name, 0});
        Read(*json, value);
        _path.pop_back();
    }

    template <class T>
    void Read(const JsonValue& json, T& value) {
        constexpr FieldKind kind = KindOf<T>;
        if constexpr (IsScalar(kind)) {
            if (auto error = ReadJsonScalar(json, value)) {
                Fail(*error);
            }
        } else if constexpr (kind == FieldKind::Wrapped) {
            Read(json, WrappedValue(value));
        } else if constexpr (kind == FieldKind::List) {
            Require(json, JsonValue::Type::Array);
            const auto& items = json.Items();
            value.clear();
            if constexpr (Reflectable<typename T::value_type>) {
                if (_faults) {
                    ReadEachRecord(items, value);
                    return;
                }
            }
            value.resize(items.size());
            ForEachElement(value, [&](auto& element, size_t i) {
                _path.push_back({nullptr, i});
                Read(items[i], element);
                _path.pop_back();
            });
        } else if constexpr (kind == FieldKind::Record) {
            Require(json, JsonValue::Type::Object);
            const JsonValue* saved = _current;
            _current = &json;
            ReflectFields(value, *this);
            _current = saved;
            CallAfterLoad(value);
        } else {
            static_assert(kUnhandledKind<kind>, "this field kind has no JSON form in a save file");
        }
    }

    template <class T>
    void ReadRoot(const JsonValue& json, T& record) {
        Read(json, record);
    }

    [[noreturn]] void Fail(const std::string& what) const;

private:
    struct Step {
        const char* name;  // null for a list index
        size_t index;
    };

    template <class U>
    void ReadEachRecord(const std::vector<JsonValue>& items, U& value) {
        const size_t depth = _path.size();
        const JsonValue* current = _current;
        for (size_t i = 0; i < items.size(); ++i) {
            _path.push_back({nullptr, i});
            typename U::value_type element{};
            try {
                Read(items[i], element);
                value.push_back(std::move(element));
            } catch (const Exception& e) {
                _faults->push_back({e.what()});
            }
            _path.resize(depth);
            _current = current;
        }
    }

    void Require(const JsonValue& json, JsonValue::Type type) const;
    std::string Path() const;

    std::string_view _source;
    const JsonValue* _current = nullptr;
    std::vector<Step> _path;
    std::vector<RecordFault>* _faults = nullptr;
};

// The compact JSON text of a record.
template <class T>
std::string ToJson(const T& record) {
    std::string out;
    JsonRecordWriter writer(out);
    writer.Write(record);
    return out;
}

// Reads a record over an existing one: missing keys keep its values.
template <class T>
void FromJsonInto(std::string_view text, T& record, std::string_view source = {}) {
    JsonValue json = ParseJson(text, source);
    JsonRecordReader reader(source);
    reader.ReadRoot(json, record);
}

// A new record read from the text; missing keys keep the defaults.
template <class T>
T FromJson(std::string_view text, std::string_view source = {}) {
    T record{};
    FromJsonInto(text, record, source);
    return record;
}

// The same, leaving out every record of a list that fails to read; what was
// left out is added to `faults`. A fault outside such a list still throws.
template <class T>
T FromJsonLeavingOutBadRecords(std::string_view text, std::vector<RecordFault>& faults,
                               std::string_view source = {}) {
    JsonValue json = ParseJson(text, source);
    JsonRecordReader reader(source);
    reader.LeaveOutBadElements(&faults);
    T record{};
    reader.ReadRoot(json, record);
    return record;
}

}  // namespace Engine
