#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/MinionBuildingView.h"

namespace Zembrin::Bramblewick::Tutorial::Hide {

// The building markings shown while the tutorial runs; a set bit shows them.
// The shop's are never hidden.
enum class BuildingViewsHideState : int32_t {
    None = 0,
    JuiceExchange = 1,
    Minion = 2,
    Home = 4,
    All = 7,
};

constexpr BuildingViewsHideState operator|(BuildingViewsHideState a, BuildingViewsHideState b) {
    return static_cast<BuildingViewsHideState>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool Shows(BuildingViewsHideState state, BuildingViewsHideState markings) {
    return (static_cast<int32_t>(state) & static_cast<int32_t>(markings)) != 0;
}

// Shows and hides the markings of the juice processor, the minion
// buildings and the home from one bit set.
class BuildingsViewsHideController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_juiceView", self._juiceView);
        v.Field("_minionViews", self._minionViews);
        v.Field("_homeView", self._homeView);
    }

    void ApplyState(BuildingViewsHideState state);
    // The last state applied; All until one is.
    BuildingViewsHideState State() const { return _state; }

private:
    Engine::Ref<Buildings::JuiceProcessorBuildingView> _juiceView;
    std::vector<Engine::Ref<Buildings::MinionBuildingView>> _minionViews;
    Engine::Ref<Buildings::HomeBuildingView> _homeView;
    BuildingViewsHideState _state = BuildingViewsHideState::All;
};

}  // namespace Zembrin::Bramblewick::Tutorial::Hide
