/*
 * Tells the bot what a player could see and press, read from the live scene objects. Lookups in
 * the island go through Island and come back empty while there is no runtime or no such scene.
 * Buttons does the central work: it keeps the buttons whose centre a touch would reach, and
 * ButtonAt, PopupButtons and GuidedButton pick from its list. Popup roots, scene roots and bushes
 * are held between calls, and each list is built anew when the island changes or a held object is
 * gone.
 */
#include "app/bramblewick/Sight.h"

#include <algorithm>
#include <charconv>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderComponents.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"
#include "framework/snippets/Popups.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/Joystick.h"
#include "game/shared/PopupTutorialController.h"

namespace Bramblewick::Autoplay {

using Engine::Vector2;
using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::BushController;
using Zembrin::Bramblewick::Tutorial::PopupTutorialController;

namespace {

// An object counts as within itself, and a null object is within nothing.
bool Within(const Engine::SceneObject* object, const Engine::SceneObject* ancestor) {
    for (; object; object = object->Parent()) {
        if (object == ancestor) {
            return true;
        }
    }
    return false;
}

// What a text says in the game's first language, its whole numbers written
// plainly: the words the bot knows, whichever language is shown.
std::string ReadInEnglish(const Engine::Text& text) {
    // Without a key there is nothing to compose in another language, so the shown words are used
    // as they stand.
    if (text.key.empty()) {
        return text.GetText();
    }
    std::vector<Engine::TextArgument> plain = text.Arguments();
    for (auto& a : plain) {
        if (a.kind == Engine::TextArgument::Kind::Number) {
            // Bare digits let ShownButton::Number read 1250 whole; a grouped "1,250" would stop at
            // the comma and give 1.
            a = Engine::TextArgument::OfPlain(std::to_string(a.number));
        }
    }
    const auto& offered = Engine::Localization::OfferedLocales();
    return Engine::Localization::Compose(text.key, plain, text.upperCase,
                                         offered.empty() ? nullptr : &offered.front().key);
}

// Covers the world's scenes, not just the island, so Buttons also finds buttons outside "Main".
// The pointers are plain ones that keep nothing alive, so the list is for use at once.
template <class T>
std::vector<T*> AllShown(const Engine::World& world) {
    std::vector<T*> all;
    for (Engine::Scene* scene : world.Scenes()) {
        for (Engine::SceneObject* root : scene->Roots()) {
            for (T* found : root->FindAllInTree<T>()) {
                all.push_back(found);
            }
        }
    }
    return all;
}

}  // namespace

// Null without a runtime, so callers test the result before use. The caches below also compare
// this pointer with the one they were built for to notice a new island.
Engine::Scene* Sight::Island() const {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    return runtime ? runtime->GetWorld().FindScene("Main") : nullptr;
}

Engine::SceneObject* Sight::Character() const {
    Engine::Scene* island = Island();
    return island ? island->Find("Character") : nullptr;
}

std::optional<int64_t> Sight::ShownNumber(const char* path) const {
    Engine::Scene* island = Island();
    Engine::SceneObject* object = island ? island->Find(path) : nullptr;
    // A hidden figure is unknown, not 0, so callers can tell an empty backpack from one that is
    // not shown.
    if (!object || !object->IsActiveInTree()) {
        return std::nullopt;
    }
    const auto* text = object->GetComponent<Engine::Text>();
    if (!text) {
        return std::nullopt;
    }
    // The figure itself, in whatever language the game speaks.
    if (const auto number = text->ShownNumber()) {
        return number;
    }
    const std::string& shown = text->GetText();
    int64_t value = 0;
    // Only the digits at the front are read: "35/40" gives 35, while "x5" gives nothing.
    auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    if (ec != std::errc() || end == shown.data()) {
        return std::nullopt;
    }
    return value;
}

bool Sight::TutorialAsks() const {
    Engine::Scene* island = Island();
    Engine::SceneObject* panel = island ? island->Find("HUD/Safe Area/Tutorial Panel") : nullptr;
    if (!panel || !panel->IsActiveInTree()) {
        return false;
    }
    const auto* group = panel->GetComponent<Engine::UiGroup>();
    // A panel without a group counts as fully shown; one faded to half or less counts as gone.
    return !group || group->alpha > 0.5f;
}

// This and the three readers after it find their text by its path in the scene, so renaming an
// object on that path makes the figure unknown.
std::optional<int64_t> Sight::Coins() const {
    return ShownNumber("HUD/Safe Area/Currencies/Coins/Amount");
}
std::optional<int64_t> Sight::Juice() const {
    return ShownNumber("HUD/Safe Area/Currencies/Juice/Amount");
}
std::optional<int64_t> Sight::BackpackAmount() const {
    return ShownNumber("HUD/Safe Area/Container/Amount");
}
std::optional<int64_t> Sight::BackpackCapacity() const {
    return ShownNumber("HUD/Safe Area/Container/Capacity");
}

bool Sight::BackpackFull() const {
    const auto amount = BackpackAmount(), capacity = BackpackCapacity();
    // While either figure is unknown the backpack does not count as full. An amount above the
    // capacity does.
    return amount && capacity && *amount >= *capacity;
}

std::optional<Vector2> Sight::OnScreen(const Vector3& world) const {
    const Engine::Camera* camera = Engine::Camera::Current();
    if (!camera) {
        return std::nullopt;
    }
    const Vector2 size = Engine::Screen::Size();
    const Engine::Vector4 clip = camera->ProjectionMatrix(size.x / size.y) * camera->ViewMatrix() *
                                 Engine::Vector4(world, 1.0f);
    // At or behind the camera w is near zero or negative, and the division below would blow the
    // point up or mirror it into view.
    if (clip.w <= 1e-4f) {
        return std::nullopt;
    }
    const Vector2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Maps -1..1 to pixels: on a screen 1000 wide, an ndc.x of 0.5 gives 750. Nothing is clamped,
    // so a point outside the view gets a position off the screen, and y is not flipped.
    return Vector2((ndc.x + 1.0f) * 0.5f * size.x, (ndc.y + 1.0f) * 0.5f * size.y);
}

// Reads the first run of digits, wherever it stands: "Home 2 350" gives 2, not 350. A run too long
// for int64_t leaves the value at 0.
std::optional<int64_t> Sight::ShownButton::Number() const {
    const auto digit =
        std::find_if(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digit == label.end()) {
        return std::nullopt;
    }
    int64_t value = 0;
    std::from_chars(&*digit, label.data() + label.size(), value);
    return value;
}

// Searches the list from Buttons instead of trusting the path alone, so a button that is covered
// or off screen gives nothing. The path must name the button's own object, not a child such as its
// label.
std::optional<Sight::ShownButton> Sight::ButtonAt(std::string_view path) const {
    Engine::Scene* island = Island();
    Engine::SceneObject* object = island ? island->Find(path) : nullptr;
    if (!object || !object->IsActiveInTree()) {
        return std::nullopt;
    }
    for (auto& shown : Buttons()) {
        if (shown.button->Owner() == object) {
            return std::move(shown);
        }
    }
    return std::nullopt;
}

std::vector<Sight::ShownButton> Sight::Buttons(bool withDimmed) const {
    std::vector<ShownButton> shown;
    Engine::Runtime* runtime = Engine::Runtime::Current();
    if (!runtime) {
        return shown;
    }
    for (Engine::Button* button : AllShown<Engine::Button>(runtime->GetWorld())) {
        const auto* rect = button->Owner()->GetComponent<Engine::UiRect>();
        const bool pressable = button->IsInteractable();
        if (!rect || (!pressable && !withDimmed)) {
            continue;
        }
        const Engine::Rect area = rect->ScreenRect();
        const Vector2 size = Engine::Screen::Size();
        const Vector2 centre = area.Center();
        // The centre stands for the whole button: one half off the screen passes while its centre
        // is on it, and one with no real area is dropped.
        if (area.size.x < 1.0f || area.size.y < 1.0f || centre.x < 0 || centre.y < 0 ||
            centre.x > size.x || centre.y > size.y) {
            continue;
        }
        const Engine::UiVisual* top = Engine::PointerRouter::HitTest(centre);
        // The visual hit is often a child of the button, such as its icon or text, so anything
        // within the button's object counts as the button itself.
        if (!top || !Within(top->Owner(), button->Owner())) {
            continue;  // covered, or nothing there takes the touch
        }
        ShownButton entry{button, area, {}, button->Owner()->Path(), pressable};
        // Read as an English player reads it, with the numbers ungrouped,
        // so the bot plays the same in every language.
        for (const Engine::Text* text : button->Owner()->FindAllInTree<Engine::Text>()) {
            // The "Shop LVL" test below relies on this reading, as the shown text may be in
            // another language.
            const std::string read = ReadInEnglish(*text);
            // A text that shows nothing is left out even if its English reading has words, since
            // the player sees none. The rest are joined by spaces: "Upgrade" and "250" become
            // "Upgrade 250".
            if (!text->GetText().empty() && !read.empty()) {
                entry.label += (entry.label.empty() ? "" : " ") + read;
            }
        }
        // What a player reads on an upgrade the shop does not sell yet.
        entry.locked = entry.label.find("Shop LVL") != std::string::npos;
        shown.push_back(std::move(entry));
    }
    return shown;
}

bool Sight::PopupShown() const {
    return ShownPopup() != nullptr;
}

Engine::SceneObject* Sight::ShownPopup() const {
    // Popups live under the objects that spawn them (a canvas each); the one
    // drawn over the others is on top.
    Engine::Scene* island = Island();
    if (!island) {
        return nullptr;
    }
    // A held root that has been destroyed reads as null, which forces a new walk. A root added to
    // the same island does not, so it is picked up only at the next rebuild.
    const bool lost = std::any_of(_popupRoots.begin(), _popupRoots.end(),
                                  [](const auto& root) { return !root.Get(); });
    if (_popupRootsOf != island || lost) {
        // Found once per island: the walk over its roots makes a list.
        _popupRootsOf = island;
        _popupRoots.clear();
        for (Engine::SceneObject* root : island->Roots()) {
            if (root->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>()) {
                _popupRoots.emplace_back(root);
            }
        }
    }
    Engine::SceneObject* top = nullptr;
    int32_t topOrder = 0;
    for (const auto& held : _popupRoots) {
        Engine::SceneObject* root = held.Get();
        if (!root || !root->IsActiveInTree()) {
            continue;
        }
        const auto* canvas = root->GetComponent<Engine::Canvas>();
        const int32_t order = canvas ? canvas->drawOrder : 0;
        for (const auto& child : root->Children()) {
            // On equal orders the later one wins: with orders 10, 20 and 20, the third root's last
            // active child is on top. Testing `top` first lets a canvas with a negative order win
            // when it is alone.
            if (child->IsActiveInTree() && (!top || order >= topOrder)) {
                top = child.get();
                topOrder = order;
            }
        }
    }
    return top;
}

// Walks up from the topmost visual at the point, so a stick covered by something else does not
// count, nor does a point where nothing is hit.
bool Sight::OnStick(Vector2 point) const {
    const Engine::UiVisual* hit = Engine::PointerRouter::HitTest(point);
    for (const Engine::SceneObject* o = hit ? hit->Owner() : nullptr; o; o = o->Parent()) {
        if (o->GetComponent<Zembrin::Bramblewick::Harvesting::Joystick>()) {
            return true;
        }
    }
    return false;
}

// Buttons of a popup lying under the top one are left out, even where they could still be seen.
std::vector<Sight::ShownButton> Sight::PopupButtons(bool withDimmed) const {
    std::vector<ShownButton> inPopups;
    const Engine::SceneObject* popup = ShownPopup();
    if (!popup) {
        return inPopups;
    }
    for (auto& shown : Buttons(withDimmed)) {
        if (Within(shown.button->Owner(), popup)) {
            inPopups.push_back(std::move(shown));
        }
    }
    return inPopups;
}

namespace {

// A guide that shows, found without making a list.
PopupTutorialController* ShowingGuide(const Engine::SceneObject& object) {
    // The search goes depth first and cuts off a whole branch at an inactive object. A guide whose
    // target button is gone is passed over, and its children are still searched.
    if (!object.IsActiveInTree()) {
        return nullptr;
    }
    if (auto* guide = object.GetComponent<PopupTutorialController>();
        guide && guide->IsShowing() && guide->targetButton.Get()) {
        return guide;
    }
    for (const auto& child : object.Children()) {
        if (auto* found = ShowingGuide(*child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<Sight::ShownButton> Sight::GuidedButton() const {
    Engine::Scene* island = Island();
    if (!island) {
        return std::nullopt;
    }
    // Unlike the popups' list this one holds every root, as a guide may sit anywhere in the tree.
    // The guides themselves are looked for on each call, because they come and go.
    if (_rootsOf != island ||
        std::any_of(_roots.begin(), _roots.end(), [](const auto& root) { return !root.Get(); })) {
        _rootsOf = island;
        _roots.clear();
        for (Engine::SceneObject* root : island->Roots()) {
            _roots.emplace_back(root);
        }
    }
    for (const auto& held : _roots) {
        const Engine::SceneObject* root = held.Get();
        PopupTutorialController* guide = root ? ShowingGuide(*root) : nullptr;
        if (!guide) {
            continue;
        }
        // A target that is not among the pressable buttons found is no answer, and the search goes
        // on with the next root. Each root offers just its first showing guide.
        for (auto& shown : Buttons()) {
            if (shown.button == guide->targetButton.Get()) {
                return std::move(shown);
            }
        }
    }
    return std::nullopt;
}

// The result is a reference to one list that the next call clears and fills again, so a caller
// that needs it longer has to copy it.
const std::vector<BushController*>& Sight::BushesWithBerries() const {
    _withBerries.clear();
    Engine::Scene* island = Island();
    if (!island) {
        return _withBerries;
    }
    const bool lost =
        std::any_of(_bushes.begin(), _bushes.end(), [](const auto& bush) { return !bush.Get(); });
    if (_bushesOf != island || lost) {
        // Found once per island: the walk over its roots makes lists.
        _bushesOf = island;
        _bushes.clear();
        for (Engine::SceneObject* root : island->Roots()) {
            for (BushController* bush : root->FindAllInTree<BushController>(true)) {
                _bushes.emplace_back(bush);
            }
        }
        // The result cannot outgrow the bushes held, so this room spares the later calls an
        // allocation.
        _withBerries.reserve(_bushes.size());
    }
    for (const auto& held : _bushes) {
        BushController* bush = held.Get();
        // Being active and having ready berries change during play, so both are tested on each
        // call while the list of bushes is kept.
        if (bush && bush->Owner()->IsActiveInTree() && bush->HasReadyBerries()) {
            _withBerries.push_back(bush);
        }
    }
    return _withBerries;
}
}  // namespace Bramblewick::Autoplay
