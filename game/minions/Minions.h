#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/Hoover.h"
#include "game/harvesting/Island.h"

namespace Zembrin::Bramblewick::Harvesting::Minion {

enum class MinionState : int32_t { Walk = 0, Unloading = 1 };

// What a state is handed when it begins; each state knows its own kind.
class IMinionStateData {
public:
    virtual ~IMinionStateData() = default;
};

class MinionController;

struct WalkStateInitializeData : IMinionStateData {
    Engine::Transform* MinionTransform = nullptr;
    Engine::NavigationAgent* NavigationAgent = nullptr;
    Island::IslandController* IslandController = nullptr;
    Harvesting::HooverController* HooverController = nullptr;
    Engine::Animator* Animator = nullptr;
    Minion::MinionController* MinionController = nullptr;
    Engine::Vector3 SpawnPosition{0.0f};  // where the minion unloads
    Harvesting::MinionBackpackController* BackpackController = nullptr;
};

class IMinionState {
public:
    virtual ~IMinionState() = default;
    virtual void Initialize(const IMinionStateData& data) = 0;
    virtual void DoActive() = 0;
};

class ITickableState {
public:
    virtual ~ITickableState() = default;
    virtual void Tick() = 0;
};

// The whole round of a minion: to the nearest free bush with berries, on
// to the next while the backpack has room, home to unload when it is full.
// Its choices are made whenever its hoover has nothing to pick.
class MinionWalkState final : public IMinionState, public ITickableState {
public:
    // Closer than this to where it goes, a minion has arrived.
    static constexpr float kArrival = 0.6f;

    MinionWalkState() = default;
    MinionWalkState(const MinionWalkState&) = delete;
    MinionWalkState& operator=(const MinionWalkState&) = delete;
    ~MinionWalkState() override;

    void Initialize(const IMinionStateData& data) override;
    // Lets go of the bush it held, reserves the nearest free one and heads
    // there, or home when the backpack is full, unloading once it is there.
    void DoActive() override;
    // Faces where it goes, tells the animation its speed, stops on arrival.
    void Tick() override;

    // Of `bushes`, the nearest to the minion that nobody holds and that has
    // a berry not eaten; the first of equals; null for none.
    Harvesting::BushController* GetClosestBush(
        const std::vector<Engine::Ref<Harvesting::BushController>>& bushes) const;
    // Distance walked since the last call over the frame time; 0 in a frame
    // of no time.
    float GetCurrentSpeed();
    bool IsRangeOff() const;

    Harvesting::BushController* ClosestBush() const { return closestBush.Get(); }
    const Engine::Vector3& CurrentPoint() const { return _currentPoint; }
    const Engine::Vector3& SpawnPosition() const { return _spawnPosition; }

private:
    Engine::Ref<Island::IslandController> _islandController;
    Engine::Ref<Engine::NavigationAgent> _navigationAgent;
    Engine::Ref<Engine::Transform> _minionTransform;
    Engine::Ref<Harvesting::HooverController> _hooverController;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Vector3 _spawnPosition{0.0f};
    Engine::Vector3 _previousPosition{0.0f};
    Engine::Ref<Harvesting::MinionBackpackController> _backpackController;
    Engine::Vector3 _currentPoint{0.0f};
    Engine::Ref<Harvesting::BushController> closestBush;
    // The hoover's call for a choice; ends with this state.
    Engine::Connection _bushEmpty;
};

// A small worker made by a minion building: it keeps its states and runs
// the walk state every frame.
class MinionController : public Engine::Component {
public:
    MinionController();

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_navigationAgent", self._navigationAgent);
        v.Field("_hooverController", self._hooverController);
        v.Field("_animator", self._animator);
        v.Field("_backpackController", self._backpackController);
    }

    // Right after the building made it: its island, its walking speed, its
    // hoover's bonus, power and size, its backpack's capacity, and where it
    // unloads.
    void Initialize(uint32_t harvestBonus, Harvesting::FloatingItemPool* floatingItemPool,
                    Island::IslandController* islandController,
                    const Engine::Vector3& spawnPosition, float speed, float damage, float sizeUp,
                    uint32_t maxCapacity);
    // The bonus its hoover adds to every berry from now on.
    void UpdateData(uint32_t bonus);

    MinionWalkState& WalkState() const;
    Island::IslandController* GetIsland() const { return _islandController.Get(); }
    Harvesting::HooverController* Hoover() const { return _hooverController.Get(); }
    Harvesting::MinionBackpackController* Backpack() const { return _backpackController.Get(); }
    Engine::NavigationAgent* Agent() const { return _navigationAgent.Get(); }

protected:
    void OnFrame() override;

private:
    std::map<MinionState, std::unique_ptr<IMinionState>> _minionStates;
    // The walk state as a tickable one, looked up once: the table never changes.
    ITickableState* _walkTicks = nullptr;
    Engine::Ref<Island::IslandController> _islandController;
    Engine::Ref<Engine::NavigationAgent> _navigationAgent;
    Engine::Ref<Harvesting::HooverController> _hooverController;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<Harvesting::MinionBackpackController> _backpackController;
};

}  // namespace Zembrin::Bramblewick::Harvesting::Minion
