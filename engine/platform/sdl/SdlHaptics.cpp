/*
 * Finds the first game controller that SDL reports as able to rumble and plays light or strong
 * pulses on it. Open starts SDL's controller subsystem; on success the object keeps it along with
 * the open controller, and the destructor gives both back in reverse order. A search that finds
 * nothing shuts the subsystem again at once.
 */
#include "engine/platform/sdl/SdlHaptics.h"

#include <SDL.h>

namespace Engine {

std::shared_ptr<SdlRumbleHaptics> SdlRumbleHaptics::Open() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        return nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) {
            continue;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (controller && SDL_GameControllerHasRumble(controller)) {
            auto haptics = std::shared_ptr<SdlRumbleHaptics>(new SdlRumbleHaptics());
            haptics->_controller = controller;
            return haptics;
        }
        if (controller) {
            SDL_GameControllerClose(controller);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return nullptr;
}

SdlRumbleHaptics::~SdlRumbleHaptics() {
    if (_controller) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(_controller));
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void SdlRumbleHaptics::Pulse(HapticPulse pulse) {
    const bool light = pulse == HapticPulse::Light;
    // SDL stops the motors by itself after 40 or 80 milliseconds.
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(_controller), light ? 0x3000 : 0x7000,
                             light ? 0x5000 : 0xA000, light ? 40 : 80);
}

}  // namespace Engine
