/*
 * Keeps a minion building's crew in step with the building's level. Initialize hooks the
 * level-change event to UpdateMinionsData and also calls it once, so the first crew and later
 * additions come about the same way. Each update hands the harvest bonus to the minions already
 * made, then clones the template until the list is as long as the level asks. The list only grows
 * here, and its length is what later updates compare with the level.
 */
#include "game/buildings/MinionBuildingView.h"

#include <stdexcept>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/Clone.h"
#include "engine/objects/SceneObject.h"

namespace Zembrin::Bramblewick::Buildings {

// The index is set on the view, so it is checked against the profile's list before use. With 3
// buildings, 0 to 2 are accepted, while -1 and 3 throw.
std::shared_ptr<MinionBuilding> MinionBuildingView::FindRelatedBuilding() const {
    const auto& list = Buildings()->MinionBuildings();
    if (_buildingIndex < 0 || static_cast<size_t>(_buildingIndex) >= list.size()) {
        throw std::out_of_range("The minion building view's index " +
                                std::to_string(_buildingIndex) + " is outside the " +
                                std::to_string(list.size()) + " minion buildings of the profile");
    }
    return list[static_cast<size_t>(_buildingIndex)];
}

// Asks the view's own building once it has one and otherwise looks the building up in the profile.
// Unlike FindRelatedBuilding, a missing profile or an index outside the list gives 0 here instead
// of an exception.
uint32_t MinionBuildingView::MostMinions() const {
    if (Building()) {
        return Building()->MostMinions();
    }
    const auto* carrier = GetUserCarrier();
    const auto buildings = carrier && carrier->Current
                               ? carrier->Current->GetComponent<BuildingsComponent>()
                               : nullptr;
    if (!buildings || _buildingIndex < 0 ||
        static_cast<size_t>(_buildingIndex) >= buildings->MinionBuildings().size()) {
        return 0;
    }
    return buildings->MinionBuildings()[static_cast<size_t>(_buildingIndex)]->MostMinions();
}

void MinionBuildingView::Initialize() {
    Keep(Building()->LevelChanged().Add(this, &MinionBuildingView::UpdateMinionsData));
    // Run by hand so that the crew of the present level does not wait for the next level change.
    UpdateMinionsData();
}

void MinionBuildingView::UpdateMinionData() {
    const uint32_t bonus = Building()->CurrentLevelData().HarvestBonus();
    for (const auto& minion : _minionControllers) {
        // An empty reference is skipped, yet its entry still counts in the size that
        // UpdateMinionsData compares with the level.
        if (minion) {
            minion->UpdateData(bonus);
        }
    }
}

void MinionBuildingView::UpdateMinionsData() {
    // Comes before the early returns, so the existing minions get the new bonus even when none are
    // to be made or the template is missing. New ones receive it through their Initialize.
    UpdateMinionData();
    const auto& level = Building()->CurrentLevelData();
    if (_minionControllers.size() >= level.MinionsAmount()) {
        return;
    }
    const Engine::SceneObject* prototype = _minionController && _minionController->HasPrototype()
                                               ? &_minionController->Prototype()
                                               : nullptr;
    // Told, not thrown: a level bought stays bought, only its minions are missing.
    if (!prototype || !prototype->GetComponent<Harvesting::Minion::MinionController>()) {
        Engine::Log::Error(
            "The minion building view has no minion template with a minion "
            "controller; no minions are made",
            this);
        return;
    }
    if (!_minionsSpawnTransform) {
        Engine::Log::Error("The minion building view has no spawn point; no minions are made",
                           this);
        return;
    }
    // Makes only the difference: with 3 minions in the list and a level of 5, two are cloned.
    while (_minionControllers.size() < level.MinionsAmount()) {
        Engine::SceneObject* made = Engine::Clone(*prototype, _minionsSpawnTransform.Get(), false);
        auto* minion = made->GetComponent<Harvesting::Minion::MinionController>();
        try {
            minion->Initialize(level.HarvestBonus(), nullptr, _islandController.Get(),
                               _minionsSpawnTransform->Position(), minionSpeed, minionDamage, 0.0f,
                               maxCapacity);
        } catch (const Engine::Exception& e) {
            // A template that makes no working minion: told once, and the
            // half-made one goes.
            Engine::Log::Error(
                std::string("The minion building view could not start a minion: ") + e.what(),
                this);
            // The clone is not in the list yet, so the count still covers started minions only.
            // Leaving the method matters too: the count has not grown, and going round again would
            // clone the same template.
            Engine::Object::DestroyNow(made);
            return;
        }
        _minionControllers.emplace_back(minion);
    }
}

}  // namespace Zembrin::Bramblewick::Buildings
