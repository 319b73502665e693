#pragma once

#include <string>
#include <type_traits>

#include "engine/objects/Object.h"
#include "engine/reflection/FieldKinds.h"

namespace Engine {

class AssetDatabase;
class JsonValue;
struct AssetLoadContext;

// An editor-authored data file under assets/: a type, a stable GUID, a name
// and fields. Owned by the asset database for the whole run; the same asset
// is the same pointer.
class Asset : public Object {
public:
    const std::string& Guid() const { return _guid; }
    // The path under the asset folder, "economy/Gold.json".
    const std::string& AssetPath() const { return _path; }

    // Called once its fields have loaded.
    virtual void OnActivate() {}

    // Takes what `fresh` read, the same file read again while the game runs,
    // so that whoever holds this asset sees the new values. The default
    // copies the type's fields; scenes and templates take the new tree.
    virtual void TakeContentOf(Asset& fresh);
    // False for an asset whose edit only the next start reads (one that
    // keeps where a running load stands).
    virtual bool TakesEditsWhileRunning() const { return true; }

    std::string LogContextName() const override { return _path.empty() ? Name() : _path; }

protected:
    // Reads the asset's content from its file. The default reads "fields"
    // through the type's Reflect; scenes and templates read object trees.
    virtual void LoadContent(const JsonValue& document, AssetLoadContext& context);

private:
    friend class AssetDatabase;
    std::string _guid;
    std::string _path;
};

// A plain pointer field names an asset, which the database owns for the run.
template <class T>
requires std::is_base_of_v<Asset, T>
struct FieldTraits<T*> {
    static constexpr FieldKind kind = FieldKind::AssetRef;
    using Target = T;
};

}  // namespace Engine
