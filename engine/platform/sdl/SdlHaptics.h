#pragma once

#include <memory>

#include "engine/services/Haptics.h"

namespace Engine {

// Rumble on the first game controller (or haptic device) that has it.
class SdlRumbleHaptics final : public IHapticsBackend {
public:
    // Null when no device can rumble.
    static std::shared_ptr<SdlRumbleHaptics> Open();
    ~SdlRumbleHaptics() override;
    void Pulse(HapticPulse pulse) override;

private:
    void* _controller = nullptr;  // SDL_GameController
};

}  // namespace Engine
