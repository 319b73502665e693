#pragma once

#include <cstdint>
#include <memory>

#include "game/buildings/BuildingViews.h"

namespace Zembrin::Bramblewick::Buildings {

// A minion building on the island, found by its place in the profile's list.
class MinionBuildingView final : public BuildingView<MinionBuilding> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingView::Reflect(self, v);
        v.Field("_minionBuildingInteractionPopup", self._minionBuildingInteractionPopup);
        v.Field("_buildingIndex", self._buildingIndex);
    }

    int32_t BuildingIndex() const { return _buildingIndex; }

protected:
    Engine::Template* GetRelatedPopup() const override { return _minionBuildingInteractionPopup; }
    // The list's out-of-range error for an index outside it.
    std::shared_ptr<MinionBuilding> FindRelatedBuilding() const override;

private:
    Engine::Template* _minionBuildingInteractionPopup = nullptr;
    int32_t _buildingIndex = 0;
};

}  // namespace Zembrin::Bramblewick::Buildings
