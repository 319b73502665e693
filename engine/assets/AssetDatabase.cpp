#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/FieldLoader.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/serialization/Json.h"

namespace Engine {

namespace {
AssetDatabase* g_database = nullptr;

const std::vector<std::string> kHeaderKeys = {"type",    "guid", "name", "fields",
                                              "objects", "root", "texts"};
}  // namespace

std::string AssetProblem::ToString() const {
    std::string text = file;
    if (!field.empty()) {
        text += ": " + field;
    }
    return text + ": " + message;
}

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

std::string AssetDatabase::NormalPath(std::string_view path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

std::string AssetDatabase::FullPath(std::string_view path) const {
    return _root + "/" + NormalPath(path);
}

std::optional<std::string> AssetDatabase::WhyOutside(std::string_view path) const {
    namespace fs = std::filesystem;
    const std::string key(path);
    if (auto it = _outside.find(key); it != _outside.end()) {
        return it->second;
    }
    std::optional<std::string> why;
    const fs::path asWritten(key);
    const fs::path normal = asWritten.lexically_normal();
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
        const fs::path target = fs::weakly_canonical(fs::path(_root) / normal, ec);
        if (!ec && !_resolvedRoot->empty()) {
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
    if (auto it = _assets.find(path); it != _assets.end()) {
        return it->second.get();
    }
    if (_failed.count(path)) {
        return nullptr;
    }
    return LoadFile(path, problems);
}

Asset* AssetDatabase::LoadFile(const std::string& path, std::vector<AssetProblem>& problems) {
    const size_t firstProblem = problems.size();
    auto fail = [&](std::string field, std::string message) -> Asset* {
        problems.push_back({path, std::move(field), std::move(message)});
        _failed[path].assign(problems.begin() + static_cast<std::ptrdiff_t>(firstProblem),
                             problems.end());
        return nullptr;
    };

    if (auto why = WhyOutside(path)) {
        return fail({}, *why);
    }
    const std::string fullPath = _root + "/" + path;
    std::string text;
    try {
        text = ReadAllText(fullPath);
    } catch (const std::exception& e) {
        return fail({}, e.what());
    }
    JsonValue document;
    try {
        document = ParseJson(text, path);
    } catch (const std::exception& e) {
        return fail({}, e.what());
    }
    if (!document.IsObject()) {
        return fail({}, "an asset file holds one JSON object");
    }
    const JsonValue* type = document.Find("type");
    if (!type || !type->IsString()) {
        return fail("type", "missing: every asset names its type");
    }
    const auto* entry = TypeRegistry<Asset>::Find(type->Text());
    if (!entry) {
        return fail("type", "unknown asset type \"" + type->Text() + "\"");
    }
    const JsonValue* guid = document.Find("guid");
    if (!guid || !guid->IsString() || guid->Text().empty()) {
        return fail("guid", "missing: every asset has a stable GUID");
    }
    if (Asset* other = FindByGuid(guid->Text())) {
        return fail("guid", "the same GUID as \"" + other->AssetPath() + "\"");
    }
    for (const auto& member : document.Members()) {
        if (std::find(kHeaderKeys.begin(), kHeaderKeys.end(), member.first) == kHeaderKeys.end()) {
            problems.push_back({path, member.first, "unknown key"});
        }
    }
    std::string name = std::filesystem::path(path).stem().string();
    if (const JsonValue* n = document.Find("name")) {
        if (n->IsString()) {
            name = n->Text();
        } else {
            problems.push_back({path, "name", "expected a string"});
        }
    }

    // Registered before its fields load, so that assets may refer to each other.
    std::unique_ptr<Asset> asset = entry->create();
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
    for (size_t i = firstProblem; i < problems.size(); ++i) {
        ownProblems = ownProblems || problems[i].file == path;
    }
    if (ownProblems) {
        _failed[path].assign(problems.begin() + static_cast<std::ptrdiff_t>(firstProblem),
                             problems.end());
        // Kept alive (others may already point at it) but never handed out.
        _byGuid.erase(raw->_guid);
        auto node = _assets.extract(path);
        _broken.push_back(std::move(node.mapped()));
        return nullptr;
    }
    try {
        raw->OnActivate();
    } catch (const std::exception& e) {
        problems.push_back({path, {}, std::string("OnActivate failed: ") + e.what()});
    }
    return raw;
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
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<AssetProblem> AssetDatabase::CheckAll() {
    std::vector<AssetProblem> problems;
    if (!std::filesystem::is_directory(_root)) {
        problems.push_back({_root, {}, "not a folder"});
        return problems;
    }
    for (const auto& file : AssetFiles()) {
        LoadForReference(file, problems);
    }
    return problems;
}

}  // namespace Engine
