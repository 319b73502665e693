#pragma once

#include <string>

#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace Bench {

// The HUD the interface benchmarks measure against: ten balance pills of a
// sliced panel, an icon with its rim and shine, and a shadowed number, on a
// canvas of its own. Returns how many elements it made (50).
inline int MakeReferenceHud(int drawOrder = 0) {
    auto* canvas = Engine::SceneObject::Create("HUD");
    canvas->AddComponent<Engine::Canvas>()->drawOrder = drawOrder;
    auto place = [](Engine::SceneObject* parent, const char* name, Engine::Vector2 at,
                    Engine::Vector2 size) {
        auto* o = Engine::SceneObject::Create(name, parent->GetTransform());
        o->AddComponent<Engine::UiRect>()->layout = {Engine::Vector2(0), Engine::Vector2(0),
                                                     Engine::Vector2(0), at, size};
        return o;
    };
    int elements = 0;
    for (int p = 0; p < 10; ++p) {
        auto* pill = place(canvas, "Pill",
                           {40.0f + 520.0f * static_cast<float>(p % 2),
                            1800.0f - 120.0f * static_cast<float>(p / 2)},
                           {300, 96});
        auto* panel = pill->AddComponent<Engine::Image>();
        panel->sprite = "Rounded";
        panel->mode = Engine::Image::Mode::Sliced;
        for (const char* sprite : {"Circle", "Ring", "Circle"}) {
            place(pill, "Icon", {10, 10}, {76, 76})->AddComponent<Engine::Image>()->sprite = sprite;
        }
        auto* amount = place(pill, "Amount", {100, 0}, {180, 96});
        amount->AddComponent<Engine::Text>()->SetText(std::to_string(1000 + p * 37));
        amount->AddComponent<Engine::TextShadow>();
        elements += 5;
    }
    return elements;
}

}  // namespace Bench
