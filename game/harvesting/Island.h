#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "game/harvesting/Bushes.h"

namespace Zembrin::Bramblewick::Island {

// The playing field: it knows every bush on it, for the minions.
class IslandController : public Engine::Component {
public:
    // Every bush under the island, in hierarchy order, as it was created.
    std::vector<Engine::Ref<Harvesting::BushController>> bushControllers;

    template <class Self, class V>
    static void Reflect(Self&, V&) {}

    // The bush a minion at `from` chooses: the nearest in a straight line
    // that nobody has reserved and that has a berry not eaten; of equals,
    // the first in the list; null for none. The same answer as a walk of
    // the whole list, found through a grid of the bushes' places, so that a
    // crowd of minions choosing every frame costs what its neighbourhood
    // holds rather than the whole island.
    Harvesting::BushController* ClosestFreeBush(const Engine::Vector3& from) const;
    // Files the bushes into the grid again: bushes stand still, so only a
    // bush moved by hand needs it.
    void Reindex();

    // Whether a minion may take the bush: not reserved, not eaten.
    static bool IsFree(const Harvesting::BushController& bush) {
        return !bush.isBusy && !bush.CheckForEmpty();
    }

protected:
    void OnCreate() override;

private:
    // A square grid over the bushes on the ground; each cell lists its
    // bushes by their place in bushControllers, in order.
    float _cell = 4.0f;
    Engine::Vector2 _origin{0.0f};
    int32_t _columns = 0;
    int32_t _rows = 0;
    std::vector<uint32_t> _cellStart;  // _columns * _rows + 1 offsets into _members
    std::vector<uint32_t> _members;
};

}  // namespace Zembrin::Bramblewick::Island
