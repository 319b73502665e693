// The HUD on the screens players hold, laid out headless: a phone of the
// design's 9:16, two taller phones with a notch and a home bar, and a
// tablet. The balances, the backpack's bar and the button column keep apart
// inside the safe area at a size a thumb can tap; no HUD button that a
// finger can see or reach lies under a popup's or a card's control; and
// the labels over the island stay inside the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/WorldLabels.h"
#include "tests/support/GameFixture.h"

namespace {

using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;

struct ScreenCase {
    const char* what;
    Vector2 size;
    float notch, homeBar;  // the safe area's insets at the top and the bottom
};

const ScreenCase kScreens[] = {
    {"540 x 960, the desktop's window", Vector2(540, 960), 0, 0},
    {"390 x 844, a tall phone", Vector2(390, 844), 47, 34},
    {"360 x 800, a narrow phone", Vector2(360, 800), 24, 0},
    {"1024 x 1366, a tablet", Vector2(1024, 1366), 24, 20},
};

const char* const kColumn[] = {"Settings", "Upgrades", "Outfits"};

// Small enough that rounding never counts as an overlap.
constexpr float kTouching = 0.5f;

bool Overlap(const Rect& a, const Rect& b) {
    const Rect shared = Engine::Intersection(a, b);
    return shared.size.x > kTouching && shared.size.y > kTouching;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.min.x >= outer.min.x - kTouching && inner.min.y >= outer.min.y - kTouching &&
           inner.Max().x <= outer.Max().x + kTouching && inner.Max().y <= outer.Max().y + kTouching;
}

std::string Describe(const Rect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ") " +
           std::to_string(r.size.x) + " x " + std::to_string(r.size.y);
}

// Drawn where a player can see it: active, not faded out, on no canvas that
// is switched off.
bool Seen(const Engine::SceneObject& object) {
    if (!object.IsActiveInTree() || Engine::EffectOfGroups(object).alpha < 0.01f) {
        return false;
    }
    for (const Engine::SceneObject* o = &object; o; o = o->Parent()) {
        if (const auto* canvas = o->GetComponent<Engine::Canvas>(); canvas && !canvas->Enabled()) {
            return false;
        }
    }
    return true;
}

bool Within(const Engine::SceneObject* object, const Engine::SceneObject* ancestor) {
    for (; object; object = object->Parent()) {
        if (object == ancestor) {
            return true;
        }
    }
    return false;
}

class HudLayoutTest : public Testing::GameFixture {
protected:
    HudLayoutTest() { tutorialDone = true; }  // every part of the HUD shown
    ~HudLayoutTest() override { Engine::Screen::Reset(); }

    void Start() {
        Engine::Screen::Reset();
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frames(30);  // the HUD's parts faded in
    }
    void Use(const ScreenCase& screen) {
        Engine::Screen::SetSize(screen.size);
        Engine::Screen::SetSafeArea(
            {Vector2(0, screen.homeBar), screen.size - Vector2(0, screen.notch + screen.homeBar)});
        Frames(2);
    }
    Engine::Scene* Main() { return world()->FindScene("Main"); }
    Engine::SceneObject* Hud(const std::string& path) {
        Engine::SceneObject* found = Main()->Find("HUD/Safe Area/" + path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    Rect OnScreen(const Engine::SceneObject* object) {
        return object->GetComponent<Engine::UiRect>()->ScreenRect();
    }
    // A finger on the middle of a HUD button reaches it.
    bool Reachable(Engine::SceneObject* button) {
        const Engine::UiVisual* hit = Engine::PointerRouter::HitTest(OnScreen(button).Center());
        return hit && Within(hit->Owner(), button);
    }
    Zembrin::Tessel::UI::PopupsSpawner& Spawner(const char* name) {
        return *Main()->Find(name)->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>();
    }
};

TEST_F(HudLayoutTest, TheBalancesTheBarAndTheButtonsKeepApartInsideTheSafeAreaOnEveryScreen) {
    Start();
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        Use(screen);
        const Rect safe = Engine::Screen::SafeArea();
        struct Part {
            std::string name;
            Rect rect;
        };
        std::vector<Part> parts;
        for (const char* name : {"Currencies/Coins", "Currencies/Juice", "Container"}) {
            parts.push_back({name, OnScreen(Hud(name))});
        }
        for (const char* name : kColumn) {
            parts.push_back({name, OnScreen(Hud(name))});
            ASSERT_TRUE(Seen(*Hud(name))) << name;
            EXPECT_TRUE(Reachable(Hud(name))) << name;
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(Inside(parts[i].rect, safe))
                << parts[i].name << " at " << Describe(parts[i].rect) << " leaves the safe area "
                << Describe(safe);
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(Overlap(parts[i].rect, parts[j].rect))
                    << parts[i].name << " at " << Describe(parts[i].rect) << " overlaps "
                    << parts[j].name << " at " << Describe(parts[j].rect);
            }
        }
        // Round buttons stay round, the balances' pills keep their shape, and
        // a button is a thumb's target without taking over a tablet.
        const Rect coins = OnScreen(Hud("Currencies/Coins"));
        EXPECT_NEAR(coins.size.x / coins.size.y, 300.0f / 96.0f, 0.01f);
        for (const char* name : kColumn) {
            const Rect button = OnScreen(Hud(name));
            EXPECT_NEAR(button.size.x, button.size.y, 0.01f) << name;
            EXPECT_GE(button.size.x, 36.0f) << name;
            EXPECT_LE(button.size.y, 0.06f * screen.size.y) << name;
        }
    }
}

TEST_F(HudLayoutTest, NoHudButtonThatCanBeSeenOrTappedLiesUnderAPopupsControl) {
    Start();
    struct Opened {
        const char* spawner;
        const char* popup;
    };
    const Opened popups[] = {
        {"Popups", "templates/UpgradesPopup.json"},
        {"Popups", "templates/OutfitsPopup.json"},
        {"Popups", "templates/SettingsPopup.json"},
        {"Popups", "templates/BonusPopup.json"},
        {"Popups", "templates/DamagedSavePopup.json"},
        {"Popups", "templates/SaveFailedPopup.json"},
        {"Building Popups", "templates/buildings/HomePopup.json"},
        {"Building Popups", "templates/buildings/ShopPopup.json"},
        {"Building Popups", "templates/buildings/MinionPopup.json"},
        {"Building Popups", "templates/buildings/JuiceProcessorPopup.json"},
        {"Building Popups", "templates/buildings/ExchangePopup.json"},
    };
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        Use(screen);
        size_t checked = 0;
        for (const Opened& opened : popups) {
            SCOPED_TRACE(opened.popup);
            auto& spawner = Spawner(opened.spawner);
            auto* popup = spawner.CreatePopup(*assets->Load<Engine::Template>(opened.popup));
            auto show = popup->Show();
            Frames(30);
            ASSERT_TRUE(popup->IsShown());
            std::vector<const Engine::Button*> controls;
            for (const Engine::Button* control : popup->Owner()->FindAllInTree<Engine::Button>()) {
                if (Seen(*control->Owner())) {
                    controls.push_back(control);
                }
            }
            checked += controls.size();
            for (const char* name : kColumn) {
                Engine::SceneObject* button = Hud(name);
                if (!Seen(*button) && !Reachable(button)) {
                    continue;  // given way: neither drawn nor tapped
                }
                for (const Engine::Button* control : controls) {
                    EXPECT_FALSE(Overlap(OnScreen(button), OnScreen(control->Owner())))
                        << name << " at " << Describe(OnScreen(button)) << " lies under "
                        << control->Owner()->Name() << " at "
                        << Describe(OnScreen(control->Owner()));
                }
            }
            popup->CloseAndDestroySync();
            Frames(30);
            ASSERT_TRUE(spawner.Popups().empty());
        }
        EXPECT_GE(checked, 15u);  // close, buy, take and sell buttons, switches
        // With every popup closed the column is back, drawn and tapped.
        for (const char* name : kColumn) {
            EXPECT_TRUE(Seen(*Hud(name))) << name;
            EXPECT_TRUE(Reachable(Hud(name))) << name;
        }
    }
}

// The tutorial's instruction at the bottom ("Build your home") reads whole
// while the card of a building the player walks through is open.
TEST_F(HudLayoutTest, TheTutorialsInstructionStaysClearOfTheBuildingCards) {
    Start();
    const char* const cards[] = {
        "templates/buildings/HomePopup.json",     "templates/buildings/ShopPopup.json",
        "templates/buildings/MinionPopup.json",   "templates/buildings/JuiceProcessorPopup.json",
        "templates/buildings/ExchangePopup.json",
    };
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        Use(screen);
        const Rect panel = OnScreen(Hud("Tutorial Panel"));
        for (const char* card : cards) {
            SCOPED_TRACE(card);
            auto& spawner = Spawner("Building Popups");
            auto* popup = spawner.CreatePopup(*assets->Load<Engine::Template>(card));
            auto show = popup->Show();
            Frames(30);
            const Rect shown = OnScreen(popup->Owner()->Find("Card"));
            EXPECT_FALSE(Overlap(panel, shown)) << "the instruction at " << Describe(panel)
                                                << " lies under the card at " << Describe(shown);
            popup->CloseAndDestroySync();
            Frames(30);
        }
    }
}

// Where a label's corners fall on the screen, from where it now stands in
// the world, turned to the camera.
Rect LabelOnScreen(const Zembrin::Tessel::UI::ScreenKeptLabel& label, Vector2 screen) {
    const Engine::Camera* camera = Engine::Camera::Current();
    const Engine::Matrix4 viewProjection =
        camera->ProjectionMatrix(screen.x / screen.y) * camera->ViewMatrix();
    const Vector3 right = camera->GetTransform()->Right(), up = camera->GetTransform()->Up();
    const Rect area = label.GetComponent<Engine::Canvas>()->Area();
    const Vector3 scale = label.GetTransform()->WorldScale();
    const Vector3 at = label.GetTransform()->Position();
    Rect corners{Vector2(1e9f), Vector2(0)};
    Vector2 high(-1e9f);
    for (const Vector2 corner : {area.min, area.Max(), Vector2(area.min.x, area.Max().y),
                                 Vector2(area.Max().x, area.min.y)}) {
        const Vector3 world = at + right * corner.x * scale.x + up * corner.y * scale.y;
        const Engine::Vector4 clip = viewProjection * Engine::Vector4(world, 1.0f);
        const Vector2 point = (Vector2(clip.x, clip.y) / clip.w * 0.5f + 0.5f) * screen;
        corners.min = glm::min(corners.min, point);
        high = glm::max(high, point);
    }
    corners.size = high - corners.min;
    return corners;
}

// The labels that show, with their names.
std::vector<std::pair<std::string, const Zembrin::Tessel::UI::ScreenKeptLabel*>> ShownLabels(
    Engine::Scene& scene) {
    std::vector<std::pair<std::string, const Zembrin::Tessel::UI::ScreenKeptLabel*>> shown;
    for (Engine::SceneObject* root : scene.Roots()) {
        for (const auto* label : root->FindAllInTree<Zembrin::Tessel::UI::ScreenKeptLabel>()) {
            const Engine::SceneObject* object = label->Owner();
            if (object->IsActiveInTree() && label->Alpha() > 0.0f) {
                shown.emplace_back(object->Parent()->Name() + "/" + object->Name(), label);
            }
        }
    }
    return shown;
}

TEST_F(HudLayoutTest, TheLabelsOverTheIslandStayInsideTheScreen) {
    Start();
    ASSERT_NE(Engine::Camera::Current(), nullptr);
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        Use(screen);
        const Rect safe = Engine::Screen::SafeArea();
        const auto shown = ShownLabels(*Main());
        for (const auto& [name, label] : shown) {
            const Rect corners = LabelOnScreen(*label, screen.size);
            EXPECT_TRUE(Inside(corners, safe))
                << name << " at " << Describe(corners) << " is cut by the screen's edge";
        }
        // The character's tag and the signs of the buildings round the start.
        EXPECT_GE(shown.size(), 3u);
    }
}

// South of the buildings, their signs and the hut's stand at the top of the
// screen, where the balances and the backpack's bar would cover them.
TEST_F(HudLayoutTest, TheLabelsAtTheTopKeepUnderTheBalancesAndTheBar) {
    Start();
    ASSERT_NE(Engine::Camera::Current(), nullptr);
    // The stick held down the screen (south), past the shop's side.
    const Engine::Transform* character = Main()->Find("Character")->GetTransform();
    const Vector2 centre = Engine::Screen::Size() * Vector2(0.5f, 0.4f);
    Engine::PointerRouter::Press(centre);
    Frame();
    Engine::PointerRouter::Move(centre + Vector2(0.3f, -1.0f) * 80.0f);
    for (int i = 0; i < 600 && character->Position().z > -9.5f; ++i) {
        Frame();
    }
    Engine::PointerRouter::Release(centre);
    Frames(120);  // the camera has followed
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        Use(screen);
        const Rect coins = OnScreen(Hud("Currencies/Coins")),
                   juice = OnScreen(Hud("Currencies/Juice")), bar = OnScreen(Hud("Container"));
        int atTheTop = 0;
        for (const auto& [name, label] : ShownLabels(*Main())) {
            const Rect corners = LabelOnScreen(*label, screen.size);
            atTheTop += corners.Max().y > bar.min.y - corners.size.y ? 1 : 0;
            EXPECT_FALSE(Overlap(corners, coins) || Overlap(corners, juice) ||
                         Overlap(corners, bar))
                << name << " at " << Describe(corners) << " lies under the HUD's top";
        }
        EXPECT_GE(atTheTop, 1);  // the case is there to see
    }
}

}  // namespace
