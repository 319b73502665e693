/*
 * Loads JSON asset files once each, keyed by normal path, and keeps failures so they are not read
 * again. A load runs from LoadForReference to LoadFile, which has ReadHeader check the path, parse
 * the file and apply overrides, then creates the asset, enters it in the maps and lets it read its
 * content. References met on the way come back into LoadForReference, and all these nested loads
 * append to one shared problem list. Reload reads into a separate asset and copies the result into
 * the live one only when nothing was reported.
 */
#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "engine/assets/FieldLoader.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/serialization/Json.h"

namespace Engine {

namespace {
AssetDatabase* g_database = nullptr;

// The top-level keys a file may have; ReadHeader reports any other. It looks after the overrides
// are in, so a key added by an override is judged too.
const std::vector<std::string> kHeaderKeys = {"type",    "guid", "name", "fields",
                                              "objects", "root", "texts"};
}  // namespace

// Gives "file: field: message", or "file: message" when the problem is about the whole file.
std::string AssetProblem::ToString() const {
    std::string text = file;
    if (!field.empty()) {
        text += ": " + field;
    }
    return text + ": " + message;
}

// Databases nest like a stack: each remembers the one it displaced and puts it back when
// destroyed, so they have to be destroyed in reverse order of creation.
AssetDatabase::AssetDatabase(std::string root) : _root(std::move(root)), _previous(g_database) {
    g_database = this;
}

AssetDatabase::~AssetDatabase() {
    // Assets may point at each other: take them all down without hooks.
    _assets.clear();
    g_database = _previous;
}

AssetDatabase* AssetDatabase::Current() noexcept {
    return g_database;
}

AssetDatabase& AssetDatabase::Require() {
    if (!g_database) {
        throw InvalidOperation("No asset database is open");
    }
    return *g_database;
}

Asset* AssetDatabase::Load(std::string_view path) {
    std::vector<AssetProblem> problems;
    Asset* asset = LoadForReference(std::string(path), problems);
    if (!asset) {
        // LoadForReference adds nothing for a path that failed earlier, so the problems stored at
        // that time are shown instead.
        if (problems.empty()) {
            if (auto it = _failed.find(NormalPath(path)); it != _failed.end()) {
                problems = it->second;
            }
        }
        std::string message = "The asset \"" + std::string(path) + "\" could not be loaded:";
        for (const auto& problem : problems) {
            message += "\n  " + problem.ToString();
        }
        throw BadFormat(message);
    }
    return asset;
}

Asset* AssetDatabase::FindByGuid(std::string_view guid) const {
    auto it = _byGuid.find(std::string(guid));
    return it == _byGuid.end() ? nullptr : it->second;
}

// Works on the text alone and follows no link; that is left to WhyOutside. The generic form uses
// forward slashes, so one file has one key on every platform.
std::string AssetDatabase::NormalPath(std::string_view path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

std::string AssetDatabase::FullPath(std::string_view path) const {
    return _root + "/" + NormalPath(path);
}

std::optional<std::string> AssetDatabase::WhyOutside(std::string_view path) const {
    namespace fs = std::filesystem;
    const std::string key(path);
    // The answer is kept for each spelling, also when it is "inside", so links are resolved once
    // per path.
    if (auto it = _outside.find(key); it != _outside.end()) {
        return it->second;
    }
    std::optional<std::string> why;
    const fs::path asWritten(key);
    const fs::path normal = asWritten.lexically_normal();
    // After normalizing, a relative path can hold ".." only at its front: "a/../b.json" becomes
    // "b.json" and passes, while "a/../../b.json" becomes "../b.json" and is refused.
    if (asWritten.has_root_path() || (!normal.empty() && *normal.begin() == "..")) {
        why = "\"" + key + "\" leads outside the asset folder";
    } else {
        // A link inside the folder may point anywhere: where the path ends
        // up, once every link on the way is followed, is what counts.
        std::error_code ec;
        if (!_resolvedRoot) {
            const fs::path root = fs::weakly_canonical(_root, ec);
            _resolvedRoot = ec ? std::string() : root.string();
        }
        // The weak form accepts a path whose last parts do not exist, so a missing file can still
        // be judged here and be reported as missing later.
        const fs::path target = fs::weakly_canonical(fs::path(_root) / normal, ec);
        if (!ec && !_resolvedRoot->empty()) {
            // Compares whole path parts, not characters: from "/game/assets", the target
            // "/game/assets2/x.json" is "../assets2/x.json" and is refused, though the texts begin
            // alike. An empty result means that no relative path exists, as between two drives.
            const fs::path within = target.lexically_relative(*_resolvedRoot);
            if (within.empty() || *within.begin() == "..") {
                why = "\"" + key + "\" leads outside the asset folder through a link";
            }
        }
    }
    _outside.emplace(key, why);
    return why;
}

std::optional<std::string> AssetDatabase::KindOf(const std::string& asWritten) const {
    const std::string path = NormalPath(asWritten);
    // A loaded asset answers by its live type, whatever its file says by now.
    if (auto it = _assets.find(path); it != _assets.end()) {
        const auto* entry = TypeRegistry<Asset>::FindFor(*it->second);
        return entry ? entry->name : std::string();
    }
    if (WhyOutside(path)) {
        return std::string();  // never read: the field that names it says why
    }
    const std::string fullPath = _root + "/" + path;
    if (!FileExists(fullPath)) {
        return std::nullopt;
    }
    try {
        const JsonValue document = ParseJson(ReadAllText(fullPath), path);
        const JsonValue* type = document.IsObject() ? document.Find("type") : nullptr;
        return type && type->IsString() ? type->Text() : std::string();
    } catch (const std::exception&) {
        return std::string();  // its own load says what is wrong with it
    }
}

bool AssetDatabase::IsLoaded(std::string_view path) const {
    return _assets.count(NormalPath(path)) > 0;
}

Asset* AssetDatabase::LoadForReference(const std::string& asWritten,
                                       std::vector<AssetProblem>& problems) {
    const std::string path = NormalPath(asWritten);
    // Also finds an asset that is still loading, which ends reference cycles: if a names b and b
    // names a, b gets the pointer to a before all of a's fields are read.
    if (auto it = _assets.find(path); it != _assets.end()) {
        return it->second.get();
    }
    // Its problems were listed when it failed, so a second reference does not list them again.
    // Reload is the way to try such a file anew.
    if (_failed.count(path)) {
        return nullptr;
    }
    return LoadFile(path, problems);
}

struct AssetDatabase::Header {
    JsonValue document;
    const TypeRegistry<Asset>::Entry* entry = nullptr;
    std::string guid;
    std::string name;
};

std::optional<AssetDatabase::Header> AssetDatabase::ReadHeader(
    const std::string& path, std::vector<AssetProblem>& problems) {
    auto fail = [&](std::string field, std::string message) -> std::optional<Header> {
        problems.push_back({path, std::move(field), std::move(message)});
        return std::nullopt;
    };
    if (auto why = WhyOutside(path)) {
        return fail({}, *why);
    }
    Header header;
    try {
        header.document = ParseJson(ReadAllText(_root + "/" + path), path);
    } catch (const std::exception& e) {
        return fail({}, e.what());
    }
    const JsonValue& document = header.document;
    if (!document.IsObject()) {
        return fail({}, "an asset file holds one JSON object");
    }
    const JsonValue* type = document.Find("type");
    if (!type || !type->IsString()) {
        return fail("type", "missing: every asset names its type");
    }
    header.entry = TypeRegistry<Asset>::Find(type->Text());
    if (!header.entry) {
        return fail("type", "unknown asset type \"" + type->Text() + "\"");
    }
    const JsonValue* guid = document.Find("guid");
    if (!guid || !guid->IsString() || guid->Text().empty()) {
        return fail("guid", "missing: every asset has a stable GUID");
    }
    header.guid = guid->Text();
    // The list may already hold problems of other files, so what counts is whether it grows. Type
    // and GUID have been taken by now; the key check and the name below see the overridden
    // document.
    const size_t before = problems.size();
    ApplyOverrides(path, header.document, problems);
    if (problems.size() != before) {
        return std::nullopt;
    }
    // An unknown key or a bad name does not stop the reading here, so the problems in the fields
    // are found in the same pass. The entry in the list still makes the load or reload fail.
    for (const auto& member : document.Members()) {
        if (std::find(kHeaderKeys.begin(), kHeaderKeys.end(), member.first) == kHeaderKeys.end()) {
            problems.push_back({path, member.first, "unknown key"});
        }
    }
    // Without a "name" the file name serves: "economy/Gold.json" is called "Gold".
    header.name = std::filesystem::path(path).stem().string();
    if (const JsonValue* n = document.Find("name")) {
        if (n->IsString()) {
            header.name = n->Text();
        } else {
            problems.push_back({path, "name", "expected a string"});
        }
    }
    return header;
}

Asset* AssetDatabase::LoadFile(const std::string& path, std::vector<AssetProblem>& problems) {
    // Marks where this load's problems begin in the shared list. With two entries on arrival and
    // one added, only the third is stored under this path.
    const size_t firstProblem = problems.size();
    auto failed = [&]() -> Asset* {
        _failed[path].assign(problems.begin() + static_cast<std::ptrdiff_t>(firstProblem),
                             problems.end());
        return nullptr;
    };
    std::optional<Header> header = ReadHeader(path, problems);
    if (!header) {
        return failed();
    }
    // The asset loaded first keeps the GUID. A file that failed holds no claim, as its GUID is
    // taken out of the map below.
    if (Asset* other = FindByGuid(header->guid)) {
        problems.push_back({path, "guid", "the same GUID as \"" + other->AssetPath() + "\""});
        return failed();
    }
    const JsonValue& document = header->document;
    const auto* entry = header->entry;
    const std::string& name = header->name;
    const JsonValue* guid = document.Find("guid");

    // Registered before its fields load, so that assets may refer to each other.
    std::unique_ptr<Asset> asset = entry->create();
    // Stays valid after the owner moves into the map: nested loads may rehash _assets, but the
    // asset itself does not move.
    Asset* raw = asset.get();
    raw->SetName(name);
    raw->_guid = guid->Text();
    raw->_path = path;
    _assets.emplace(path, std::move(asset));
    _byGuid.emplace(raw->_guid, raw);

    AssetLoadContext context;
    context.database = this;
    context.file = path;
    context.problems = &problems;
    raw->LoadContent(document, context);

    bool ownProblems = false;
    // Nested loads write to the same list, so only a problem that names this path makes this file
    // fail.
    for (size_t i = firstProblem; i < problems.size(); ++i) {
        ownProblems = ownProblems || problems[i].file == path;
    }
    if (ownProblems) {
        _failed[path].assign(problems.begin() + static_cast<std::ptrdiff_t>(firstProblem),
                             problems.end());
        // Kept alive (others may already point at it) but never handed out.
        _byGuid.erase(raw->_guid);
        // extract takes the owner out of the map without destroying the asset, which erase would
        // do, leaving other assets' pointers dangling.
        auto node = _assets.extract(path);
        _broken.push_back(std::move(node.mapped()));
        return nullptr;
    }
    try {
        // Runs after this asset's own fields, but in a cycle another asset may still be reading
        // its own. If it throws, the problem is listed and the asset stays loaded.
        raw->OnActivate();
    } catch (const std::exception& e) {
        problems.push_back({path, {}, std::string("OnActivate failed: ") + e.what()});
    }
    return raw;
}

std::vector<AssetProblem> AssetDatabase::Reload(std::string_view asWritten) {
    const std::string path = NormalPath(asWritten);
    std::vector<AssetProblem> problems;
    auto live = _assets.find(path);
    if (live == _assets.end()) {
        // The path has to leave _failed before the new try, or a successful load would stand in
        // both maps and ReadPaths would list it twice. A new failure puts it back.
        if (_failed.erase(path) > 0) {
            LoadFile(path, problems);
        }
        return problems;
    }
    Asset& asset = *live->second;
    // Overrides are applied again here, so they outlast an edit of the file.
    std::optional<Header> header = ReadHeader(path, problems);
    if (!header) {
        return problems;
    }
    const auto* entry = TypeRegistry<Asset>::FindFor(asset);
    // Holders keep pointers to this very object, and an object cannot change its type.
    if (header->entry != entry) {
        problems.push_back({path, "type",
                            "the running game keeps the type " +
                                (entry ? entry->name : std::string("it had")) +
                                ": a new type is read at the next start"});
        return problems;
    }
    if (header->guid != asset.Guid()) {
        problems.push_back({path, "guid",
                            "the running game keeps the GUID " + asset.Guid() +
                                ": a new GUID is read at the next start"});
        return problems;
    }
    // Read into an asset of its own first: a file that does not load whole
    // leaves the one in use as it was.
    std::unique_ptr<Asset> fresh = header->entry->create();
    fresh->SetName(header->name);
    fresh->_guid = header->guid;
    fresh->_path = path;
    AssetLoadContext context;
    context.database = this;
    context.file = path;
    context.problems = &problems;
    fresh->LoadContent(header->document, context);
    // Asked only when the file itself read without problems, so the check can rely on a completely
    // read copy. What it adds to the list refuses the edit.
    if (problems.empty() && _editCheck) {
        _editCheck(asset, *fresh, problems);
    }
    // Stricter than LoadFile: a problem in another file, met while reading this one, refuses the
    // edit too.
    if (!problems.empty()) {
        return problems;
    }
    // Otherwise the copy is dropped and the live asset stays as it was. OnActivate does not run on
    // a reload.
    if (asset.TakesEditsWhileRunning()) {
        asset.SetName(header->name);
        asset.TakeContentOf(*fresh);
        _replaced.push_back(std::move(fresh));
        // Raised last, so that listeners find the new name and values in place.
        _reloaded.Raise(asset);
    }
    return problems;
}

// A path stands in one of the two maps, not both, so none appears twice. Sorting hides the
// arbitrary order of the maps.
std::vector<std::string> AssetDatabase::ReadPaths() const {
    std::vector<std::string> paths;
    paths.reserve(_assets.size() + _failed.size());
    for (const auto& entry : _assets) {
        paths.push_back(entry.first);
    }
    for (const auto& entry : _failed) {
        paths.push_back(entry.first);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The path is normalized because ApplyOverrides compares it as text. An asset already loaded shows
// the change only after a Reload; of two overrides for the same field, the later one wins.
void AssetDatabase::SetOverride(std::string path, std::string field, std::string value) {
    _overrides.push_back({NormalPath(path), std::move(field), std::move(value)});
}

namespace {
// "fields._levelsData[1].Volume" as its steps: names, and indices as "[1]".
std::vector<std::string> FieldSteps(const std::string& field) {
    std::vector<std::string> steps;
    std::string name;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '.' || c == '[') {
            // The name is empty right after an index, so "a[1].b" gives "a", "[1]", "b" with no
            // empty step between. ApplyOverrides counts on this when it looks at step[0].
            if (!name.empty()) {
                steps.push_back(std::move(name));
                name.clear();
            }
            if (c == '[') {
                const size_t close = field.find(']', i);
                steps.push_back(
                    field.substr(i, close == std::string::npos ? close : close - i + 1));
                // The loop's own increment then moves past the bracket, or ends the loop if none
                // closes.
                i = close == std::string::npos ? field.size() : close;
            }
        } else {
            name += c;
        }
    }
    if (!name.empty()) {
        steps.push_back(std::move(name));
    }
    return steps;
}
}  // namespace

void AssetDatabase::ApplyOverrides(const std::string& path, JsonValue& document,
                                   std::vector<AssetProblem>& problems) const {
    for (const auto& change : _overrides) {
        if (change.path != path) {
            continue;
        }
        auto fail = [&](std::string why) {
            problems.push_back({path, change.field, "cannot be set: " + std::move(why)});
        };
        const std::vector<std::string> steps = FieldSteps(change.field);
        if (steps.empty()) {
            fail("no field named");
            continue;
        }
        // Walks down from the whole file, one step at a time, to the value to replace. New records
        // made on the way do no harm if a later step fails, since ReadHeader then gives up the
        // document.
        JsonValue* at = &document;
        std::string reached;
        bool ok = true;
        for (size_t i = 0; i < steps.size() && ok; ++i) {
            const std::string& step = steps[i];
            const bool last = i + 1 == steps.size();
            if (step[0] == '[') {
                size_t index = 0;
                const auto [end, ec] =
                    std::from_chars(step.data() + 1, step.data() + step.size() - 1, index);
                // The number has to fill the brackets: "[1x]" and "[]" are refused. The look at
                // the last character catches "[12", where reading stops before the 2 and would
                // pass for a complete 1.
                if (step.back() != ']' || ec != std::errc() ||
                    end != step.data() + step.size() - 1) {
                    fail("\"" + step + "\" is no index");
                    ok = false;
                } else if (!at->IsArray()) {
                    fail((reached.empty() ? std::string("the file") : reached) + " is no list");
                    ok = false;
                } else if (index >= at->Items().size()) {
                    fail((reached.empty() ? std::string("the file") : reached) + " has " +
                         std::to_string(at->Items().size()) + " entries");
                    ok = false;
                } else {
                    at = &at->Items()[index];
                }
            } else if (!at->IsObject()) {
                fail((reached.empty() ? std::string("the file") : reached) +
                     " is no record of fields");
                ok = false;
            } else {
                // A field the file leaves out may be set: the type says
                // whether it has one of that name.
                const JsonValue* found = static_cast<const JsonValue*>(at)->Find(step);
                at = found ? const_cast<JsonValue*>(found)
                           : &at->Set(step, last ? JsonValue() : JsonValue::Object());
            }
            // Grows to "fields", "fields._levelsData", "fields._levelsData[1]", so a message can
            // name the place where the walk stopped.
            reached += (step[0] == '[' || reached.empty() ? "" : ".") + step;
        }
        if (!ok) {
            continue;
        }
        // The text 5 becomes a number and true a boolean, while Gold is no JSON and becomes a
        // string. To set the string "5", the value has to carry its own quotes.
        try {
            *at = ParseJson(change.value, "the value of " + change.field);
        } catch (const std::exception&) {
            *at = JsonValue::String(change.value);
        }
    }
}

std::vector<std::string> AssetDatabase::AssetFiles() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(_root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A link that cannot be followed (one in a loop) is no file here; a
        // reference to it is reported where it is made.
        std::error_code kind;
        if (it->is_regular_file(kind) && it->path().extension() == ".json") {
            files.push_back(std::filesystem::relative(it->path(), _root).generic_string());
        }
    }
    // Directory order is unspecified; sorting gives CheckAll the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<AssetProblem> AssetDatabase::CheckAll() {
    std::vector<AssetProblem> problems;
    // Without this, a missing folder would yield an empty file list and look like a check that
    // found nothing wrong.
    if (!std::filesystem::is_directory(_root)) {
        problems.push_back({_root, {}, "not a folder"});
        return problems;
    }
    for (const auto& file : AssetFiles()) {
        // A file already read through an earlier reference adds nothing at its own turn; its
        // problems stand where it was first reached.
        LoadForReference(file, problems);
    }
    return problems;
}

}  // namespace Engine
