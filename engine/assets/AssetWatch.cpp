#include "engine/assets/AssetWatch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Engine {

FileStamp StampOnDisk(const std::string& fullPath) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(fullPath, ec);
    if (ec) {
        return {};
    }
    const auto size = std::filesystem::file_size(fullPath, ec);
    if (ec) {
        return {};
    }
    return {static_cast<int64_t>(time.time_since_epoch().count()), static_cast<int64_t>(size)};
}

AssetWatch::AssetWatch(AssetDatabase& database, FileStamps stamps)
    : _database(database), _stamps(std::move(stamps)) {
    Refresh();
    for (const auto& file : _files) {
        _seen[file] = _stamps(_database.FullPath(file));
    }
}

void AssetWatch::Refresh() {
    _files = _database.ReadPaths();
    _next = 0;
}

void AssetWatch::Step(double realSeconds) {
    if (_next >= _files.size()) {
        Refresh();
    }
    if (_files.empty()) {
        return;
    }
    _credit += static_cast<double>(_files.size()) * std::max(realSeconds, 0.0) / kSweepSeconds;
    const size_t count =
        std::min(_files.size() - _next, std::max<size_t>(1, static_cast<size_t>(_credit)));
    _credit = std::max(0.0, _credit - static_cast<double>(count));
    std::vector<std::string> changed;
    for (size_t i = 0; i < count; ++i) {
        const std::string& file = _files[_next++];
        const FileStamp stamp = _stamps(_database.FullPath(file));
        auto [seen, isNew] = _seen.emplace(file, stamp);
        if (!isNew && !(seen->second == stamp)) {
            seen->second = stamp;
            changed.push_back(file);
        }
    }
    if (changed.empty()) {
        return;
    }
    // An edit that failed may have failed for a file just mended: each is
    // read again with the changed ones.
    for (const auto& failing : _failing) {
        if (std::find(changed.begin(), changed.end(), failing.first) == changed.end()) {
            changed.push_back(failing.first);
        }
    }
    const auto lines = [this] {
        std::vector<std::string> all;
        for (const auto& problem : Problems()) {
            all.push_back(problem.ToString());
        }
        return all;
    };
    const std::vector<std::string> before = lines();
    std::vector<Asset*> applied;
    for (const auto& file : changed) {
        std::vector<AssetProblem> problems = _database.Reload(file);
        if (problems.empty()) {
            _failing.erase(file);
            if (_database.IsLoaded(file)) {
                applied.push_back(_database.Load(file));
            }
        } else {
            _failing[file] = std::move(problems);
        }
    }
    // A file that an edit named for the first time is watched from now on.
    Refresh();
    _next = _files.size();
    for (const auto& file : _files) {
        _seen.emplace(file, _stamps(_database.FullPath(file)));
    }
    if (!applied.empty()) {
        Applied.Raise(applied);
    }
    if (lines() != before) {
        ProblemsChanged.Raise();
    }
}

std::vector<AssetProblem> AssetWatch::Problems() const {
    std::vector<AssetProblem> all;
    for (const auto& failing : _failing) {
        all.insert(all.end(), failing.second.begin(), failing.second.end());
    }
    return all;
}

}  // namespace Engine
