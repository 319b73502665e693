#pragma once

// The JSON serializer for plain records (the save file and its payloads).
// Compact output, keys in declaration order, nested records as objects,
// lists as arrays. Reading ignores unknown keys and leaves fields whose key
// is missing at their defaults; every fault is a BadFormat naming
// the input and the field path. Asked to, it reads record by record, as the
// save's loader does: a bad or incomplete record of a list is left out, a
// field elsewhere that cannot be read or is missing keeps the value it had,
// and each is described while the rest is read.
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// Something of a record read record by record that was not taken as it
// stands, and why (the message names the place).
struct RecordFault {
    enum class Kind {
        LeftOut,    // a record of a list, left out whole
        ValueKept,  // a field outside such a record: it keeps the value it had
    };
    std::string message;
    Kind kind = Kind::LeftOut;
};

// A record may name keys that older files lack, whose absence is no fault
// when it is read record by record:
//     static constexpr std::string_view kKeysThatMayBeMissing[] = {"currentStep"};
template <class T>
concept NamesKeysThatMayBeMissing = requires {
    std::size(T::kKeysThatMayBeMissing);
};

class JsonRecordReader {
public:
    explicit JsonRecordReader(std::string_view source) : _source(source) {}

    // From now on what cannot be taken as it stands costs only itself, and
    // is described here: a record of a list that fails to read or lacks a
    // key is left out; outside such a record, a field that fails to read or
    // whose key is missing keeps the value it had.
    void ReadRecordByRecord(std::vector<RecordFault>* faults) { _faults = faults; }

    template <class T>
    void Field(const char* name, T& value, const char* alias = nullptr) {
        const JsonValue* json = _current->Find(name);
        if (!json && alias) {
            json = _current->Find(alias);
        }
        if (!json) {
            if (_missing && !MayBeMissing(name)) {
                _missing->push_back(name);
            }
            return;
        }
        _path.push_back({name, 0});
        if (_faults && _wholeRecords == 0) {
            ReadKeepingOnFault(*json, value);
        } else {
            Read(*json, value);
        }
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
            ReadFields(value);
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

    template <class T>
    void ReadFields(T& record) {
        std::vector<const char*> missing;
        {
            // Put back however the fields end, a fault included.
            struct Restore {
                JsonRecordReader& reader;
                std::vector<const char*>* missing;
                std::span<const std::string_view> mayBeMissing;
                ~Restore() {
                    reader._missing = missing;
                    reader._mayBeMissing = mayBeMissing;
                }
            } restore{*this, _missing, _mayBeMissing};
            _missing = _faults ? &missing : nullptr;
            _mayBeMissing = {};
            if constexpr (NamesKeysThatMayBeMissing<T>) {
                _mayBeMissing = T::kKeysThatMayBeMissing;
            }
            ReflectFields(record, *this);
        }
        if (missing.empty()) {
            return;
        }
        const std::string what = MissingKeys(missing);
        if (_wholeRecords > 0) {
            Fail(what);
        }
        _faults->push_back({Describe(what), RecordFault::Kind::ValueKept});
    }

    template <class T>
    void ReadKeepingOnFault(const JsonValue& json, T& value) {
        const size_t depth = _path.size();
        const JsonValue* current = _current;
        T before = value;
        try {
            Read(json, value);
        } catch (const Exception& e) {
            value = std::move(before);
            _faults->push_back({e.what(), RecordFault::Kind::ValueKept});
            _path.resize(depth);
            _current = current;
        }
    }

    template <class U>
    void ReadEachRecord(const std::vector<JsonValue>& items, U& value) {
        const size_t depth = _path.size();
        const JsonValue* current = _current;
        for (size_t i = 0; i < items.size(); ++i) {
            _path.push_back({nullptr, i});
            typename U::value_type element{};
            ++_wholeRecords;
            try {
                Read(items[i], element);
                value.push_back(std::move(element));
            } catch (const Exception& e) {
                _faults->push_back({e.what(), RecordFault::Kind::LeftOut});
            }
            --_wholeRecords;
            _path.resize(depth);
            _current = current;
        }
    }

    bool MayBeMissing(std::string_view name) const;
    static std::string MissingKeys(const std::vector<const char*>& names);
    std::string Describe(const std::string& what) const;
    void Require(const JsonValue& json, JsonValue::Type type) const;
    std::string Path() const;

    std::string_view _source;
    const JsonValue* _current = nullptr;
    std::vector<Step> _path;
    std::vector<RecordFault>* _faults = nullptr;
    int _wholeRecords = 0;                         // depth inside records left out whole
    std::vector<const char*>* _missing = nullptr;  // keys the record being read lacks
    std::span<const std::string_view> _mayBeMissing;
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

// Reads a record over `base`, record by record (JsonRecordReader::
// ReadRecordByRecord): what could not be taken as it stands is added to
// `faults`. Only a text that is no JSON, or not an object, still throws.
template <class T>
T FromJsonRecordByRecord(std::string_view text, T base, std::vector<RecordFault>& faults,
                         std::string_view source = {}) {
    JsonValue json = ParseJson(text, source);
    JsonRecordReader reader(source);
    reader.ReadRecordByRecord(&faults);
    reader.ReadRoot(json, base);
    return base;
}

}  // namespace Engine
