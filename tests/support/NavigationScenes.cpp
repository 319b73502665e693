/*
 * Builds small navigation scenes from boxes and runs one timed meeting of two agents. Box makes
 * every piece of geometry, and the other builders choose its place and size and add the surface or
 * obstacle component. MeetHeadOn alone steps the runtime; the other functions only create objects
 * and leave the frames to the caller.
 */
#include "tests/support/NavigationScenes.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/Navigation.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/RenderComponents.h"
#include "engine/runtime/Runtime.h"

namespace Testing::NavigationScenes {

using Engine::SceneObject;
using Engine::Vector3;

SceneObject* Box(const char* name, SceneObject* parent, Vector3 at, Vector3 scale) {
    SceneObject* node = SceneObject::Create(name, parent->GetTransform());
    node->GetTransform()->SetLocalPosition(at);
    node->GetTransform()->SetLocalScale(scale);
    node->AddComponent<Engine::MeshVisual>()->mesh = "Box";
    return node;
}

SceneObject* Island() {
    SceneObject* island = SceneObject::Create("Island");
    island->AddComponent<Engine::NavigationSurface>();
    // The floor is 0.2 thick and centred at y = -0.1, which puts its top at -0.1 + 0.1 = 0.
    Box("Floor", island, {0, -0.1f, 0}, {20, 0.2f, 20});
    return island;
}

SceneObject* BridgedIsland() {
    SceneObject* island = SceneObject::Create("Island");
    island->AddComponent<Engine::NavigationSurface>();
    Box("West", island, {-6, -0.1f, 0}, {8, 0.2f, 8});
    Box("East", island, {6, -0.1f, 0}, {8, 0.2f, 8});
    // The halves end at x = -2 and x = 2. At 4.5 long the bridge spans -2.25 to 2.25, overlapping
    // each half by 0.25 so that no gap is left.
    Box("Bridge", island, {0, -0.1f, 0}, {4.5f, 0.2f, 2});
    return island;
}

Engine::NavigationObstacle* Wall(SceneObject* island, Vector3 at, Vector3 scale) {
    return Box("Wall", island, at, scale)->AddComponent<Engine::NavigationObstacle>();
}

Engine::NavigationAgent* Walker(Vector3 at) {
    SceneObject* node = SceneObject::Create("Walker");
    node->GetTransform()->SetPosition(at);
    return node->AddComponent<Engine::NavigationAgent>();
}

Meeting MeetHeadOn(Engine::Runtime& runtime) {
    constexpr float kStep = 1.0f / 60.0f;
    SceneObject* path = SceneObject::Create("Path");
    path->AddComponent<Engine::NavigationSurface>();
    Box("Ground", path, {0, -0.1f, 0}, {16, 0.2f, 3});
    const Vector3 ends[2] = {{-6, 0, 0}, {6, 0, 0}};
    Engine::NavigationAgent* walkers[2];
    for (int i = 0; i < 2; ++i) {
        walkers[i] = Walker(ends[i]);
        walkers[i]->radius = 0.3f;
        walkers[i]->speed = 2.0f;
    }
    // This frame runs before either destination is set and is not counted in m.seconds.
    runtime.Frame(kStep);
    walkers[0]->SetDestination(ends[1]);
    walkers[1]->SetDestination(ends[0]);
    Meeting m;
    // At 1/60 s a frame, 20 * 60 = 1200 frames make the 20 s limit. Arrival is worked out anew
    // each frame, so both must be at their goals in the same frame to end the loop early.
    for (int frame = 0; frame < 20 * 60 && !(m.arrived[0] && m.arrived[1]); ++frame) {
        runtime.Frame(kStep);
        m.seconds += kStep;
        const Vector3 at[2] = {walkers[0]->GetTransform()->Position(),
                               walkers[1]->GetTransform()->Position()};
        m.closest = std::min(m.closest, std::hypot(at[0].x - at[1].x, at[0].z - at[1].z));
        for (int i = 0; i < 2; ++i) {
            // Both ends lie at z = 0, so the size of z alone is the distance from the straight
            // line.
            m.aside = std::max(m.aside, std::abs(at[i].z));
            const Vector3 goal = ends[1 - i];
            m.arrived[i] = std::hypot(at[i].x - goal.x, at[i].z - goal.z) < 0.25f;
        }
    }
    return m;
}

}  // namespace Testing::NavigationScenes
