#pragma once

#include <cstdint>

#include "engine/objects/Component.h"

namespace Zembrin::Bramblewick::Startup {

// Writes a line to the log once per second of game time, so that a headless
// run shows it is alive.
class Heartbeat : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("intervalSeconds", self.intervalSeconds);
    }

    float intervalSeconds = 1.0f;

protected:
    void OnFrame() override;

private:
    double _nextBeat = 0.0;
    int64_t _beats = 0;
};

}  // namespace Zembrin::Bramblewick::Startup
