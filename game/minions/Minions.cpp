/*
 * Runs a minion's round between bushes and the place where it unloads. MinionController owns the
 * walk state, hands it the minion's parts in Initialize and ticks it each frame. Destinations are
 * chosen in DoActive, which the hoover's event calls; Tick turns, animates and stops the minion on
 * its way. Both work on _currentPoint, the present destination, and closestBush, the bush this
 * minion has reserved through its busy flag. Until Initialize has run, a tick does nothing.
 */
#include "game/minions/Minions.h"

#include <limits>

#include <glm/geometric.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/SceneObject.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/Hoover.h"
#include "game/harvesting/Island.h"

namespace Zembrin::Bramblewick::Harvesting::Minion {

using Engine::Vector3;
using Island::IslandController;

// --- MinionWalkState -----------------------------------------------------------

MinionWalkState::~MinionWalkState() {
    // A minion that goes leaves its bush to the others.
    if (BushController* held = closestBush.Get()) {
        held->SetBusyness(false);
    }
}

void MinionWalkState::Initialize(const IMinionStateData& data) {
    // The pointer form of the cast gives null for another kind of data, which then leaves the
    // fields as they were instead of throwing.
    if (const auto* walk = dynamic_cast<const WalkStateInitializeData*>(&data)) {
        _navigationAgent = walk->NavigationAgent;
        _islandController = walk->IslandController;
        _minionTransform = walk->MinionTransform;
        _hooverController = walk->HooverController;
        _animator = walk->Animator;
        _spawnPosition = walk->SpawnPosition;
        _backpackController = walk->BackpackController;
        // Its first speed is measured from where it stands, not from the
        // world's origin.
        if (_minionTransform) {
            _previousPosition = _minionTransform->Position();
        }
    }
    // Asked again, it answers once: the earlier subscription ends here.
    if (_hooverController) {
        _bushEmpty = _hooverController->OnSelectedBushEmpty().Add(this, &MinionWalkState::DoActive);
    }
}

void MinionWalkState::DoActive() {
    // Let go quietly: the others hear of it below if it stays free.
    BushController* held = closestBush.Get();
    // The held bush is freed before the search so that it can be chosen again if it is still the
    // best one.
    if (held) {
        held->isBusy = false;
    }
    Engine::NavigationAgent* agent = _navigationAgent.Get();
    IslandController* island = _islandController.Get();
    // Holding nothing, it searches only while some bush is free: the island
    // hears of every bush as it becomes free.
    const bool search = island && (held || island->AnyFreeBush());
    closestBush = search
                      ? island->ClosestFreeBush(
                            _minionTransform ? _minionTransform->Position() : Vector3(0.0f), held)
                      : nullptr;
    if (BushController* bush = closestBush.Get()) {
        _currentPoint = bush->GetTransform()->Position();
        if (agent) {
            agent->stopped = false;
            agent->SetDestination(_currentPoint);
        }
        bush->isBusy = true;
    }
    if (held && held != closestBush.Get()) {
        // Comes after the new bush is marked busy, so whoever hears of the freed one finds this
        // minion's choice already made. If the same bush was chosen again, there is nothing to
        // tell.
        held->TellIfFree();
    }
    MinionBackpackController* backpack = _backpackController.Get();
    // A full backpack overrides the way to the bush chosen above, but that bush stays reserved
    // meanwhile. The destination must be set before IsRangeOff, which measures to _currentPoint:
    // unloading happens in a call that finds the minion already near its spawn position.
    if (backpack && backpack->CurrentJuice() >= backpack->Capacity()) {
        _currentPoint = _spawnPosition;
        if (agent) {
            agent->stopped = false;
            agent->SetDestination(_currentPoint);
        }
        if (IsRangeOff()) {
            backpack->Unloading();
        }
    }
}

void MinionWalkState::Tick() {
    // A minion that has no bush reserved is neither turned nor stopped here.
    if (!closestBush || !_minionTransform) {
        return;
    }
    Engine::Transform* self = _minionTransform.Get();
    const Vector3 position = self->Position();
    // With no horizontal way to face, it keeps its heading.
    Engine::Quaternion rotation = self->Rotation();
    if (Engine::LookRotation(
            Vector3(_currentPoint.x - position.x, 0.0f, _currentPoint.z - position.z),
            Vector3(0.0f, 1.0f, 0.0f), rotation)) {
        self->SetRotation(rotation);
    }
    const float speed = GetCurrentSpeed();
    if (_animator) {
        _animator->SetParameter("Velocity", speed);
    }
    if (IsRangeOff() && _navigationAgent) {
        // The agent stays stopped until DoActive gives it a new destination and clears the flag.
        _navigationAgent->stopped = true;
        _navigationAgent->SetVelocity(Vector3(0.0f));
    }
}

BushController* MinionWalkState::GetClosestBush(
    const std::vector<Engine::Ref<BushController>>& bushes) const {
    const Vector3 self = _minionTransform ? _minionTransform->Position() : Vector3(0.0f);
    BushController* closest = nullptr;
    // Starting from infinity lets the first free bush win at whatever distance, and the strict
    // comparison below keeps the earlier of two equally near ones.
    float nearest = std::numeric_limits<float>::infinity();
    for (const auto& held : bushes) {
        BushController* bush = held.Get();
        if (!bush || !IslandController::IsFree(*bush)) {
            continue;
        }
        const float distance = glm::distance(self, bush->GetTransform()->Position());
        if (distance < nearest) {
            nearest = distance;
            closest = bush;
        }
    }
    return closest;
}

// The result is in units per second, not a fraction of full speed as for the player's character:
// 0.05 units in 0.02 s gives 2.5. Each call also moves the reference position, so call it once a
// frame.
float MinionWalkState::GetCurrentSpeed() {
    const Vector3 position = _minionTransform ? _minionTransform->Position() : Vector3(0.0f);
    const float walked = glm::distance(position, _previousPosition);
    _previousPosition = position;
    const float dt = Engine::Time::Delta();
    return dt > 0.0f ? walked / dt : 0.0f;
}

// True means arrived, despite the name: at 0.5 from the destination it holds, at exactly 0.6 it
// does not. Height counts in the distance too.
bool MinionWalkState::IsRangeOff() const {
    if (!_minionTransform) {
        return false;
    }
    return glm::distance(_minionTransform->Position(), _currentPoint) < kArrival;
}

// --- MinionController ----------------------------------------------------------

MinionController::MinionController() {
    auto walk = std::make_unique<MinionWalkState>();
    // Taken before the move below, which empties the local pointer. It stays valid because the map
    // owns the same object from then on.
    _walkTicks = walk.get();
    _minionStates.emplace(MinionState::Walk, std::move(walk));
}

void MinionController::Initialize(uint32_t harvestBonus, FloatingItemPool* floatingItemPool,
                                  IslandController* islandController, const Vector3& spawnPosition,
                                  float speed, float damage, float sizeUp, uint32_t maxCapacity) {
    // Checked before anything is changed, so a minion lacking one of these parts is left
    // untouched. The animator may be missing, as the walk state tests for it.
    if (!_navigationAgent || !_hooverController || !_backpackController) {
        throw Engine::NullReference("The minion needs its navigation agent, hoover and backpack: " +
                                    Owner()->Path());
    }
    _islandController = islandController;
    _navigationAgent->speed = speed;
    _hooverController->SetState(harvestBonus, damage, sizeUp, floatingItemPool);
    _backpackController->SetCapacity(maxCapacity);
    WalkStateInitializeData data;
    data.MinionController = this;
    data.IslandController = islandController;
    data.MinionTransform = GetTransform();
    data.NavigationAgent = _navigationAgent.Get();
    data.HooverController = _hooverController.Get();
    data.Animator = _animator.Get();
    data.BackpackController = _backpackController.Get();
    data.SpawnPosition = spawnPosition;
    // Comes last because it connects the walk state to the hoover's event: on the first call,
    // speed, hoover and capacity are set before a choice can be asked for. The data may be a
    // local, since the state copies what it needs.
    _minionStates.at(MinionState::Walk)->Initialize(data);
}

void MinionController::UpdateData(uint32_t bonus) {
    if (_hooverController) {
        _hooverController->SetBonus(bonus);
    }
}

MinionWalkState& MinionController::WalkState() const {
    // The cast is not checked at run time; it holds because the constructor stores a
    // MinionWalkState under this key.
    return static_cast<MinionWalkState&>(*_minionStates.at(MinionState::Walk));
}

void MinionController::OnFrame() {
    if (_walkTicks) {
        _walkTicks->Tick();
    }
}

}  // namespace Zembrin::Bramblewick::Harvesting::Minion
