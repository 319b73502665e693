/*
 * Clears every scene from the current world and puts up one new default scene with a camera and a
 * canvas that shows a single text. The message reaches the text as a plain argument of the
 * localized key, or joined to a fixed English heading when that key has no text. Without a running
 * world there is nowhere to show anything, so the call throws.
 */
#include "game/startup/FailureScreen.h"

#include "engine/core/Exceptions.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace Zembrin::Bramblewick::Scenes {

Engine::Scene* ShowStartupFailure(const std::string& message) {
    Engine::World* world = Engine::World::Current();
    if (!world) {
        throw Engine::InvalidOperation("No world is running");
    }
    for (Engine::Scene* scene : world->Scenes()) {
        world->DestroyScene(scene);
    }
    Engine::Scene* scene = world->CreateScene("Start-up failure");
    world->SetDefaultScene(scene);

    auto* camera = Engine::SceneObject::CreateIn(scene, "Camera")->AddComponent<Engine::Camera>();
    camera->background = Engine::Color{0.98f, 0.85f, 0.55f, 1.0f};
    auto* screen = Engine::SceneObject::CreateIn(scene, "Screen");
    screen->AddComponent<Engine::Canvas>();
    auto* label = Engine::SceneObject::Create("Message", screen->GetTransform());
    auto* rect = label->AddComponent<Engine::UiRect>();
    rect->layout.anchorLow = {0.0f, 0.0f};
    rect->layout.anchorHigh = {1.0f, 1.0f};
    // The anchors span the whole parent and the size is added to that span: -80 leaves 40 units
    // free at the left and right, -160 leaves 80 above and below.
    rect->layout.size = {-80.0f, -160.0f};  // a margin all round
    auto* text = label->AddComponent<Engine::Text>();
    text->fontSize = 34.0f;
    text->color = Engine::Color{0.42f, 0.23f, 0.06f, 1.0f};
    // What went wrong is the exception's own words, as they stand; the
    // heading in English when the texts themselves could not be read.
    if (Engine::Localization::HasText("startup.failed")) {
        text->SetKey("startup.failed", Engine::TextArgument::OfPlain(message));
    } else {
        text->SetText("Bramblewick could not start.\n\n" + message);
    }
    return scene;
}

}  // namespace Zembrin::Bramblewick::Scenes
