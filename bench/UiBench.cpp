#include <benchmark/benchmark.h>

#include "engine/objects/GameObject.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace {

// A tap (down and up, so two raycasts and a click) through 500 interface
// elements: 50 panels of 9 buttons each with a label, under one canvas.
void BM_TapThrough500Elements(benchmark::State& state) {
    Engine::Screen::Reset();
    Engine::World world;
    Engine::EventSystem events;
    auto* canvas = Engine::GameObject::Create("HUD");
    canvas->AddComponent<Engine::Canvas>();
    int clicks = 0;
    auto count = Engine::Delegate<>::Kept([&] { ++clicks; });
    for (int p = 0; p < 50; ++p) {
        auto* panel = Engine::GameObject::Create("Panel", canvas->GetTransform());
        panel->AddComponent<Engine::RectTransform>()->layout = {
            Engine::Vector2(0), Engine::Vector2(0), Engine::Vector2(0),
            Engine::Vector2(20.0f * static_cast<float>(p % 10),
                            300.0f * static_cast<float>(p / 10)),
            Engine::Vector2(600, 300)};
        panel->AddComponent<Engine::Graphic>();
        for (int b = 0; b < 9; ++b) {
            auto* button = Engine::GameObject::Create("Button", panel->GetTransform());
            button->AddComponent<Engine::RectTransform>()->layout = {
                Engine::Vector2(0), Engine::Vector2(0), Engine::Vector2(0),
                Engine::Vector2(60.0f * static_cast<float>(b), 10), Engine::Vector2(50, 50)};
            button->AddComponent<Engine::Graphic>()->raycastTarget = b % 2 == 0;
            button->AddComponent<Engine::Button>()->onClick += count;
        }
    }
    const Engine::Vector2 at(185, 1215);  // a button of the last panel row
    for (auto _ : state) {
        Engine::EventSystem::PointerDown(at);
        Engine::EventSystem::PointerUp(at);
        events.BeginFrame();
    }
    state.counters["clicks"] = static_cast<double>(clicks);
}
BENCHMARK(BM_TapThrough500Elements)->Unit(benchmark::kMicrosecond);

}  // namespace
