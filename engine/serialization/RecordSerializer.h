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
#include "engine/reflection/Reflection.h"
#include "engine/serialization/Json.h"
#include "engine/serialization/JsonScalar.h"

namespace Engine {

class JsonRecordWriter {
public:
    explicit JsonRecordWriter(std::string& out) : _out(out) {}

    template <class T>
    void Field(const char* name, T& value, const char* /*alias*/ = nullptr) {
        if (!_first) {
            _out += ',';
        }
        _first = false;
        AppendJsonString(_out, name);
        _out += ':';
        Write(value);
    }

    template <class T>
    void Write(T& value) {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            _out += value ? "true" : "false";
        } else if constexpr (std::is_enum_v<U>) {
            auto raw = static_cast<std::underlying_type_t<U>>(value);
            Write(raw);
        } else if constexpr (std::is_floating_point_v<U>) {
            AppendJsonNumber(_out, value);
        } else if constexpr (IsNumber<U> && std::is_signed_v<U>) {
            AppendJsonNumber(_out, static_cast<int64_t>(value));
        } else if constexpr (IsNumber<U>) {
            AppendJsonNumber(_out, static_cast<uint64_t>(value));
        } else if constexpr (std::is_same_v<U, std::string>) {
            AppendJsonString(_out, value);
        } else if constexpr (IsOptionalString<U>) {
            // An absent text is null, so that it reads back absent, not empty.
            if (value) {
                AppendJsonString(_out, *value);
            } else {
                _out += "null";
            }
        } else if constexpr (WrapsValue<U>) {
            Write(value.SerializedValue());
        } else if constexpr (IsStdVector<U>::value) {
            _out += '[';
            bool first = true;
            for (auto&& element : value) {
                if (!first) {
                    _out += ',';
                }
                first = false;
                if constexpr (std::is_same_v<typename U::value_type, bool>) {
                    bool flag = element;  // vector<bool> hands out proxies
                    Write(flag);
                } else {
                    Write(element);
                }
            }
            _out += ']';
        } else if constexpr (Reflectable<U>) {
            CallBeforeStore(value);
            _out += '{';
            bool saved = _first;
            _first = true;
            value.Reflect(*this);
            _first = saved;
            _out += '}';
        } else {
            static_assert(kAlwaysFalse<U>, "this field kind has no JSON form");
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
        using U = std::remove_cv_t<T>;
        if constexpr (JsonScalar<U>) {
            if (auto error = ReadJsonScalar(json, value)) {
                Fail(*error);
            }
        } else if constexpr (WrapsValue<U>) {
            Read(json, value.SerializedValue());
        } else if constexpr (IsStdVector<U>::value) {
            Require(json, JsonValue::Type::Array);
            const auto& items = json.Items();
            value.clear();
            if constexpr (Reflectable<typename U::value_type>) {
                if (_faults) {
                    ReadEachRecord(items, value);
                    return;
                }
            }
            value.resize(items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                _path.push_back({nullptr, i});
                if constexpr (std::is_same_v<typename U::value_type, bool>) {
                    bool element = false;
                    Read(items[i], element);
                    value[i] = element;
                } else {
                    Read(items[i], value[i]);
                }
                _path.pop_back();
            }
        } else if constexpr (Reflectable<U>) {
            Require(json, JsonValue::Type::Object);
            const JsonValue* saved = _current;
            _current = &json;
            value.Reflect(*this);
            _current = saved;
            CallAfterLoad(value);
        } else {
            static_assert(kAlwaysFalse<U>, "this field kind has no JSON form");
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
    // Before-store callbacks may refresh what a record stores; logically const.
    writer.Write(const_cast<T&>(record));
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
