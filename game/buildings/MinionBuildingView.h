#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/buildings/BuildingViews.h"
#include "game/harvesting/Island.h"
#include "game/minions/Minions.h"
#include "game/shared/FloatingTexts.h"

namespace Zembrin::Bramblewick::Buildings {

// A minion building on the island, found by its place in the profile's list.
// It keeps as many minions at work as its level says, each made at its door.
class MinionBuildingView final : public BuildingView<MinionBuilding>, public Island::IWalkerMaker {
public:
    float minionSpeed = 1.0f;
    float minionDamage = 0.08f;
    uint32_t maxCapacity = 50;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingView::Reflect(self, v);
        v.Field("_minionsSpawnTransform", self._minionsSpawnTransform);
        v.Field("_islandController", self._islandController);
        v.Field("_minionController", self._minionController);
        v.Field("_minionBuildingInteractionPopup", self._minionBuildingInteractionPopup);
        v.Field("_floatingItemPool", self._floatingItemPool);
        v.Field("_buildingIndex", self._buildingIndex);
        v.Field("minionSpeed", self.minionSpeed);
        v.Field("minionDamage", self.minionDamage);
        v.Field("maxCapacity", self.maxCapacity);
    }

    int32_t BuildingIndex() const { return _buildingIndex; }
    // The most minions its building keeps at any level, read from the
    // profile before the view is made too (the island counts its walkers
    // first); 0 when the profile has no such building.
    uint32_t MostMinions() const;

    // Gives every minion the level's bonus, then makes minions until there
    // are as many as the level keeps. Minions are never taken away.
    void UpdateMinionsData();
    void UpdateMinionData();
    size_t MinionCount() const { return _minionControllers.size(); }
    // Up to the most any of its levels keeps, less those it made already.
    size_t WalkersToCome() const override {
        return std::max<size_t>(MostMinions(), MinionCount()) - MinionCount();
    }
    Harvesting::Minion::MinionController* Minion(size_t index) const {
        return _minionControllers.at(index).Get();
    }

protected:
    Engine::Template* GetRelatedPopup() const override { return _minionBuildingInteractionPopup; }
    // The list's out-of-range error for an index outside it.
    std::shared_ptr<MinionBuilding> FindRelatedBuilding() const override;
    // Follows the building's level, for as long as the view lives.
    void Initialize() override;

private:
    Engine::Ref<Engine::Transform> _minionsSpawnTransform;
    Engine::Ref<Island::IslandController> _islandController;
    Engine::Template* _minionController = nullptr;  // the minion's template
    Engine::Template* _minionBuildingInteractionPopup = nullptr;
    Engine::Ref<Harvesting::FloatingItemPool> _floatingItemPool;  // not handed to minions
    int32_t _buildingIndex = 0;
    std::vector<Engine::Ref<Harvesting::Minion::MinionController>> _minionControllers;
};

}  // namespace Zembrin::Bramblewick::Buildings
