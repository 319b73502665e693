#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {
class AssetDatabase;
}
namespace Zembrin::Tessel::Backbone::Users {
class User;
class UserCarrier;
class UserManager;
}  // namespace Zembrin::Tessel::Backbone::Users
namespace Zembrin::Tessel::Economics {
class Currency;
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
    // What the minions have brought home since the program started.
    int64_t minionJuice = 0;
    std::vector<std::pair<std::string, int32_t>> outfits;  // outfit name, 1 once owned
    std::string worn;                                      // the outfit worn
    bool tutorialDone = false;
    std::string tutorialStep;  // the id of the last tutorial step done

    // The cheapest coin price of what is on sale: a stat's next level, the
    // next level a building's card sells, an outfit not owned yet. Nothing
    // once everything is bought.
    std::optional<int64_t> cheapestOnSale;

    bool SameProgress(const Snapshot& other) const;  // everything but the time and prices
};

// Reads snapshots of the current profile, reports one line per game minute
// and one per purchase (once the save holding it is on disk) and, with a
// file, writes the time series with the purchases among it.
class Progress {
public:
    // `label` begins each line it prints: "autoplay 03:00 coins ...".
    explicit Progress(Engine::AssetDatabase& assets, std::string label = "autoplay");
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Nothing while there is no profile.
    bool Take(Snapshot& out) const;

    // "03:00 coins 120 juice 35 backpack 35 | stats ... | buildings ... | minions 0 | tutorial on
    // | outfits ClassicOutfit 1 BubbleOutfit 0 ... | wears ClassicOutfit"
    static std::string Line(const Snapshot& snapshot);
    // Whether the player did something between two snapshots: the backpack
    // moved, something was bought, or a tutorial step was taken.
    static bool Played(const Snapshot& before, const Snapshot& after);
    // What was bought between two snapshots: "MoveSpeed 2; Home 1", or empty.
    static std::string Purchases(const Snapshot& before, const Snapshot& after);
    static void AppendLine(std::string& out, const Snapshot& snapshot);
    static void AppendPurchases(std::string& out, const Snapshot& before, const Snapshot& after);

    // Writes the series to `path` (a row every `every` game seconds and one
    // at each purchase). Throws Engine::Exception naming the path when it
    // cannot be opened.
    void WriteSeriesTo(const std::string& path, double every = 5.0);

    // Call at the end of every frame.
    void Step();
    // A last row and line (at quit or pause).
    void Flush(const char* why);

    const Snapshot& Last() const { return _last; }
    const Snapshot& First() const { return _first; }  // at the island's first frame
    // Whether the save was applied with nothing lost (or there was none).
    bool LoadedWhole() const;
    // Whether the profile has been read: from the first frame of the island.
    bool Started() const { return _started; }

private:
    void Row(const Snapshot& snapshot, std::string_view event);
    void Say(const char* label, const Snapshot& snapshot);
    // The game's profile manager, when the profile's scene is up.
    Zembrin::Tessel::Backbone::Users::UserManager* ProfileManager() const;
    // The profile's components a snapshot reads, found once per profile.
    struct Parts;
    const Parts& PartsOf(const std::shared_ptr<Zembrin::Tessel::Backbone::Users::User>& user) const;

    Engine::AssetDatabase& _assets;
    std::string _label;
    mutable Zembrin::Tessel::Backbone::Users::UserCarrier* _carrier = nullptr;
    mutable const Zembrin::Tessel::Economics::Currency* _gold = nullptr;
    mutable const Zembrin::Tessel::Economics::Currency* _juice = nullptr;
    std::FILE* _series = nullptr;
    std::string _seriesPath;
    double _every = 5.0;
    double _nextRow = 0.0;
    int64_t _nextMinute = 1;
    bool _started = false;
    bool _headerWritten = false;
    Snapshot _first;
    Snapshot _last;
    Snapshot _now;
    // Texts kept between frames, so that their room is reused.
    std::string _row, _line, _bought, _boughtLabel;
    // The ladders' names, found once per ladder.
    mutable std::vector<std::pair<const void*, std::string>> _ladderNames;
    mutable std::vector<std::pair<const void*, std::string>> _buildingNames;
    mutable std::vector<std::pair<const void*, std::string>> _outfitNames;
    mutable std::unique_ptr<Parts> _parts;
};

}  // namespace Bramblewick::Autoplay
