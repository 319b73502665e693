/*
 * Turns the JSON of an object tree into detached scene objects and reports what is wrong under the
 * path where it lies, such as "objects[0].children[2]". Build makes one object, either new or as a
 * copy of a template, then applies placement and components and calls itself for the children.
 * Meanwhile the shared context gathers the components made and the references still open.
 * ResolveRefs works off both lists and clears them, so it has to run after Build has returned for
 * every root of the file.
 */
#include "engine/assets/ObjectTree.h"

#include <algorithm>

#include "engine/assets/FieldLoader.h"
#include "engine/assets/Template.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Transform.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/serialization/Json.h"

namespace Engine {

namespace {

// A key that Build or ReadPlacement learns to read must be listed here too, or it is reported as
// unknown.
const std::vector<std::string> kObjectKeys = {"name",  "active",     "position", "rotation",
                                              "scale", "components", "children", "template"};
const std::vector<std::string> kComponentKeys = {"type", "enabled", "fields"};

// The placement keys as a reflected record, so that FieldLoader can read them. ReadPlacement
// replaces these defaults with the object's current values before it loads.
struct Placement {
    bool active = true;
    Vector3 position{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1.0f};
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("active", self.active);
        v.Field("position", self.position);
        v.Field("rotation", self.rotation);
        v.Field("scale", self.scale);
    }
};

}  // namespace

std::unique_ptr<SceneObject> ObjectTreeBuilder::Build(const JsonValue& json,
                                                      const std::string& where) {
    if (!json.IsObject()) {
        _context.Problem(where, "expected an object");
        return nullptr;
    }
    // An unknown key is reported but does not stop the build, so one load can show several
    // problems.
    for (const auto& member : json.Members()) {
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), member.first) == kObjectKeys.end()) {
            _context.Problem(where + "." + member.first, "unknown key");
        }
    }
    std::unique_ptr<SceneObject> object;
    // The template comes first because all later steps change its copy. If it fails, the whole
    // object is dropped, and its components and children are not read.
    if (const JsonValue* templ = json.Find("template")) {
        object = FromTemplate(*templ, where + ".template");
        if (!object) {
            return nullptr;
        }
    }
    // With a template the name is optional: a missing or empty one leaves the copy's name alone.
    // Without a template a missing name is reported and "?" stands in, so that the rest of the
    // object is still read.
    std::string name;
    if (const JsonValue* n = json.Find("name"); n && n->IsString()) {
        name = n->Text();
    } else if (!object) {
        _context.Problem(where + ".name", "every object needs a name");
        name = "?";
    }
    if (!object) {
        object = SceneObject::CreateDetached(name);
    } else if (!name.empty()) {
        object->SetName(name);
    }
    // Runs after the template copy is made, so that keys given here override the template's
    // placement.
    ReadPlacement(json, *object, where);
    if (const JsonValue* components = json.Find("components")) {
        if (!components->IsArray()) {
            _context.Problem(where + ".components", "expected an array");
        } else {
            for (size_t i = 0; i < components->Items().size(); ++i) {
                AddComponent(components->Items()[i], *object,
                             where + ".components[" + std::to_string(i) + "]");
            }
        }
    }
    if (const JsonValue* children = json.Find("children")) {
        if (!children->IsArray()) {
            _context.Problem(where + ".children", "expected an array");
        } else {
            for (size_t i = 0; i < children->Items().size(); ++i) {
                auto child =
                    Build(children->Items()[i], where + ".children[" + std::to_string(i) + "]");
                // A child that could not be built has been reported already; it is left out and
                // its siblings are still read.
                if (child) {
                    ObjectCloner::Adopt(*object, std::move(child));
                }
            }
        }
    }
    return object;
}

void ObjectTreeBuilder::ResolveRefs(const std::vector<SceneObject*>& roots) {
    for (auto& pending : _context.pendingRefs) {
        SceneObject* target = nullptr;
        const std::string& path = pending.path;
        // For "Player/Arm/Hand" the head is "Player" and the matching root looks up "Arm/Hand".
        // Without a slash, substr takes the whole path and the root itself is the target.
        const size_t slash = path.find('/');
        const std::string head = path.substr(0, slash);
        for (SceneObject* root : roots) {
            if (root->Name() == head) {
                target = slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
                // The first root with this name decides: a later root of the same name is not
                // searched, even if the rest of the path was not found.
                break;
            }
        }
        if (!target) {
            _context.Problem(pending.field, "no object at \"" + path + "\" in this file");
        } else if (!pending.assign(*target)) {
            _context.Problem(pending.field, pending.lacking);
        }
    }
    _context.pendingRefs.clear();
    // The checks wait until the references are assigned, so that they see the components with
    // their final fields. Types without a check function are passed over.
    for (const auto& [component, where] : _context.madeComponents) {
        if (auto check = CheckFunctions::FindFor(*component)) {
            SettingsReport report;
            check(*component, report);
            for (const auto& entry : report.Entries()) {
                // An entry without a field concerns the component as a whole and is reported at
                // its own path. One for "speed" goes to, say, "root.components[0].fields.speed".
                _context.Problem(entry.field.empty() ? where : where + ".fields." + entry.field,
                                 entry.message);
            }
        }
    }
    _context.madeComponents.clear();
}

std::unique_ptr<SceneObject> ObjectTreeBuilder::FromTemplate(const JsonValue& json,
                                                             const std::string& where) {
    if (!json.IsString()) {
        _context.Problem(where, "expected the path of a template");
        return nullptr;
    }
    // Asked before loading, so that a refused path never reaches LoadForReference.
    if (auto why = _context.database->WhyOutside(json.Text())) {
        _context.Problem(where, *why);
        return nullptr;
    }
    Asset* asset = _context.database->LoadForReference(json.Text(), *_context.problems);
    // The cast gives null both for a failed load and for an asset of another kind; the message
    // below tells them apart by `asset`.
    auto* templ = dynamic_cast<Template*>(asset);
    if (!templ) {
        _context.Problem(where, asset ? "\"" + json.Text() + "\" is not a template"
                                      : "the template \"" + json.Text() + "\" could not be loaded");
        return nullptr;
    }
    // Template sets its root only once Build has returned. If a.json uses b.json and b.json uses
    // a.json, then a.json has no prototype yet while b.json is being built, and the second message
    // is reported for b.json.
    if (!templ->HasPrototype()) {
        // Still being loaded further up: the template would contain itself for ever.
        _context.Problem(
            where, json.Text() == _context.file
                       ? "the template contains itself"
                       : "the template \"" + json.Text() + "\" contains itself through this file");
        return nullptr;
    }
    // Each use gets its own copy, so the changes Build makes next do not reach the prototype.
    return ObjectCloner::CloneDetached(templ->Prototype());
}

void ObjectTreeBuilder::ReadPlacement(const JsonValue& json, SceneObject& object,
                                      const std::string& where) {
    // Starts from the object's current state, so that keys left out change nothing: a template
    // copy with scale 2 and only "position" given keeps its scale.
    Placement placement;
    Transform& t = *object.GetTransform();
    placement.active = object.IsActive();
    placement.position = t.LocalPosition();
    placement.rotation = t.LocalRotation();
    placement.scale = t.LocalScale();
    // Only the placement keys: the others are this builder's own.
    JsonValue only = JsonValue::Object();
    for (const char* key : {"active", "position", "rotation", "scale"}) {
        if (const JsonValue* v = json.Find(key)) {
            // A single number scales all axes alike: 2 becomes [2, 2, 2] before the loader sees
            // it.
            if (std::string_view(key) == "scale" && v->IsNumber()) {
                JsonValue uniform = JsonValue::Array();
                for (int i = 0; i < 3; ++i) {
                    uniform.Push(*v);
                }
                only.Set(key, uniform);
            } else {
                only.Set(key, *v);
            }
        }
    }
    FieldLoader loader(_context, where);
    loader.LoadRecord(only, placement);
    object.SetActive(placement.active);
    t.SetLocalPosition(placement.position);
    t.SetLocalRotation(placement.rotation);
    t.SetLocalScale(placement.scale);
}

void ObjectTreeBuilder::AddComponent(const JsonValue& json, SceneObject& object,
                                     const std::string& where) {
    if (!json.IsObject()) {
        _context.Problem(where, "expected an object");
        return;
    }
    for (const auto& member : json.Members()) {
        if (std::find(kComponentKeys.begin(), kComponentKeys.end(), member.first) ==
            kComponentKeys.end()) {
            _context.Problem(where + "." + member.first, "unknown key");
        }
    }
    const JsonValue* type = json.Find("type");
    if (!type || !type->IsString()) {
        _context.Problem(where + ".type", "every component names its type");
        return;
    }
    // An unknown type is reported before anything is created; Build goes on with the next
    // component.
    const auto* entry = TypeRegistry<Component>::Find(type->Text());
    if (!entry) {
        _context.Problem(where + ".type", "unknown component type \"" + type->Text() + "\"");
        return;
    }
    std::unique_ptr<Component> component = entry->create();
    // Set before the component joins the object. A value that is not a boolean is reported and
    // leaves the state the component was created with.
    if (const JsonValue* enabled = json.Find("enabled")) {
        if (enabled->IsBool()) {
            component->SetEnabled(enabled->AsBool());
        } else {
            _context.Problem(where + ".enabled", "expected a boolean");
        }
    }
    Component* raw = object.AddComponent(std::move(component));
    // The context holds this raw pointer until ResolveRefs, so the object must live that long.
    // Build keeps to this by returning null only before it adds the first component.
    _context.madeComponents.emplace_back(raw, where);
    // No "fields" reads as none, so that the type's checks still run.
    static const JsonValue none = JsonValue::Object();
    const JsonValue* fields = json.Find("fields");
    FieldLoader loader(_context, where + ".fields");
    // The load function is found by the registered type and called at once, so every component
    // type that can be named here needs one.
    LoadFunctions<Component>::Find(entry->type)(*raw, loader, fields ? *fields : none);
}

}  // namespace Engine
