/*
 * Toggles the barrier on a key press; an active barrier means a closed bridge, so its state before
 * the switch tells which message is true afterwards.
 */
#include "game/startup/DemoIsland.h"

#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Input.h"

namespace Zembrin::Bramblewick::Startup {

void DemoBarrierSwitch::OnFrame() {
    if (barrier && Engine::Input::WasKeyPressed("B")) {
        const bool open = barrier->IsActive();
        barrier->SetActive(!open);
        Engine::Log::Message(open ? "The bridge is open" : "The bridge is closed");
    }
}

}  // namespace Zembrin::Bramblewick::Startup
