#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/objects/Object.h"

namespace Engine {
class Scene;
class SceneObject;
class Button;
}  // namespace Engine

namespace Zembrin::Bramblewick::Harvesting {
class BushController;
}

namespace Bramblewick::Autoplay {

// What a player sees of the game: the balances and the backpack's bar, the
// buttons on screen, and where the character and the bushes stand.
class Sight {
public:
    Engine::Scene* Island() const;  // the main scene, once it is live
    Engine::SceneObject* Character() const;

    // A number the interface shows at `path` in the main scene, if it shows one.
    std::optional<int64_t> ShownNumber(const char* path) const;
    std::optional<int64_t> Coins() const;
    std::optional<int64_t> Juice() const;
    std::optional<int64_t> BackpackAmount() const;
    std::optional<int64_t> BackpackCapacity() const;
    bool BackpackFull() const;
    // Whether the tutorial's instruction shows at the bottom of the screen
    // ("Build your home"): what the player is asked to do next.
    bool TutorialAsks() const;

    // Where a point of the island is on the screen, in pixels; nothing when
    // there is no camera or the point is behind it.
    std::optional<Engine::Vector2> OnScreen(const Engine::Vector3& world) const;

    // A button a touch at its centre would reach: shown and the topmost
    // thing there; dimmed ones (a price the balance does not cover) too.
    struct ShownButton {
        Engine::Button* button = nullptr;
        Engine::Rect rect;
        std::string label;  // the texts on it, joined by spaces
        std::string path;
        bool pressable = false;  // not dimmed
        // It asks for a shop level ("Shop LVL 2" under a padlock): what it
        // sells waits on the shop, and its number is no price.
        bool locked = false;
        // The first number on it (a price), if it shows one.
        std::optional<int64_t> Number() const;
        // The price on it: its number, unless it is locked.
        std::optional<int64_t> Price() const { return locked ? std::nullopt : Number(); }
    };
    std::vector<ShownButton> Buttons(bool withDimmed = false) const;
    // A pressable button at a path of the main scene, if it is shown.
    std::optional<ShownButton> ButtonAt(std::string_view path) const;
    // Whether a popup is on the screen (its canvas shows something).
    bool PopupShown() const;
    // The popup on top, if one is shown.
    Engine::SceneObject* ShownPopup() const;
    // Whether a touch at the point lands on the joystick's area.
    bool OnStick(Engine::Vector2 point) const;
    // The shown buttons of the popup on top.
    std::vector<ShownButton> PopupButtons(bool withDimmed = false) const;
    // The button a popup's guide points its arrow at, while it does.
    std::optional<ShownButton> GuidedButton() const;

    // Bushes with berries hanging on them.
    const std::vector<Zembrin::Bramblewick::Harvesting::BushController*>& BushesWithBerries() const;

private:
    mutable const Engine::Scene* _popupRootsOf = nullptr;
    mutable std::vector<Engine::Ref<Engine::SceneObject>> _popupRoots;
    mutable const Engine::Scene* _rootsOf = nullptr;
    mutable std::vector<Engine::Ref<Engine::SceneObject>> _roots;
    mutable const Engine::Scene* _bushesOf = nullptr;
    mutable std::vector<Engine::Ref<Zembrin::Bramblewick::Harvesting::BushController>> _bushes;
    mutable std::vector<Zembrin::Bramblewick::Harvesting::BushController*> _withBerries;
};

}  // namespace Bramblewick::Autoplay
