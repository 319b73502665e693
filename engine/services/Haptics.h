#pragma once

#include <memory>
#include <vector>

namespace Engine {

enum class HapticPulse { Light, Medium };

class IHapticsBackend {
public:
    virtual ~IHapticsBackend() = default;
    virtual void Pulse(HapticPulse pulse) = 0;
};

// Keeps every pulse; tests read it.
class RecordingHaptics final : public IHapticsBackend {
public:
    void Pulse(HapticPulse pulse) override { pulses.push_back(pulse); }
    std::vector<HapticPulse> pulses;
};

// The device's vibration: one light and one medium impact. Without a
// backend (no device that rumbles) a pulse does nothing.
class Haptics {
public:
    static void LightImpact();
    static void MediumImpact();
    static void SetBackend(std::shared_ptr<IHapticsBackend> backend);
    static IHapticsBackend* Backend();
    // The game's vibration switch: while off no pulse goes out.
    static void SetEnabled(bool enabled);
    static bool Enabled();
};

}  // namespace Engine
