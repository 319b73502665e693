#pragma once

#include <vector>

#include "engine/objects/Component.h"
#include "framework/snippets/Popups.h"

namespace Zembrin::Bramblewick::Buildings {

// The building cards one spawner shows take turns: one card at a time, the
// card of the volume the character entered last; the card open before it
// closes. When the character leaves the volume whose card is open while it
// still stands in others, the card of the one it entered last among them
// comes back: the card on screen always belongs to a volume the character
// stands in, so a player who stepped out of one volume into the middle of
// another can still buy there without walking out and in again.
class BuildingCardStand final : public Engine::Component {
public:
    // A volume with a card: a building's, or the exchange pad's.
    class Place {
    public:
        virtual ~Place() = default;
        // Whether its card may open now (a hidden building's may not).
        virtual bool Opens() const = 0;
        virtual void OpenCard() = 0;
        virtual void CloseCard() = 0;
    };

    // The stand of the spawner's cards, made with the first card.
    static BuildingCardStand& Of(Tessel::UI::PopupsSpawner& spawner);

    // The character entered the place's volume: its card opens if it may,
    // and the one open closes.
    void Entered(Place& place);
    // The character left it: its card closes, and if it was the one open,
    // that of the place entered last that the character still stands in
    // and that may open comes back.
    void Left(Place& place);
    // A place that goes: it is forgotten, its card left as it is.
    void Forget(const Place& place);

    // The place whose card is open; null for none.
    const Place* Open() const { return _open; }

private:
    // The places the character stands in, in the order it entered them.
    std::vector<Place*> _inside;
    Place* _open = nullptr;
};

}  // namespace Zembrin::Bramblewick::Buildings
