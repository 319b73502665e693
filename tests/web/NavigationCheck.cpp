// Recast and Detour in the browser, as the game's module has them: the
// navigation scenes of the desktop's tests walked in the page, each one's
// outcome printed as a JSON line, then "done" (web/test/check.html runs it).
#include <cstdio>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/navigation/Navigation.h"
#include "engine/objects/SceneObject.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/NavigationScenes.h"

namespace {

using namespace Testing::NavigationScenes;
using Engine::Vector3;

void Print(const nlohmann::json& line) {
    std::printf("%s\n", line.dump().c_str());
}

// Two minions meeting head-on on a path.
nlohmann::json Meet() {
    Engine::Runtime runtime;
    const Meeting m = MeetHeadOn(runtime);
    return {{"name", "meeting"},
            {"arrived", {m.arrived[0], m.arrived[1]}},
            {"closest", m.closest},
            {"aside", m.aside},
            {"seconds", m.seconds}};
}

// A barrier on the bridge closes the way while it carves; the island is
// baked here first, and its mesh loads from that bake.
nlohmann::json CarveAndBake() {
    Engine::Runtime runtime;
    Engine::Navigation& navigation = runtime.GetNavigation();
    Engine::SceneObject* island = BridgedIsland();
    auto* surface = island->GetComponent<Engine::NavigationSurface>();
    auto* barrier = Wall(island, {0, 1, 0}, {1, 2, 3});
    Engine::NavigationBake bake;
    const bool baked = surface->Bake(bake);
    surface->bake = &bake;
    runtime.Frame(1.0f / 60.0f);
    std::vector<Vector3> corners;
    auto crosses = [&] { return navigation.FindPath({-6, 0, 0}, {6, 0, 0}, corners); };
    auto carved = [&] {
        for (int i = 0; i < 10 && navigation.ObstaclesPending(); ++i) {
            runtime.Frame(1.0f / 60.0f);
        }
    };
    const bool whileCarving = crosses();
    barrier->SetCarving(false);
    carved();
    const bool afterStopping = crosses();
    barrier->SetCarving(true);
    carved();
    return {{"name", "carving"},
            {"baked", baked && !bake.tiles.empty()},
            {"fromBake", surface->LoadedFromBake()},
            {"crossesWhileCarving", whileCarving},
            {"crossesAfterStopping", afterStopping},
            {"crossesCarvingAgain", crosses()}};
}

}  // namespace

int main() {
    Print(Meet());
    Print(CarveAndBake());
    std::printf("done\n");
    return 0;
}
