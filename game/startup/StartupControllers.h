#pragma once

#include <cstdint>
#include <exception>
#include <optional>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetLoading.h"
#include "engine/core/Task.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "framework/scenes/SceneResources.h"

namespace Engine {
class AssetDatabase;
struct AssetProblem;
class FieldCheck;
}  // namespace Engine

namespace Zembrin::Bramblewick::Scenes {

// The scene the game opens first, under the asset folder.
inline constexpr const char* kFirstScene = "scenes/Initial.json";

// Start-up cannot go on: the reason is logged and handed to the application,
// which shows it (in a window) or quits with it (headless).
void StartupStopped(const std::exception& e);

// What keeps the game from opening its first scene (no such file, or a file
// of another kind), as the asset checker reports it; nothing otherwise.
std::optional<Engine::AssetProblem> FirstSceneProblem(const Engine::AssetDatabase& assets);

// Opens the first scene from the current asset database, as the game
// starts, in the languages of the assets, the device's own where the game
// has it (the profile's choice, once read, comes over it); when it cannot
// be opened, start-up stops with the reason.
void OpenFirstScene();
// Offers the languages the asset database names and chooses the device's
// where the game has it, else the first; throws for a broken table.
void OfferLanguages(Engine::AssetDatabase& assets);
inline constexpr const char* kLanguages = "locales/Languages.json";
// What is wrong with the game's texts: a text a language lacks (it shows
// the first language's), one it has that the first lacks or whose values
// differ, and a key a scene or template names that the first language does
// not have. Every other asset problem is CheckAll's.
std::vector<Engine::AssetProblem> LanguageProblems(Engine::AssetDatabase& assets);

}  // namespace Zembrin::Bramblewick::Scenes

namespace Zembrin::Bramblewick::Scenes::Initial {

// The first scene's one job: hand over to the loader scene.
class InitialSceneController : public Engine::Component {
public:
    Engine::AssetAddress _loaderScene;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_loaderScene", self._loaderScene);
    }
    // The loader scene's resource must be there: nothing else would start.
    void CheckFields(Engine::FieldCheck& check) const;

protected:
    void OnCreate() override;

private:
    static Engine::Task<> HandOver(Engine::AssetAddress& loaderScene);
};

}  // namespace Zembrin::Bramblewick::Scenes::Initial

namespace Zembrin::Bramblewick::Scenes::Loader {

// Waits its delay, then hands over to the main scene.
class LoaderSceneController : public Engine::Component {
public:
    Tessel::AssetTools::Scenes::Providers::SceneResource* _mainScene = nullptr;
    int32_t _loadDelay = 0;  // milliseconds

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_mainScene", self._mainScene);
        v.Field("_loadDelay", self._loadDelay);
    }
    // The main scene is another scene than this one, and one it depends on
    // holds the profile manager (the main scene's components read the profile).
    void CheckFields(Engine::FieldCheck& check) const;

protected:
    void OnCreate() override;

private:
    static Engine::Task<> HandOver(Tessel::AssetTools::Scenes::Providers::SceneResource* mainScene,
                                   int32_t delay);
};

}  // namespace Zembrin::Bramblewick::Scenes::Loader

// The loading screen's caption and icon, moving while the player waits.
class LoadingAnimation : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> text;
    Engine::Ref<Engine::Transform> icon;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("text", self.text);
        v.Field("icon", self.icon);
    }

protected:
    void OnStart() override;
    void OnDestroyed() override;
};
