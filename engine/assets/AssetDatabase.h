#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"

namespace Engine {

// One problem with one asset file: which file, which field, what is wrong.
struct AssetProblem {
    std::string file;
    std::string field;  // empty when it is about the whole file
    std::string message;
    std::string ToString() const;
};

// Loads assets from the asset folder, each once, by path relative to it.
// While it lives it is the current database.
class AssetDatabase {
public:
    explicit AssetDatabase(std::string root);
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    static AssetDatabase* Current() noexcept;
    static AssetDatabase& Require();

    const std::string& Root() const { return _root; }

    // The asset at `path`, loading it (and what it refers to) on first use.
    // Throws BadFormat listing every problem of a bad file.
    Asset* Load(std::string_view path);
    template <class T>
    T* Load(std::string_view path) {
        Asset* asset = Load(path);
        if (auto* typed = dynamic_cast<T*>(asset)) {
            return typed;
        }
        throw InvalidCast("The asset \"" + std::string(path) + "\" is not of the type asked for");
    }

    Asset* FindByGuid(std::string_view guid) const;
    // The kind the file at `path` names (its registered type name), read
    // without loading it: nothing when there is no such file, empty when the
    // file names none that can be read or lies outside the folder.
    std::optional<std::string> KindOf(const std::string& path) const;

    // Why `path` leads outside the asset folder (an absolute path, one that
    // climbs out with "..", or one through a link to elsewhere); nothing
    // when it stays inside. Every file the assets name is inside the folder.
    std::optional<std::string> WhyOutside(std::string_view path) const;
    // `path` as the database keeps it: "a/./b.json" and "a/c/../b.json" are
    // both "a/b.json".
    static std::string NormalPath(std::string_view path);
    // Where the file `path` names is on disk.
    std::string FullPath(std::string_view path) const;
    bool IsLoaded(std::string_view path) const;

    // Every asset file under the root, sorted.
    std::vector<std::string> AssetFiles() const;
    // Loads every asset file under the root; every problem found, in file order.
    std::vector<AssetProblem> CheckAll();

    // Used while loading: the asset at `path` or null, with its problems
    // added to `problems`.
    Asset* LoadForReference(const std::string& path, std::vector<AssetProblem>& problems);

    // Reads the file at `path` again into the asset already loaded from it
    // (the same object: every holder sees the new values), or, for a file
    // that failed before, tries it anew. A file that does not load whole
    // changes nothing, and its problems are returned; so are those of a
    // change the running game cannot take (another type or GUID). A file
    // never read is left alone.
    std::vector<AssetProblem> Reload(std::string_view path);
    // What the running game checks of an edit before an asset takes it,
    // beyond the file's own checks (a level table that no longer holds the
    // level the player has): each problem refuses the edit.
    using EditCheck =
        std::function<void(const Asset& live, const Asset& fresh, std::vector<AssetProblem>&)>;
    void SetEditCheck(EditCheck check) { _editCheck = std::move(check); }
    // Raised after an asset took the values of its edited file.
    EventView<Asset&> Reloaded() { return _reloaded; }
    // The files read so far, loaded or failed, and how many.
    std::vector<std::string> ReadPaths() const;
    size_t ReadCount() const { return _assets.size() + _failed.size(); }

    // A value put in place of what the file at `path` says, at `field` as
    // the checker names it ("fields._levelsData[1]._passPrice.Volume"), each
    // time the file is read; `value` is JSON text, or else a plain text.
    // The file's own checks then judge it like any other value.
    void SetOverride(std::string path, std::string field, std::string value);

private:
    struct Header;
    std::optional<Header> ReadHeader(const std::string& path, std::vector<AssetProblem>& problems);
    void ApplyOverrides(const std::string& path, JsonValue& document,
                        std::vector<AssetProblem>& problems) const;
    Asset* LoadFile(const std::string& path, std::vector<AssetProblem>& problems);

    std::string _root;
    std::unordered_map<std::string, std::unique_ptr<Asset>> _assets;
    std::unordered_map<std::string, Asset*> _byGuid;
    std::unordered_map<std::string, std::vector<AssetProblem>> _failed;
    std::vector<std::unique_ptr<Asset>> _broken;
    // What reloads left behind (old trees of scenes and templates), kept for
    // whoever may still look at them.
    std::vector<std::unique_ptr<Asset>> _replaced;
    struct Override {
        std::string path, field, value;
    };
    std::vector<Override> _overrides;
    EditCheck _editCheck;
    AssetDatabase* _previous = nullptr;
    // Found on first use, for each path asked about.
    mutable std::optional<std::string> _resolvedRoot;
    mutable std::unordered_map<std::string, std::optional<std::string>> _outside;
    Event<Asset&> _reloaded;
};

}  // namespace Engine
