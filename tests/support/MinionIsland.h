/*
 * Builds a whole scene in its constructor and keeps plain pointers to the parts a test may want to
 * reach. A current user is ensured first, then come the navigation surface and ground, the bushes,
 * the island controller, the doors with their minions, and the camera. The controller has to exist
 * before the minions, because each is handed it in Initialize. The class has no destructor, so
 * dropping a MinionIsland does not remove what it built.
 */
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Clone.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/RenderComponents.h"
#include "framework/backbone/Users.h"
#include "game/harvesting/Island.h"
#include "game/minions/Minions.h"

namespace Testing {

// An island of the game's own bushes at the spacing of play, the more the
// larger, with the game's minions at work on it, ten to each door, as the
// minion huts make them; a camera over its middle as the game has one over
// the character. Built into the running world, on the profile of `assets`.
class MinionIsland {
public:
    using MinionController = Zembrin::Bramblewick::Harvesting::Minion::MinionController;

    static constexpr float kSpacing = 3.2f;  // between bushes, as on the island

    MinionIsland(Engine::AssetDatabase& assets, int bushes, int minions) {
        using Engine::SceneObject;
        using Engine::Vector3;
        auto* carrier =
            assets.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json");
        // A profile that already has a current user is kept as it is; only an empty carrier is
        // reset.
        if (!carrier->Current) {
            carrier->Reset();
        }
        // Smallest square grid that holds every bush: 10 bushes give side 4 and half 6.4, with the
        // last cells left empty.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(bushes))));
        const float half = 0.5f * kSpacing * static_cast<float>(side);
        root = SceneObject::Create("Island");
        auto* surface = root->AddComponent<Engine::NavigationSurface>();
        surface->agentRadius = 0.35f;
        surface->agentHeight = 1.0f;
        surface->cellSize = 0.25f;
        surface->tileSize = 48;
        // Both limits grow with the request, with some room to spare.
        surface->maxAgents = minions + 8;
        surface->maxObstacles = bushes + 16;
        SceneObject* ground = SceneObject::Create("Ground", root->GetTransform());
        ground->GetTransform()->SetLocalPosition({0, -0.1f, 0});
        ground->GetTransform()->SetLocalScale({2 * half + 6, 0.2f, 2 * half + 6});
        ground->AddComponent<Engine::MeshVisual>()->mesh = "Box";
        ground->AddComponent<Engine::NavigationGeometry>();
        SceneObject* row = SceneObject::Create("Bushes", root->GetTransform());
        const Engine::Template* bush = assets.Load<Engine::Template>("templates/Bush.json");
        // A fixed seed, so that repeated runs scatter the bushes alike.
        Engine::Random::Seed(7);
        // Shift is in cells: 0.5 gives the middle of cell i, 1.0 its far corner, where four cells
        // meet. With side 4, column 0 lies at x -4.8 or -3.2. It divides by side, so it needs at
        // least one bush.
        auto spot = [&](int i, float shift) {
            const float x = -half + kSpacing * (static_cast<float>(i % side) + shift);
            const float z = -half + kSpacing * (static_cast<float>(i / side) + shift);
            return Vector3(x, 0.15f, z);
        };
        for (int i = 0; i < bushes; ++i) {
            // At most 0.5 each way, so neighbours in a row stay at least 2.2 apart along it.
            const Vector3 jitter(Engine::Random::Between(-0.5f, 0.5f), 0,
                                 Engine::Random::Between(-0.5f, 0.5f));
            Engine::Clone(bush->Prototype(), row->GetTransform(), false)
                ->GetTransform()
                ->SetPosition(spot(i, 0.5f) + jitter);
        }
        island = root->AddComponent<Zembrin::Bramblewick::Island::IslandController>();
        // Doors between bushes, spread over the island.
        const int doors = (minions + 9) / 10;
        const Engine::Template* minion = assets.Load<Engine::Template>("templates/Minion.json");
        for (int d = 0; d < doors; ++d) {
            SceneObject* door = SceneObject::Create("Door " + std::to_string(d + 1));
            // With 100 bushes and 3 doors these are cells 0, 33 and 66; the subtraction brings the
            // door down to height 0.
            door->GetTransform()->SetPosition(spot((d * bushes) / doors, 1.0f) -
                                              Vector3(0, 0.15f, 0));
            for (int m = d * 10; m < std::min(minions, (d + 1) * 10); ++m) {
                auto* made = Engine::Clone(minion->Prototype(), door->GetTransform(), false)
                                 ->GetComponent<MinionController>();
                made->Initialize(1, nullptr, island, door->GetTransform()->Position(), 2.2f, 1.0f,
                                 0.0f, 30);
                // The parameter hides the member of the same name, hence this->.
                this->minions.push_back(made);
            }
        }
        SceneObject* camera = SceneObject::Create("Camera");
        camera->GetTransform()->SetPosition({0, 24, -17});
        // At 55 degrees down from height 24 the view meets the ground about 16.8 ahead, close to
        // the origin.
        camera->GetTransform()->SetRotation(Engine::QuaternionFromEuler({55, 0, 0}));
        camera->AddComponent<Engine::Camera>();
    }

    Engine::SceneObject* root = nullptr;
    Zembrin::Bramblewick::Island::IslandController* island = nullptr;
    std::vector<MinionController*> minions;
};

}  // namespace Testing
