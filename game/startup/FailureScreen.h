#pragma once

#include <string>

namespace Engine {
class Scene;
}

namespace Zembrin::Bramblewick::Scenes {

// What a player sees when the game cannot start: every scene goes (the
// loading screen with them) and one screen says why, in place of a
// loading screen that never ends.
Engine::Scene* ShowStartupFailure(const std::string& message);

}  // namespace Zembrin::Bramblewick::Scenes
