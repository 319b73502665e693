#pragma once

#include <memory>

#include "engine/services/Haptics.h"

namespace Engine {

// Short pulses through the browser's vibration, where it has one.
class WebVibration final : public IHapticsBackend {
public:
    // Null when the browser cannot vibrate.
    static std::shared_ptr<WebVibration> Open();
    void Pulse(HapticPulse pulse) override;
};

}  // namespace Engine
