#include "game/buildings/MinionBuildingView.h"

#include <stdexcept>
#include <string>

namespace Zembrin::Bramblewick::Buildings {

std::shared_ptr<MinionBuilding> MinionBuildingView::FindRelatedBuilding() const {
    const auto& list = Buildings()->MinionBuildings();
    if (_buildingIndex < 0 || static_cast<size_t>(_buildingIndex) >= list.size()) {
        throw std::out_of_range("The minion building view's index " +
                                std::to_string(_buildingIndex) + " is outside the " +
                                std::to_string(list.size()) + " minion buildings of the profile");
    }
    return list[static_cast<size_t>(_buildingIndex)];
}

}  // namespace Zembrin::Bramblewick::Buildings
