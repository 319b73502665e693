#pragma once

// Reads reflected fields from an asset or scene file. Unlike the save
// file's reader it is strict: unknown keys, wrong types and references that
// lead nowhere are all reported, with the file and the field, and loading
// goes on so that one run finds every problem.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Math.h"
#include "engine/objects/Bindings.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/reflection/FieldKinds.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/serialization/Json.h"
#include "engine/serialization/JsonScalar.h"

namespace Engine {

class AssetAddress;

// A reference to an object inside the tree being loaded, kept until the
// whole tree exists.
struct PendingObjectRef {
    std::string path;   // "Island/Bridge"
    std::string field;  // where it was written, for the message
    // Points the field at the object; false when the object lacks what the
    // field needs (a component of its type), which `lacking` then says.
    std::function<bool(SceneObject& target)> assign;
    std::string lacking;
};

class FieldLoader;

// What a record checks once its fields have loaded, for what a field's kind
// alone cannot say (a value out of its range, a reference to the wrong kind
// of file). A type that has
//     void CheckFields(Engine::FieldCheck& check) const;
// reports each problem against a field; the file then fails to load, with
// the same message in the game as in the asset checker.
class FieldCheck {
public:
    explicit FieldCheck(FieldLoader& loader) : _loader(loader) {}
    void Problem(std::string_view field, std::string message);
    // Another asset, loaded if need be; null when it cannot be (its own
    // problems are reported with it).
    Asset* Load(const std::string& path);
    // The kind the file at `path` names, without loading it: nothing when
    // there is no such file, empty when it names none.
    std::optional<std::string> KindOf(const std::string& path);
    // Reports at `field` a `path` that names nothing (`what` says what it
    // should name), no file, or a file of another kind than `kind`.
    void ExpectKind(std::string_view field, const std::string& path, std::string_view kind,
                    std::string_view what);
    // Why `path` leads outside the asset folder; nothing when it stays inside.
    std::optional<std::string> WhyOutside(const std::string& path);
    // Where the file `path` names is on disk; nothing when no asset folder
    // is being loaded from.
    std::optional<std::string> FullPath(const std::string& path);
    // The file being checked.
    const std::string& File() const;

private:
    FieldLoader& _loader;
};

template <class T>
concept ChecksFields = requires(const T& record, FieldCheck& check) {
    record.CheckFields(check);
};

// How each registered type reads its fields from a file.
template <class Base>
using LoadFunctions =
    TypeFunctions<Base, void (*)(Base& object, FieldLoader& loader, const JsonValue& fields)>;

struct AssetLoadContext {
    AssetDatabase* database = nullptr;
    std::string file;
    std::vector<AssetProblem>* problems = nullptr;
    std::vector<PendingObjectRef> pendingRefs;
    // The components this file makes, with where each is written, for the
    // checks of their settings once every reference is resolved.
    std::vector<std::pair<Component*, std::string>> madeComponents;

    void Problem(std::string field, std::string message) const {
        problems->push_back({file, std::move(field), std::move(message)});
    }
};

namespace Detail {
struct FieldFault {
    std::string message;
};
}  // namespace Detail

class FieldLoader {
public:
    FieldLoader(AssetLoadContext& context, std::string basePath)
        : _context(context), _basePath(std::move(basePath)) {}

    // Loads every reflected field of `record` from `json` (an object).
    template <class T>
    void LoadRecord(const JsonValue& json, T& record) {
        if (!json.IsObject()) {
            _context.Problem(Path(), std::string("expected an object of fields, found ") +
                                         JsonValue::TypeName(json.GetType()));
            return;
        }
        const JsonValue* savedObject = _object;
        std::vector<std::string_view> savedSeen = std::move(_seen);
        _object = &json;
        _seen.clear();
        ReflectFields(record, *this);
        for (const auto& member : json.Members()) {
            bool known = false;
            for (auto seen : _seen) {
                if (seen == member.first) {
                    known = true;
                    break;
                }
            }
            if (!known) {
                _context.Problem(Path(member.first), "unknown field");
            }
        }
        _object = savedObject;
        _seen = std::move(savedSeen);
        CallAfterLoad(record);
        if constexpr (ChecksFields<T>) {
            FieldCheck check(*this);
            record.CheckFields(check);
        }
    }

    template <class T>
    void Field(const char* name, T& value, const char* alias = nullptr) {
        const JsonValue* json = _object->Find(name);
        _seen.push_back(name);
        if (alias) {
            _seen.push_back(alias);
            if (!json) {
                json = _object->Find(alias);
            }
        }
        if (!json) {
            return;
        }
        _steps.push_back(name);
        try {
            Read(*json, value);
        } catch (const Detail::FieldFault& fault) {
            _context.Problem(Path(), fault.message);
        }
        _steps.pop_back();
    }

    template <class T>
    void Read(const JsonValue& json, T& value) {
        constexpr FieldKind kind = KindOf<T>;
        if constexpr (IsScalar(kind)) {
            if (auto error = ReadJsonScalar(json, value)) {
                Fault(*error);
            }
        } else if constexpr (kind == FieldKind::Vector) {
            constexpr size_t count = FieldTraits<T>::count;
            ReadFloats(json, &value.x, count, count);
        } else if constexpr (kind == FieldKind::Rotation) {
            value = ReadRotation(json);
        } else if constexpr (kind == FieldKind::Colour) {
            value = ReadColor(json);
        } else if constexpr (kind == FieldKind::AssetRef || kind == FieldKind::Template) {
            value = ReadAsset<typename FieldTraits<T>::Target>(json, kind);
        } else if constexpr (kind == FieldKind::ObjectRef) {
            ReadObjectRef(json, value);
        } else if constexpr (kind == FieldKind::Wrapped) {
            auto& inner = WrappedValue(value);
            Read(json, inner);
            if constexpr (std::is_same_v<T, AssetAddress>) {
                RequireInside(inner);
            }
        } else if constexpr (kind == FieldKind::List || kind == FieldKind::PolymorphicList) {
            Require(json, JsonValue::Type::Array);
            const auto& items = json.Items();
            // Filled aside and put in place whole: an asset loaded meanwhile
            // that looks at this one sees the list as it was, never half of it.
            T read(items.size());
            ForEachElement(read, [&](auto& element, size_t i) {
                _steps.push_back(IndexStep(i));
                try {
                    Read(items[i], element);
                } catch (const Detail::FieldFault& fault) {
                    _context.Problem(Path(), fault.message);
                }
                _steps.pop_back();
            });
            value = std::move(read);
        } else if constexpr (kind == FieldKind::Polymorphic) {
            value = ReadPolymorphic<typename FieldTraits<T>::Base>(json);
        } else if constexpr (kind == FieldKind::Record) {
            LoadRecord(json, value);
        } else if constexpr (kind == FieldKind::Binding) {
            Require(json, JsonValue::Type::Array);
            value.calls.clear();
            value.calls.resize(json.Items().size());
            for (size_t i = 0; i < value.calls.size(); ++i) {
                _steps.push_back(IndexStep(i));
                ReadCall(json.Items()[i], value.calls[i]);
                _steps.pop_back();
            }
        } else {
            static_assert(kUnhandledKind<kind>,
                          "this field kind cannot be read from an asset file");
        }
    }

    AssetLoadContext& Context() { return _context; }

private:
    [[noreturn]] static void Fault(std::string message) {
        throw Detail::FieldFault{std::move(message)};
    }

    static void Require(const JsonValue& json, JsonValue::Type type) {
        if (auto error = RequireJsonType(json, type)) {
            Fault(*error);
        }
    }

    double ReadFloating(const JsonValue& json) const;
    void ReadFloats(const JsonValue& json, float* out, size_t minCount, size_t maxCount) const;
    Quaternion ReadRotation(const JsonValue& json) const;
    Color ReadColor(const JsonValue& json) const;
    Asset* ReadAssetPath(const JsonValue& json) const;
    // A path that leads outside the asset folder is refused at its field.
    void RequireInside(const std::string& path) const;

    template <class Target>
    Target* ReadAsset(const JsonValue& json, FieldKind kind) {
        if (json.IsNull()) {
            return nullptr;
        }
        Asset* asset = ReadAssetPath(json);
        if (!asset) {
            return nullptr;
        }
        auto* typed = dynamic_cast<Target*>(asset);
        if (!typed) {
            Fault(kind == FieldKind::Template
                      ? "\"" + json.Text() + "\" is not a template"
                      : "the asset \"" + json.Text() + "\" is not of the kind this field takes");
        }
        return typed;
    }

    template <class Target>
    void ReadObjectRef(const JsonValue& json, Ref<Target>& ref) {
        if (json.IsNull()) {
            ref = nullptr;
            return;
        }
        Require(json, JsonValue::Type::String);
        PendingObjectRef pending;
        pending.path = json.Text();
        pending.field = Path();
        Ref<Target>* field = &ref;
        pending.lacking =
            "the object \"" + pending.path + "\" has no component of the kind this field takes";
        pending.assign = [field](SceneObject& target) -> bool {
            if constexpr (std::is_same_v<Target, SceneObject>) {
                *field = &target;
                return true;
            } else if constexpr (std::is_same_v<Target, Transform>) {
                *field = target.GetTransform();
                return true;
            } else {
                Target* component = target.GetComponent<Target>();
                *field = component;
                return component != nullptr;
            }
        };
        _context.pendingRefs.push_back(std::move(pending));
    }

    // One call of a binding; its target waits for the whole tree. The call
    // stays unresolved (and is never made) when anything is wrong with it.
    void ReadCall(const JsonValue& json, MethodCall& call);

    template <class Base>
    std::shared_ptr<Base> ReadPolymorphic(const JsonValue& json) {
        if (json.IsNull()) {
            return nullptr;
        }
        Require(json, JsonValue::Type::Object);
        const JsonValue* type = json.Find("$type");
        if (!type || !type->IsString()) {
            Fault("expected a \"$type\" naming the element's kind");
        }
        const auto* entry = TypeRegistry<Base>::Find(type->Text());
        if (!entry) {
            Fault("unknown kind \"" + type->Text() + "\"");
        }
        std::shared_ptr<Base> object = entry->create();
        const JsonValue* fields = json.Find("fields");
        for (const auto& member : json.Members()) {
            if (member.first != "$type" && member.first != "fields") {
                _context.Problem(Path(member.first), "unknown field");
            }
        }
        if (fields) {
            _steps.push_back("fields");
            LoadFunctions<Base>::Find(entry->type)(*object, *this, *fields);
            _steps.pop_back();
        }
        return object;
    }

public:
    std::string Path(std::string_view last = {}) const;
    static std::string IndexStep(size_t index) {
        std::string step(1, '[');
        step += std::to_string(index);
        step += ']';
        return step;
    }

private:
    AssetLoadContext& _context;
    std::string _basePath;
    const JsonValue* _object = nullptr;
    std::vector<std::string_view> _seen;
    std::vector<std::string> _steps;
};

}  // namespace Engine
