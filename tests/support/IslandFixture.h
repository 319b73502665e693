#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Clone.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/RenderComponents.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/Hoover.h"
#include "game/harvesting/Island.h"
#include "game/minions/Minions.h"
#include "tests/support/BuildingsFixture.h"

namespace Testing {

// A flat island of 30 x 30 on the profile of tests/data/buildings, with
// bushes of three berries (5 juice each, a second to tear off at a damage of
// 1, never growing back) where a test puts them, and minions made from the
// template there as a minion building makes them: at the spawn point, 6 m
// south of the island's centre.
class IslandFixture : public BuildingsFixture {
protected:
    using BushController = Zembrin::Bramblewick::Harvesting::BushController;
    using IslandController = Zembrin::Bramblewick::Island::IslandController;
    using MinionController = Zembrin::Bramblewick::Harvesting::Minion::MinionController;
    using MinionWalkState = Zembrin::Bramblewick::Harvesting::Minion::MinionWalkState;
    using Backpack = Zembrin::Bramblewick::Harvesting::MinionBackpackController;

    IslandController& Island(const std::vector<Engine::Vector3>& bushes) {
        using Engine::SceneObject;
        SceneObject* island = SceneObject::Create("Island");
        island->AddComponent<Engine::NavigationSurface>();
        SceneObject* ground = SceneObject::Create("Ground", island->GetTransform());
        ground->GetTransform()->SetLocalPosition({0, -0.1f, 0});
        ground->GetTransform()->SetLocalScale({30, 0.2f, 30});
        ground->AddComponent<Engine::MeshVisual>()->mesh = "Box";
        ground->AddComponent<Engine::NavigationGeometry>();
        SceneObject* row = SceneObject::Create("Bushes", island->GetTransform());
        const Engine::Template* bush = database.Load<Engine::Template>("IslandBush.json");
        for (const Engine::Vector3& at : bushes) {
            Engine::Clone(bush->Prototype(), row->GetTransform(), false)
                ->GetTransform()
                ->SetPosition(at);
        }
        spawn = SceneObject::Create("Spawn")->GetTransform();
        spawn->SetPosition(kSpawn);
        island_ = island->AddComponent<IslandController>();
        return *island_;
    }
    BushController& Bush(size_t i) { return *island_->bushControllers.at(i); }

    MinionController& Minion(uint32_t capacity = 50, uint32_t bonus = 0) {
        auto* minion = Engine::Clone(database.Load<Engine::Template>("Minion.json")->Prototype(),
                                     spawn, false);
        auto* controller = minion->GetComponent<MinionController>();
        controller->Initialize(bonus, nullptr, island_, spawn->Position(), 2.0f, 1.0f, 0.0f,
                               capacity);
        return *controller;
    }

    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }
    // Frames until `done`, at most `seconds` of them; whether it came.
    template <class F>
    bool Until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return done();
    }

    static constexpr Engine::Vector3 kSpawn{0, 0, -6};
    IslandController* island_ = nullptr;
    Engine::Transform* spawn = nullptr;
};

}  // namespace Testing
