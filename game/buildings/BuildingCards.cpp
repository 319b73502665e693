/*
 * Decides which one of the overlapping places shows its card. Entering and leaving both update a
 * list in entry order and a pointer to the open place, and both go through Forget first, so
 * neither keeps a stale entry.
 */
#include "game/buildings/BuildingCards.h"

#include <algorithm>

#include "engine/objects/SceneObject.h"

namespace Zembrin::Bramblewick::Buildings {

BuildingCardStand& BuildingCardStand::Of(Tessel::UI::PopupsSpawner& spawner) {
    if (auto* stand = spawner.GetComponent<BuildingCardStand>()) {
        return *stand;
    }
    return *spawner.Owner()->AddComponent<BuildingCardStand>();
}

void BuildingCardStand::Entered(Place& place) {
    Forget(place);
    _inside.push_back(&place);
    if (!place.Opens()) {
        return;  // the card open stays
    }
    if (_open && _open != &place) {
        _open->CloseCard();
    }
    _open = &place;
    place.OpenCard();
}

void BuildingCardStand::Left(Place& place) {
    // Read before Forget, which clears _open.
    const bool wasOpen = _open == &place;
    Forget(place);
    place.CloseCard();
    if (!wasOpen) {
        return;
    }
    // Newest first: with A, B and C entered and C left, B is tried before A.
    for (auto it = _inside.rbegin(); it != _inside.rend(); ++it) {
        if ((*it)->Opens()) {
            _open = *it;
            _open->OpenCard();
            return;
        }
    }
}

void BuildingCardStand::Forget(const Place& place) {
    _inside.erase(std::remove(_inside.begin(), _inside.end(), &place), _inside.end());
    if (_open == &place) {
        _open = nullptr;
    }
}

}  // namespace Zembrin::Bramblewick::Buildings
