#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/Object.h"

namespace Engine {
class AssetDatabase;
class Scene;
}  // namespace Engine
namespace Tessel::Core::Snippets::Tutorial {
class TutorialController;
}
namespace Zembrin::Tessel::UI {
class PopupsSpawner;
}
namespace Zembrin::Bramblewick::Harvesting {
class CameraMovementController;
}
namespace Zembrin::Tessel::Backbone::Users {
class UserCarrier;
}

namespace Bramblewick::Autoplay {

// The tutorial's moments as the bot's game meets them, a line each with the
// frame they came in, so that a test can stop a game of the same seed at a
// chosen moment of a step:
//   "autoplay tutorial frame 4621 step 3 begins"
// ("begins, its goal reached before" for a step resumed so), and "flies",
// "lands" (the camera's flights), "popup Minion Popup" or "popup none",
// "goal" (the step's record says its goal is reached now), "ends";
// "autoplay tutorial frame 11360 done" once it is over.
class TutorialTrace {
public:
    explicit TutorialTrace(Engine::AssetDatabase& assets);

    // Call at the end of every frame.
    void Step();

private:
    void Find(Engine::Scene& island);
    void Say(int64_t frame, int32_t step, const std::string& what);
    // The names of the popups open and not closing, or "none".
    std::string OpenPopups() const;

    Engine::AssetDatabase& _assets;
    Zembrin::Tessel::Backbone::Users::UserCarrier* _carrier = nullptr;
    const Engine::Scene* _island = nullptr;
    Engine::Ref<::Tessel::Core::Snippets::Tutorial::TutorialController> _controller;
    Engine::Ref<Zembrin::Bramblewick::Harvesting::CameraMovementController> _camera;
    std::vector<Engine::Ref<Zembrin::Tessel::UI::PopupsSpawner>> _spawners;
    int32_t _step = -1;
    bool _flying = false;
    bool _goal = false;
    std::string _popups = "none";
    bool _done = false;
};

}  // namespace Bramblewick::Autoplay
