#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Event.h"

namespace Engine {

// What says that a file changed: its time of last writing and its size
// (an editor that saves by renaming a new file into place changes both).
struct FileStamp {
    int64_t time = 0;
    int64_t size = -1;  // -1: no such file
    bool operator==(const FileStamp&) const = default;
};
using FileStamps = std::function<FileStamp(const std::string& fullPath)>;
// The stamp of a file on disk.
FileStamp StampOnDisk(const std::string& fullPath);

// Notices the asset files that changed on disk and reads them again into
// their assets (AssetDatabase::Reload). It polls: each step looks at a few
// files, as many as the step's share of a sweep, so that every file the
// database has read is looked at twice a second at any frame rate, a few
// small stats a frame; nothing waits on the disk and nothing runs between
// frames, which an event queue of the system would not spare us (it still
// needs reading each frame) and which would tie the game to one system.
class AssetWatch {
public:
    static constexpr double kSweepSeconds = 0.5;

    explicit AssetWatch(AssetDatabase& database, FileStamps stamps = StampOnDisk);

    // Looks at the files that `realSeconds` of a sweep cover (one at least,
    // every file at most) and reads again those whose stamp changed. A file
    // is looked at first as it is found, taken as read as it stands.
    void Step(double realSeconds);

    // The files whose last edit did not load, with every problem (a file
    // the edit names may be the one at fault); empty once all are good.
    std::vector<AssetProblem> Problems() const;
    // After a step that read files again: the assets that took their edits,
    // in the order read.
    EventView<const std::vector<Asset*>&> Applied() { return _applied; }
    // After a step that changed what Problems says.
    EventView<> ProblemsChanged() { return _problemsChanged; }

    size_t WatchedFiles() const { return _files.size(); }

private:
    void Refresh();

    AssetDatabase& _database;
    FileStamps _stamps;
    struct File {
        std::string path;  // as the database names it
        std::string full;  // on disk
    };
    std::vector<File> _files;
    std::map<std::string, FileStamp> _seen;
    size_t _next = 0;
    double _credit = 0.0;
    // By the edited file: what its last reading found wrong.
    std::map<std::string, std::vector<AssetProblem>> _failing;
    Event<const std::vector<Asset*>&> _applied;
    Event<> _problemsChanged;
};

}  // namespace Engine
