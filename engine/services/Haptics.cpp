/*
 * Sends light and medium pulses through one helper to a shared backend, and drops them when none
 * is set or the switch is off.
 */
#include "engine/services/Haptics.h"

namespace Engine {

namespace {
std::shared_ptr<IHapticsBackend>& Current() {
    static std::shared_ptr<IHapticsBackend> backend;
    return backend;
}
bool g_enabled = true;

void Send(HapticPulse pulse) {
    // The switch is read at each pulse, so turning it off leaves the backend in place.
    if (auto& b = Current(); b && g_enabled) {
        b->Pulse(pulse);
    }
}
}  // namespace

void Haptics::LightImpact() {
    Send(HapticPulse::Light);
}

void Haptics::MediumImpact() {
    Send(HapticPulse::Medium);
}

void Haptics::SetEnabled(bool enabled) {
    g_enabled = enabled;
}
bool Haptics::Enabled() {
    return g_enabled;
}

void Haptics::SetBackend(std::shared_ptr<IHapticsBackend> backend) {
    Current() = std::move(backend);
}

IHapticsBackend* Haptics::Backend() {
    return Current().get();
}

}  // namespace Engine
