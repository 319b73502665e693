#include "engine/services/Haptics.h"

namespace Engine {

namespace {
std::shared_ptr<IHapticsBackend>& Current() {
    static std::shared_ptr<IHapticsBackend> backend;
    return backend;
}
}  // namespace

void Haptics::LightImpact() {
    if (auto& b = Current()) {
        b->Pulse(HapticPulse::Light);
    }
}

void Haptics::MediumImpact() {
    if (auto& b = Current()) {
        b->Pulse(HapticPulse::Medium);
    }
}

void Haptics::SetBackend(std::shared_ptr<IHapticsBackend> backend) {
    Current() = std::move(backend);
}

IHapticsBackend* Haptics::Backend() {
    return Current().get();
}

}  // namespace Engine
