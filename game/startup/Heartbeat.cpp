/*
 * Logs a line at a steady interval of game time; the first frame only sets the time of the first
 * beat.
 */
#include "game/startup/Heartbeat.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Zembrin::Bramblewick::Startup {

void Heartbeat::OnFrame() {
    const double now = Engine::Time::SinceStartPrecise();
    if (_nextBeat == 0.0) {
        _nextBeat = now + intervalSeconds;
        return;
    }
    if (now + 1e-9 >= _nextBeat) {
        // Counts on from the planned time, not from now, so late frames cause no drift: a beat due
        // at 1.02 and written at 1.03 is followed by 2.02.
        _nextBeat += intervalSeconds;
        ++_beats;
        // Written into a buffer of its own: a beat allocates nothing.
        char line[96];
        const auto written =
            fmt::format_to_n(line, sizeof(line), "Bramblewick: {} s of game time, frame {}",
                             static_cast<int64_t>(now + 1e-9), Engine::Time::Frame());
        Engine::Log::Message(std::string_view(line, std::min(written.size, sizeof(line))));
    }
}

}  // namespace Zembrin::Bramblewick::Startup
