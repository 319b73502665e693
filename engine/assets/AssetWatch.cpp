/*
 * Sweeps the database's files by index and compares each stamp with the last one seen. A step that
 * finds no difference ends there. Otherwise the changed files, joined by those still failing, go
 * through Reload, the outcomes are split between the applied assets and _failing, and the events
 * are raised last, once the file list is up to date. _next marks the place in the sweep and
 * _credit carries unspent looks between steps.
 */
#include "engine/assets/AssetWatch.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/FileSystem.h"

namespace Engine {

FileStamp StampOnDisk(const std::string& fullPath) {
    FileStamp stamp;
    if (!FileTimeAndSize(fullPath, stamp.time, stamp.size)) {
        // The default stamp has size -1, so a file's removal and its return each compare as a
        // change.
        return {};
    }
    return stamp;
}

AssetWatch::AssetWatch(AssetDatabase& database, FileStamps stamps)
    : _database(database), _stamps(std::move(stamps)) {
    Refresh();
    for (const auto& file : _files) {
        _seen[file.path] = _stamps(file.full);
    }
}

void AssetWatch::Refresh() {
    _next = 0;
    if (_database.ReadCount() == _files.size()) {
        return;  // the same files: nothing is made anew
    }
    _files.clear();
    for (auto& path : _database.ReadPaths()) {
        std::string full = _database.FullPath(path);
        _files.push_back({std::move(path), std::move(full)});
    }
}

void AssetWatch::Step(double realSeconds) {
    if (_next >= _files.size()) {
        Refresh();
    }
    if (_files.empty()) {
        return;
    }
    _credit += static_cast<double>(_files.size()) * std::max(realSeconds, 0.0) / kSweepSeconds;
    // With 100 files and 0.016 s the credit grows by 3.2: three files are looked at and 0.2 is
    // kept. The minimum of one keeps a short list moving, and the clamp below stops that from
    // becoming a debt.
    const size_t count =
        std::min(_files.size() - _next, std::max<size_t>(1, static_cast<size_t>(_credit)));
    _credit = std::max(0.0, _credit - static_cast<double>(count));
    std::vector<std::string> changed;
    for (size_t i = 0; i < count; ++i) {
        const File& file = _files[_next++];
        const FileStamp stamp = _stamps(file.full);
        auto seen = _seen.find(file.path);
        if (seen == _seen.end()) {
            _seen.emplace(file.path, stamp);
        } else if (!(seen->second == stamp)) {
            // Stored before the reload, so an edit that fails is not taken for a new change at the
            // next sweep.
            seen->second = stamp;
            changed.push_back(file.path);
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
    // Undoes the reset to 0 in Refresh, so the next step refreshes again and starts a new sweep.
    _next = _files.size();
    for (const auto& file : _files) {
        // Only new files are stamped: stamping known ones again would hide an edit made since
        // their last look.
        if (!_seen.count(file.path)) {
            _seen.emplace(file.path, _stamps(file.full));
        }
    }
    if (!applied.empty()) {
        _applied.Raise(applied);
    }
    if (lines() != before) {
        _problemsChanged.Raise();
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
