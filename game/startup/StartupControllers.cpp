/*
 * Takes the game from launch to its main scene: it picks a language, opens the first scene, and
 * lets that scene's controller hand over to the loader scene, whose controller hands over to the
 * main one. Each hand-over runs as a detached task, so errors are caught inside it and end in
 * StartupStopped, while a cancelled flow ends without a report. The check functions find the same
 * kinds of trouble ahead of time in the asset files and return or report them as problems. The
 * loading screen's animation stands apart and shares no state with this chain.
 */
#include "game/startup/StartupControllers.h"

#include <chrono>
#include <unordered_set>

#include <fmt/core.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FieldLoader.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/StringTable.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Localization.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/scenes/AssetScenesManager.h"

namespace Zembrin::Bramblewick::Scenes {

// One string goes to both the log and the application, so the two give the same reason.
void StartupStopped(const std::exception& e) {
    const std::string reason = "Start-up stopped: " + Engine::ExceptionText(e);
    Engine::Log::Error(reason);
    Engine::Application::Fail(reason);
}

std::optional<Engine::AssetProblem> FirstSceneProblem(const Engine::AssetDatabase& assets) {
    // The result is optional: no value means the file is missing, while a file that is there but
    // declares an odd kind still gives one.
    const auto kind = assets.KindOf(kFirstScene);
    if (!kind) {
        return Engine::AssetProblem{
            kFirstScene, {}, "there is no such file: the game opens it first"};
    }
    // An unknown kind, or none, is its load's to report.
    if (*kind != "Scene" && Engine::TypeRegistry<Engine::Asset>::Find(*kind)) {
        return Engine::AssetProblem{kFirstScene, "type",
                                    "a " + *kind + ", not a Scene: the game opens it first"};
    }
    // An empty result therefore means that the file exists and is not of another registered kind,
    // not that it will load.
    return std::nullopt;  // whatever else is wrong with it, its load says
}

void OfferLanguages(Engine::AssetDatabase& assets) {
    // A missing language list is only a warning here, so the game still starts; LanguageProblems
    // reports the same gap as a problem.
    if (!assets.KindOf(kLanguages)) {
        Engine::Log::Warning(std::string("There is no ") + kLanguages +
                             ": the texts show their keys");
        return;
    }
    assets.Load<Engine::LanguageList>(kLanguages)->Install();
    const auto& offered = Engine::Localization::OfferedLocales();
    const std::vector<std::string> wanted = Engine::Localization::DeviceLanguages();
    // Null when no offered language suits the device; the choice then falls to the first one
    // offered.
    const Engine::Locale* device = Engine::Localization::BestFor(wanted);
    // With this case gone, offered.front() below has an element to return whenever device is null.
    if (!device && offered.empty()) {
        return;
    }
    const Engine::Locale& chosen = device ? *device : offered.front();
    Engine::Localization::ChooseLocale(chosen.key);
    std::string asked;
    // Joins the codes for the log line, with the separator going in only before the second and
    // later ones: "de" and "fr" become "de, fr".
    for (const std::string& code : wanted) {
        asked += (asked.empty() ? "" : ", ") + code;
    }
    Engine::Log::Message("Speaking " + chosen.name + " (" + chosen.key.Code() +
                         "), the device asks for " + (asked.empty() ? "none" : asked));
}

// Goes from the language list to the tables and then to the scenes and templates. It stops early
// when the list is missing, cannot be loaded or has no first table, since the later steps compare
// against that table.
std::vector<Engine::AssetProblem> LanguageProblems(Engine::AssetDatabase& assets) {
    std::vector<Engine::AssetProblem> problems;
    if (!assets.KindOf(kLanguages)) {
        problems.push_back(
            {kLanguages, {}, "there is no such file: the game's texts come from it"});
        return problems;
    }
    const Engine::LanguageList* list = nullptr;
    try {
        list = assets.Load<Engine::LanguageList>(kLanguages);
    } catch (const std::exception&) {
        return problems;  // its load reports it
    }
    // The first table is the yardstick for the key check below, so a null first entry counts the
    // same as an empty list.
    if (list->tables.empty() || !list->tables.front()) {
        problems.push_back({kLanguages, "fields.tables", "names no language"});
        return problems;
    }
    for (auto& [file, problem] : list->Gaps()) {
        problems.push_back({file, {}, problem});
    }
    const Engine::StringTable& first = *list->tables.front();
    // A set, because every text of every loaded scene and template is looked up in it.
    std::unordered_set<std::string> keys;
    for (const auto& [key, text] : first.Texts()) {
        keys.insert(key);
    }
    auto check = [&](const std::string& file, const Engine::SceneObject& root) {
        for (const Engine::Text* text : root.FindAllInTree<Engine::Text>(true)) {
            // A text with an empty key names nothing to look up, so it is passed over.
            if (!text->key.empty() && !keys.count(text->key)) {
                problems.push_back({file, text->Owner()->Path() + ": Text.key",
                                    "\"" + text->key + "\" is no text of " + first.AssetPath()});
            }
        }
    };
    for (const std::string& path : assets.AssetFiles()) {
        // Assets that are not loaded are skipped rather than loaded here, so the result covers
        // just what the caller has loaded before this call.
        if (!assets.IsLoaded(path)) {
            continue;
        }
        Engine::Asset* asset = assets.Load(path);
        // Scenes have several roots to search and templates a single prototype; assets of other
        // kinds are left alone.
        if (const auto* scene = dynamic_cast<const Engine::SceneAsset*>(asset)) {
            for (const auto& root : scene->Roots()) {
                check(path, *root);
            }
        } else if (const auto* tree = dynamic_cast<const Engine::Template*>(asset)) {
            check(path, tree->Prototype());
        }
    }
    return problems;
}

void OpenFirstScene() {
    auto open = []() -> Engine::Task<> {
        // The try block sits inside the task because the task is forgotten below: nobody waits for
        // it, so an exception that left it would reach no caller.
        try {
            // Runs before the scene is loaded, so that a language is already chosen when the
            // scene's texts appear.
            OfferLanguages(Engine::AssetDatabase::Require());
            if (auto problem = FirstSceneProblem(Engine::AssetDatabase::Require())) {
                // Thrown rather than reported on the spot, so that a wrong first scene takes the
                // same way out as a failed load, through the handler below.
                throw Engine::BadFormat(problem->ToString());
            }
            // A local of the task, so the address lives in its frame for as long as the load is
            // awaited.
            Engine::AssetAddress first(kFirstScene);
            co_await Engine::AssetLoading::LoadScene(first, Engine::SceneLoadMode::Additive, true,
                                                     100)
                .Wait();
        } catch (const Engine::FlowCancelled&) {
            // The game is closing while it starts: nothing to report.
        } catch (const std::exception& e) {
            StartupStopped(e);
        }
    };
    open().Forget();  // holds nothing but its own address of the scene
}

}  // namespace Zembrin::Bramblewick::Scenes

namespace Zembrin::Bramblewick::Scenes::Initial {

using Manager = Tessel::Core::AssetTools::Scenes::AssetScenesManager;
using Tessel::AssetTools::Scenes::Providers::SceneResource;

void InitialSceneController::CheckFields(Engine::FieldCheck& check) const {
    check.ExpectKind("_loaderScene", _loaderScene.AssetPath(), "SceneResource",
                     "loader scene resource");
}

void InitialSceneController::OnCreate() {
    // A free flow: the initial scene, this controller with it, goes on the way.
    HandOver(_loaderScene).Forget();
}

// Static, and works on the address it is given instead of on the controller. The reference leads
// into the controller's own field, so it must not be read once the initial scene may be gone; the
// asset load is its last use.
Engine::Task<> InitialSceneController::HandOver(Engine::AssetAddress& loaderScene) {
    try {
        // Must come before the loader scene is loaded: the last step unloads the scene that was
        // remembered here.
        Manager::RememberActiveSceneAsInitial();
        SceneResource* loader =
            co_await Engine::AssetLoading::LoadAsset<SceneResource>(loaderScene).Wait();
        co_await Manager::LoadCoreSceneAsSingle(loader);
        co_await Manager::UnloadRememberedInitialScene();
    } catch (const Engine::FlowCancelled&) {
        // The game is closing while it starts: nothing to report.
    } catch (const std::exception& e) {
        StartupStopped(e);
    }
}

}  // namespace Zembrin::Bramblewick::Scenes::Initial

namespace Zembrin::Bramblewick::Scenes::Loader {

using Manager = Tessel::Core::AssetTools::Scenes::AssetScenesManager;

void LoaderSceneController::CheckFields(Engine::FieldCheck& check) const {
    if (!_mainScene) {
        check.Problem("_mainScene", "names no main scene");
        return;
    }
    // Handing over to a scene that opens this file again: the loader would
    // find its own scene loaded already, or start all over.
    auto opensThisFile = [&](Tessel::AssetTools::Scenes::Providers::SceneResource& scene) {
        // Both sides are compared as normal paths, so that two spellings of one file still match.
        return Engine::AssetDatabase::NormalPath(scene.Reference().Reference().AssetPath()) ==
               check.File();
    };
    // The direct case comes before the dependencies are asked for; the loop further down finds the
    // indirect one, where the main scene depends on a scene kept in this file.
    if (opensThisFile(*_mainScene)) {
        check.Problem("_mainScene", "\"" + _mainScene->AssetPath() +
                                        "\" is this loader scene: the loader would hand over to "
                                        "itself");
        return;
    }
    std::vector<Tessel::AssetTools::Scenes::Providers::SceneResource*> dependencies;
    try {
        dependencies = _mainScene->GetDependenciesRecurrently();
    } catch (const Engine::Exception&) {
        return;  // the scene resource's own file reports it
    }
    for (auto* dependency : dependencies) {
        if (opensThisFile(*dependency)) {
            check.Problem("_mainScene", "\"" + _mainScene->AssetPath() + "\" depends on \"" +
                                            dependency->AssetPath() +
                                            "\", which is this loader scene: the loader would "
                                            "start again");
            return;
        }
    }
    // One UserManager in one root of one dependency is enough, and the method then returns without
    // a problem. The problem at the end is reached only when the whole search comes up empty.
    for (auto* dependency : dependencies) {
        auto* scene = dynamic_cast<Engine::SceneAsset*>(
            check.Load(dependency->Reference().Reference().AssetPath()));
        if (!scene) {
            continue;  // reported with that file
        }
        for (const auto& root : scene->Roots()) {
            if (root->FindInTree<Tessel::Backbone::Users::UserManager>(true)) {
                return;
            }
        }
    }
    check.Problem("_mainScene", "no scene that \"" + _mainScene->AssetPath() +
                                    "\" depends on holds the profile manager (a UserManager): "
                                    "the main scene would find no profile");
}

void LoaderSceneController::OnCreate() {
    // A free flow: loading the main scene as the only core scene unloads the
    // loader scene, this controller with it, on the way.
    HandOver(_mainScene, _loadDelay).Forget();
}

// Static and given its own copies of both fields, because the flow still has a log line to write
// after the controller has gone with its scene.
Engine::Task<> LoaderSceneController::HandOver(
    Tessel::AssetTools::Scenes::Providers::SceneResource* mainScene, int32_t delay) {
    try {
        const double waitFrom = Engine::Application::MillisecondsSinceStart();
        co_await Engine::Delay(delay);
        // The wait is measured instead of taken from delay, since it can last longer than asked.
        // With a delay of 1000 ms that took 1016 and a main scene running at 4016 ms, the log
        // gives 3000 ms of start-up work.
        const double waited = Engine::Application::MillisecondsSinceStart() - waitFrom;
        // A missing main scene becomes an exception, so it reaches StartupStopped like a failed
        // load.
        if (!mainScene) {
            throw Engine::NullReference("The loader scene names no main scene");
        }
        co_await Manager::LoadCoreSceneAsSingle(mainScene);
        const double ms = Engine::Application::MillisecondsSinceStart();
        Engine::Log::Message(fmt::format(
            "Bramblewick: the main scene is running {:.0f} ms after start, {:.0f} ms of it "
            "start-up work besides the loader's wait of {} ms",
            ms, ms - waited, delay));
    } catch (const Engine::FlowCancelled&) {
        // The game is closing while it starts: nothing to report.
    } catch (const std::exception& e) {
        StartupStopped(e);
    }
}

}  // namespace Zembrin::Bramblewick::Scenes::Loader

// Both tweens repeat without end (-1), so they do not finish by themselves and OnDestroyed has to
// kill them. The icon and the caption are each optional.
void LoadingAnimation::OnStart() {
    if (Engine::Transform* i = icon.Get()) {
        Engine::Tweens::PunchRotation(i, {0, 0, 2}, 1.5f, 2, 1.0f)
            .SetDelay(1.0f)
            .Repeat(-1, Engine::RepeatMode::Restart);
    }
    if (Engine::Transform* t = text.Get()) {
        Engine::Tweens::Scale(t, 1.1f, 1.0f).Repeat(-1, Engine::RepeatMode::PingPong);
    }
}

void LoadingAnimation::OnDestroyed() {
    // When the components go down after the tweener, there is none left to kill tweens in.
    if (!Engine::Tweener::Current()) {
        return;
    }
    if (icon) {
        Engine::Tweens::Kill(icon.Get(), true);
    }
    if (text) {
        Engine::Tweens::Kill(text.Get(), true);
    }
}
