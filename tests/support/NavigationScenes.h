#pragma once

// Small navigation scenes built in code: the navigation tests walk them on
// the desktop, and the navigation check walks them in the browser, so that
// both builds of Recast and Detour meet the same cases.
#include "engine/core/Math.h"

namespace Engine {
class NavigationAgent;
class NavigationObstacle;
class Runtime;
class SceneObject;
}  // namespace Engine

namespace Testing::NavigationScenes {

// A box under `parent`: walkable geometry of the surface above it.
Engine::SceneObject* Box(const char* name, Engine::SceneObject* parent, Engine::Vector3 at,
                         Engine::Vector3 scale);
// A 20 x 20 floor, its top at y = 0.
Engine::SceneObject* Island();
// Two 8 x 8 halves joined by a narrow bridge at x = 0.
Engine::SceneObject* BridgedIsland();
// A box that stands on the island and carves it.
Engine::NavigationObstacle* Wall(Engine::SceneObject* island, Engine::Vector3 at,
                                 Engine::Vector3 scale);
Engine::NavigationAgent* Walker(Engine::Vector3 at);

// Two walkers of a minion's size and speed set off at once towards each
// other's start, 12 m apart on a path 3 m wide, and walk frames of 1/60 s
// until both are there or 20 s have passed.
struct Meeting {
    bool arrived[2] = {false, false};
    float closest = 1e9f;  // metres between their centres at the nearest
    float aside = 0.0f;    // the most either left the straight line
    float seconds = 0.0f;
};
Meeting MeetHeadOn(Engine::Runtime& runtime);

}  // namespace Testing::NavigationScenes
