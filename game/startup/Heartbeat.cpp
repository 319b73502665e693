#include "game/startup/Heartbeat.h"

#include <fmt/core.h>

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
        _nextBeat += intervalSeconds;
        ++_beats;
        Engine::Log::Message(fmt::format("Bramblewick: {} s of game time, frame {}",
                                         static_cast<int64_t>(now + 1e-9), Engine::Time::Frame()));
    }
}

}  // namespace Zembrin::Bramblewick::Startup
