#pragma once

#include <cstdint>
#include <vector>

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "game/harvesting/Bushes.h"

namespace Zembrin::Bramblewick::Island {

// What makes walkers after the island starts (a minion building): the
// island makes room for them in the navigation crowd ahead.
class IWalkerMaker {
public:
    // The walkers it may still make, beyond those already walking.
    virtual size_t WalkersToCome() const = 0;

protected:
    ~IWalkerMaker() = default;
};

// The playing field: it knows every bush on it, for the minions, and how
// many walkers it holds, for the navigation.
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
    // `released` is a bush let go quietly just before the search, free
    // without having told. While few bushes are free (a crowd of minions
    // holds the rest), those told are all it looks at.
    Harvesting::BushController* ClosestFreeBush(
        const Engine::Vector3& from, const Harvesting::BushController* released = nullptr) const;
    // Whether any bush is free, without a search: the bushes tell the island
    // as they become free (Freed), and it keeps those told until they are
    // taken or eaten, so that a crowd of minions finding nothing waits for
    // that rather than searching the grid every frame. A bush let go by
    // hand must tell it (BushController::TellIfFree).
    bool AnyFreeBush();
    // Files the bushes into the grid again and listens to them: bushes stand
    // still, so only a bush moved or added by hand needs it.
    void Reindex();
    // How many searches of the grid ClosestFreeBush has made: what the
    // tests and the benchmarks of a crowd read.
    uint64_t Searches() const { return _searches; }

    // Whether a minion may take the bush: not reserved, not eaten.
    static bool IsFree(const Harvesting::BushController& bush) {
        return !bush.isBusy && !bush.CheckForEmpty();
    }

    // The walkers the island's scene can hold at once: every walker in it
    // now (the character among them), plus those each walker maker may
    // still make.
    int WalkersToHold() const;

protected:
    // Files the bushes and makes the navigation crowd room for every walker
    // the island can hold, before the surface beside it starts.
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
    mutable uint64_t _searches = 0;
    // The bushes that told they were free, some taken since: every free
    // bush is among them. A search takes the taken ones out.
    mutable std::vector<Engine::Ref<Harvesting::BushController>> _told;
    // Each bush's place in bushControllers, by its address: ties go to the
    // first of the list whichever way a search went.
    std::vector<std::pair<const Harvesting::BushController*, uint32_t>> _indexOf;
    uint32_t IndexOf(const Harvesting::BushController* bush) const;
    std::vector<Engine::Connection> _freed;
    void BushFreed(Harvesting::BushController* bush);
};

}  // namespace Zembrin::Bramblewick::Island
