#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/bramblewick/Progress.h"

namespace Bramblewick::Autoplay {

// Watches a bot's game for where a player would be stuck: nothing bought
// and no tutorial step for a long while although something on sale is
// affordable, or a backpack that does not change while the bot means to
// harvest. Silent once everything is bought.
class SoftLockWatch {
public:
    struct Limits {
        double idle = 300.0;      // game seconds affordable without a purchase or a step
        double backpack = 120.0;  // game seconds of harvesting without a change
    };

    SoftLockWatch() = default;
    explicit SoftLockWatch(Limits limits) : _limits(limits) {}

    // Call once a frame with the profile as it is now; `harvesting`: the
    // bot means to harvest in this frame. True from the frame it trips.
    bool Step(const Snapshot& now, bool harvesting);

    bool Tripped() const { return !_why.empty(); }
    // What tripped it, in a line: "the backpack stayed at 0 for 120 s of
    // harvesting"; empty before.
    const std::string& Why() const { return _why; }

private:
    Limits _limits;
    bool _started = false;
    Snapshot _last;
    double _lastTime = 0.0;
    // Since when something has been affordable with no purchase or step.
    std::optional<double> _affordableSince;
    double _harvested = 0.0;  // seconds of harvesting since the backpack last changed
    std::string _why;
};

}  // namespace Bramblewick::Autoplay
