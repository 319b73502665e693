/*
 * Turns JSON values into field values and method calls, for a loader that goes on after a mistake.
 * The value readers throw a FieldFault, which Field or a list's element loop catches and records
 * at the current Path; ReadCall and FieldCheck write to the context's problem list directly.
 * References to scene objects are only queued here, in pendingRefs, to be assigned once the tree
 * exists. The context's database may be null, and the functions that use it differ in what they
 * make of that.
 */
#include "engine/assets/FieldLoader.h"

#include <cmath>

#include <fmt/format.h>

namespace Engine {

// Joins the base path, the open steps and `last` with dots, except before an index step: base "a"
// with steps "items" and "[2]" and last "name" gives "a.items[2].name". An empty base gives no
// leading dot.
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

// `out` must have room for maxCount floats. Only as many as the array holds are written, so the
// caller's initial values stand in for those left out. The count is checked before the first
// write.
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
    // The constructor takes w first while the file has it last: [0, 0, 0, 1] becomes the identity.
    Quaternion q(v[3], v[0], v[1], v[2]);
    // Normalizing divides by the length, so a quaternion of almost no length has no usable
    // direction and is refused.
    if (glm::length(q) < 1e-6f) {
        Fault("a rotation of length zero");
    }
    return glm::normalize(q);
}

Color FieldLoader::ReadColor(const JsonValue& json) const {
    if (json.IsString()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string& t = json.Text();
        // Reads two hex digits from `at` as 0 to 1: "80" is 128, giving about 0.502. It does not
        // check the length of the text itself.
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
        // Must come before the calls of hex, which index up to t[8]. The sizes 7 and 9 are the '#'
        // with three or four pairs; without a fourth pair alpha is 1.
        if ((t.size() != 7 && t.size() != 9) || t[0] != '#') {
            Fault("a colour is \"#rrggbb\" or \"#rrggbbaa\", not \"" + t + "\"");
        }
        Color c{hex(1), hex(3), hex(5), t.size() == 9 ? hex(7) : 1.0f};
        return c;
    }
    // Alpha stays 1 when only three numbers are given.
    float v[4] = {1, 1, 1, 1};
    ReadFloats(json, v, 3, 4);
    return Color{v[0], v[1], v[2], v[3]};
}

// Records and returns instead of throwing, so one CheckFields can report several problems.
// LoadRecord calls it with the record's own steps still open, so `field` is a name relative to
// that record.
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
        // Empty, not nothing: without a database ExpectKind then takes the kind as unknown and
        // reports no missing file.
        return std::string();
    }
    return context.database->KindOf(path);
}

// Reports one problem at most, the first that applies. A file that exists but names no kind
// passes, since there is nothing to compare.
void FieldCheck::ExpectKind(std::string_view field, const std::string& path, std::string_view kind,
                            std::string_view what) {
    if (path.empty()) {
        Problem(field, "names no " + std::string(what));
    } else if (auto found = KindOf(path); !found) {
        Problem(field, "there is no asset file \"" + path + "\"");
    } else if (!found->empty() && *found != kind) {
        Problem(field, "\"" + path + "\" is a " + *found + ", not a " + std::string(kind));
    }
}

// Without a database the answer is nothing, the same as for a path that stays inside.
std::optional<std::string> FieldCheck::WhyOutside(const std::string& path) {
    AssetLoadContext& context = _loader.Context();
    return context.database ? context.database->WhyOutside(path) : std::nullopt;
}

std::optional<std::string> FieldCheck::FullPath(const std::string& path) {
    AssetLoadContext& context = _loader.Context();
    if (!context.database) {
        return std::nullopt;
    }
    return context.database->FullPath(path);
}

const std::string& FieldCheck::File() const {
    return _loader.Context().file;
}

void FieldLoader::RequireInside(const std::string& path) const {
    if (!_context.database) {
        return;
    }
    if (auto why = _context.database->WhyOutside(path)) {
        Fault(*why);
    }
}

// Returns an asset or throws, never null. Here a missing database is a fault, unlike in
// RequireInside, as there would be nothing to load from. The path is checked before the load, so
// one that leads outside is never opened through this call.
Asset* FieldLoader::ReadAssetPath(const JsonValue& json) const {
    Require(json, JsonValue::Type::String);
    if (!_context.database) {
        Fault("asset references cannot be read here");
    }
    RequireInside(json.Text());
    Asset* asset = _context.database->LoadForReference(json.Text(), *_context.problems);
    if (!asset) {
        Fault("the asset \"" + json.Text() + "\" could not be loaded");
    }
    return asset;
}

}  // namespace Engine

namespace Engine {

namespace {

// The argument as the method's kind, or what is wrong with it.
JsonScalarError ReadArgument(const JsonValue& json, ArgumentKind kind, MethodArgument& out) {
    // `out` is assigned even when the read failed, so the caller must look at the error before
    // using it. The local's type in each case selects both the JSON check and the alternative
    // stored in `out`.
    JsonScalarError error;
    switch (kind) {
        case ArgumentKind::None:
            break;
        case ArgumentKind::Flag: {
            bool flag = false;
            error = ReadJsonScalar(json, flag);
            out = flag;
            break;
        }
        case ArgumentKind::Integer: {
            int32_t whole = 0;
            error = ReadJsonScalar(json, whole);
            out = whole;
            break;
        }
        case ArgumentKind::Number: {
            float number = 0;
            error = ReadJsonScalar(json, number);
            out = number;
            break;
        }
        case ArgumentKind::Text: {
            std::string text;
            error = ReadJsonScalar(json, text);
            out = std::move(text);
            break;
        }
    }
    return error;
}

}  // namespace

// Problems go straight to the context, not through Fault: the loop in Read that calls this has no
// catch, so a throw would skip the remaining calls and leave the index step on _steps.
void FieldLoader::ReadCall(const JsonValue& json, MethodCall& call) {
    if (!json.IsObject()) {
        _context.Problem(Path(), std::string("expected an object naming the object, component "
                                             "and method to call, found ") +
                                     JsonValue::TypeName(json.GetType()));
        return;
    }
    for (const auto& member : json.Members()) {
        const std::string& key = member.first;
        if (key != "object" && key != "component" && key != "method" && key != "argument") {
            _context.Problem(Path(key), "unknown field");
        }
    }
    auto text = [&](const char* key) -> const std::string* {
        const JsonValue* value = json.Find(key);
        if (!value) {
            _context.Problem(Path(key),
                             "missing: a binding names its object, component and method");
            return nullptr;
        }
        if (!value->IsString()) {
            _context.Problem(Path(key), std::string("expected a string, found ") +
                                            JsonValue::TypeName(value->GetType()));
            return nullptr;
        }
        return &value->Text();
    };
    // All three are read before any is used, so that one pass reports every name that is missing
    // or not a string.
    const std::string* object = text("object");
    const std::string* component = text("component");
    const std::string* method = text("method");

    const TypeRegistry<Component>::Entry* type = nullptr;
    if (component) {
        type = TypeRegistry<Component>::Find(*component);
        if (!type) {
            _context.Problem(Path("component"), "unknown component type \"" + *component + "\"");
        }
    }
    // When either is null the reason is already reported, and a method lookup would only add a
    // second message.
    if (type && method) {
        auto found = FindMethod(type->methods, *method);
        const JsonValue* argument = json.Find("argument");
        const std::string name = "\"" + *component + "." + *method + "\"";
        const char* takes = found ? ArgumentKindName(found->argument) : "";
        if (!found) {
            _context.Problem(Path("method"), "\"" + *component + "\" has no method \"" + *method +
                                                 "\" that files may call");
        } else if (found->argument == ArgumentKind::None) {
            if (argument) {
                _context.Problem(Path("argument"), name + " takes no argument");
            } else {
                call.method = found;
            }
        } else if (!argument) {
            _context.Problem(Path("argument"), name + " takes " + takes + ": none is given");
        } else if (auto error = ReadArgument(*argument, found->argument, call.argument)) {
            _context.Problem(Path("argument"), name + " takes " + takes + ": " + *error);
        } else {
            // Set only after the argument was read without error; on the other paths the method
            // stays unset.
            call.method = found;
        }
    }
    // Queued even when the component or method is wrong, so that a path to no object can still be
    // reported.
    if (object) {
        PendingObjectRef pending;
        pending.path = *object;
        pending.field = Path("object");
        bool (*isInstance)(const Component&) = type ? type->isInstance : nullptr;
        if (type) {
            pending.lacking =
                "the object \"" + *object + "\" has no \"" + *component + "\" component";
        }
        // The call must stay at this address until the reference is resolved. Read sizes the whole
        // list of calls before reading the first, so the vector does not grow under the pointer.
        MethodCall* slot = &call;
        // Runs after this function has returned, so it captures copies of the two pointers and
        // nothing that refers to the locals or the JSON.
        pending.assign = [slot, isInstance](SceneObject& target) -> bool {
            if (!isInstance) {
                return true;  // an unknown type is reported already
            }
            // The first live component of the type is taken when the object has several; with
            // none, false leads to the `lacking` message.
            for (const auto& c : target.Components()) {
                if (!c->IsDestroyed() && isInstance(*c)) {
                    slot->target = c.get();
                    return true;
                }
            }
            return false;
        };
        _context.pendingRefs.push_back(std::move(pending));
    }
}

}  // namespace Engine
