#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/objects/Component.h"

namespace Zembrin::Tessel::Backbone::Identifiers {

// The text identifier of assets and scene components. An absent text (a
// default Id) differs from the empty text; texts compare ordinally.
class Id {
public:
    Id() = default;
    explicit Id(std::optional<std::string> guid) : _guid(std::move(guid)) {}
    explicit Id(const char* guid) : _guid(std::string(guid)) {}

    const std::optional<std::string>& Guid() const { return _guid; }
    // The text itself; absent stays absent.
    const std::optional<std::string>& ToString() const { return _guid; }

    bool operator==(const Id& other) const { return _guid == other._guid; }
    bool operator!=(const Id& other) const { return !(*this == other); }

    // A new Id holding a random GUID: 36 characters, lowercase, 8-4-4-4-12.
    static Id Regular();

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_guid", self._guid, "Guid");
    }

private:
    std::optional<std::string> _guid;
};

class IIdentified {
public:
    virtual ~IIdentified() = default;
    virtual const Id& GetId() const = 0;
};

}  // namespace Zembrin::Tessel::Backbone::Identifiers

template <>
struct std::hash<Zembrin::Tessel::Backbone::Identifiers::Id> {
    size_t operator()(const Zembrin::Tessel::Backbone::Identifiers::Id& id) const {
        return id.Guid() ? std::hash<std::string>()(*id.Guid()) : 0x9e3779b9u;
    }
};

namespace Zembrin::Tessel::Backbone {

using Identifiers::Id;
using Identifiers::IIdentified;

// A plain serializable object with a stored Id, new and random when made.
class IdentifiedObject : public virtual IIdentified {
public:
    IdentifiedObject() : _id(Id::Regular()) {}
    const Id& GetId() const override { return _id; }
    void SetIdentifier(Id id) { _id = std::move(id); }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_id", self._id);
    }

private:
    Id _id;
};

// An editor-authored asset whose Id is the GUID its file stores.
class IdentifiedAsset : public Engine::Asset, public virtual IIdentified {
public:
    const Id& GetId() const override {
        if (!_id) {
            // A loaded asset's GUID; one made in code gets a new random one.
            _id = Guid().empty() ? Id::Regular() : Id(Guid());
        }
        return *_id;
    }

private:
    mutable std::optional<Id> _id;
};

// A scene component with a stored Id.
class IdentifiedBehaviour : public Engine::Component, public virtual IIdentified {
public:
    IdentifiedBehaviour() : _id(Id::Regular()) {}
    const Id& GetId() const override { return _id; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_id", self._id);
    }

protected:
    // For kinds whose Id must come from their file: it stays absent until
    // the file gives one, so a missing one can be told.
    explicit IdentifiedBehaviour(Id id) : _id(std::move(id)) {}

private:
    Id _id;
};

}  // namespace Zembrin::Tessel::Backbone
