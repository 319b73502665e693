#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class AssetDatabase;
}

namespace Bramblewick::Autoplay {

// The player's progress as the profile holds it: what a run reports, never
// what the bot plays by.
struct Snapshot {
    double seconds = 0.0;
    int64_t coins = 0;
    int64_t juice = 0;
    int64_t backpack = 0;
    std::vector<std::pair<std::string, int32_t>> stats;      // ladder name, level
    std::vector<std::pair<std::string, int32_t>> buildings;  // building name, level
    int32_t minions = 0;

    bool SameProgress(const Snapshot& other) const;  // everything but the time
};

// Reads snapshots of the current profile, reports one line per game minute
// and, with a file, writes the time series with the purchases among it.
class Progress {
public:
    explicit Progress(Engine::AssetDatabase& assets);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Nothing while there is no profile.
    bool Take(Snapshot& out) const;

    // "03:00 coins 120 juice 35 backpack 35 | stats ... | buildings ... | minions 0"
    static std::string Line(const Snapshot& snapshot);
    // What was bought between two snapshots: "MoveSpeed 2; Home 1", or empty.
    static std::string Purchases(const Snapshot& before, const Snapshot& after);

    // Writes the series to `path` (a row every `every` game seconds and one
    // at each purchase). Throws Engine::Exception naming the path when it
    // cannot be opened.
    void WriteSeriesTo(const std::string& path, double every = 5.0);

    // Call at the end of every frame.
    void Step();
    // A last row and line (at quit or pause).
    void Flush(const char* why);

    const Snapshot& Last() const { return _last; }

private:
    void Row(const Snapshot& snapshot, const std::string& event);

    Engine::AssetDatabase& _assets;
    std::FILE* _series = nullptr;
    std::string _seriesPath;
    double _every = 5.0;
    double _nextRow = 0.0;
    int64_t _nextMinute = 1;
    bool _started = false;
    bool _headerWritten = false;
    Snapshot _last;
};

}  // namespace Bramblewick::Autoplay
