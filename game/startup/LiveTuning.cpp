/*
 * Brings edits of asset files into the running game. Step drives the watch, whose events lead
 * either to HandleApplied, which refreshes what the profile derived from an asset and queues
 * scenes and templates, or to HandleProblems, which words the banner. StartWaitingReload hands the
 * queue to a single ReloadScenes task kept in _reload, so two reloads never overlap. CheckEdit is
 * installed in the database and compares an edited asset with the live one, to object to level
 * tables too short for the player's progress.
 */
#include "game/startup/LiveTuning.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/stats/Stats.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/buildings/Buildings.h"
#include "game/screens/StatUpgrades.h"

namespace Zembrin::Bramblewick::Scenes {

namespace {

using Manager = Tessel::Core::AssetTools::Scenes::AssetScenesManager;
using Tessel::AssetTools::Scenes::Providers::SceneResource;
using Tessel::Backbone::Users::User;
using Tessel::Backbone::Users::UserCarrier;
using Tessel::Backbone::Users::Components::StatsComponent;
using Users::Upgrades::UpgradesComponent;

// The profile as the game holds it: the carrier's current player.
User* Player(Engine::AssetDatabase& database) {
    // Paths that are not loaded are skipped, so the search itself brings no asset in. The first
    // loaded carrier decides, even when it has no current player and the result is null.
    for (const auto& path : database.ReadPaths()) {
        if (!database.IsLoaded(path)) {
            continue;
        }
        if (auto* carrier = dynamic_cast<UserCarrier*>(database.Load(path))) {
            return carrier->Current.get();
        }
    }
    return nullptr;
}

// A level table edited to fewer levels than the player has reached.
template <class TCreator, class TContent>
void CheckLevels(const Engine::Asset& live, const Engine::Asset& fresh, const TContent* content,
                 int64_t level, std::vector<Engine::AssetProblem>& problems) {
    const auto* edited = dynamic_cast<const TCreator*>(&fresh);
    // CheckEdit tries assets against creator types they may not have, and the mismatches end here.
    // The content's model must also be the live asset itself: a table of the same type that
    // belongs to another building says nothing about this one.
    if (!content || !edited || content->SpecificModel() != dynamic_cast<const TCreator*>(&live)) {
        return;
    }
    // A table must have more records than the level's number: at level 3, four records pass and
    // three are reported.
    if (static_cast<int64_t>(edited->LevelsData().size()) <= level) {
        problems.push_back(
            {live.AssetPath(), "fields._levelsData",
             fmt::format("has {} level record(s), and the player's {} is at level {}: the "
                         "running game keeps the table that holds it",
                         edited->LevelsData().size(), live.Name(), level)});
    }
}

void RefreshStats(const ZembrinGames::Tessel::Stats::StatsContainerCreator& creator,
                  StatsComponent& stats) {
    auto apply = [&stats](const auto& list) {
        for (const auto& data : list) {
            // The try sits inside the loop, so that one stat missing from the profile does not
            // keep the rest of the list from being refreshed.
            try {
                stats.Find(data.model).SetInitial(data._initialValue);
            } catch (const Engine::InvalidOperation&) {
                // A stat the profile does not have: the next start makes it.
            }
        }
    };
    apply(creator.FloatStats());
    apply(creator.IntStats());
    apply(creator.UintStats());
}

// A rectangle between two anchors of its parent, `margin` in from them.
Engine::SceneObject* Filling(Engine::SceneObject* parent, const char* name, Engine::Vector2 low,
                             Engine::Vector2 high, float margin) {
    auto* object = Engine::SceneObject::Create(name, parent->GetTransform());
    auto* rect = object->AddComponent<Engine::UiRect>();
    rect->layout.anchorLow = low;
    rect->layout.anchorHigh = high;
    // The size is added to the span between the anchors, so a margin of 8 gives -16 on each axis,
    // which is 8 units at either side.
    rect->layout.size = {-2.0f * margin, -2.0f * margin};
    return object;
}

// The popups' rounded shape in a colour, letting touches through.
void Rounded(Engine::SceneObject* object, Engine::Color colour) {
    auto* image = object->AddComponent<Engine::Image>();
    image->sprite = "Rounded";
    image->mode = Engine::Image::Mode::Sliced;
    image->color = colour;
    image->takesPointer = false;
}

}  // namespace

LiveTuning::LiveTuning(Engine::AssetDatabase& database, Engine::FileStamps stamps)
    : _database(database), _watch(database, std::move(stamps)) {
    // The connections are declared after _watch in the class, so they are destroyed before the
    // events they belong to.
    _connections.push_back(_watch.Applied().Add(this, &LiveTuning::HandleApplied));
    _connections.push_back(_watch.ProblemsChanged().Add(this, &LiveTuning::HandleProblems));
    _database.SetEditCheck(
        [this](const Engine::Asset& live, const Engine::Asset& fresh,
               std::vector<Engine::AssetProblem>& problems) { CheckEdit(live, fresh, problems); });
}

LiveTuning::~LiveTuning() {
    // The check captured `this`, while the database is only referenced here and may live longer.
    // Left in place, it would call into a destroyed object.
    _database.SetEditCheck(nullptr);
}

void LiveTuning::Step(double realSeconds) {
    if (!_bannerText.empty() && !_banner) {
        ShowBanner(_bannerText);  // its scene went (a start that failed): back it comes
    }
    _watch.Step(realSeconds);
    // The finished task is cleared before the event is raised, so listeners already see
    // ReloadingScenes() as false. It also frees the slot for edits that queued up meanwhile, which
    // StartWaitingReload can then take in the same frame.
    if (_reload && _reload->IsCompleted()) {
        _reload.reset();
        _scenesReloaded.Raise();
    }
    StartWaitingReload();
}

void LiveTuning::StartWaitingReload() {
    // Not while the game moves from one core scene to another (the loading
    // screen handing over to the island): that hand-over owns the scenes.
    const bool settled =
        Manager::CoreScenes().size() == 1 && Manager::LoadedCoreScenes().size() == 1;
    // Returning here loses nothing: the queue stays as it is and Step asks again every frame until
    // the scenes have settled.
    if (_reload || !settled || (_waitingScenes.empty() && !_waitingTemplates)) {
        return;
    }
    // The exchanges empty the queue as they hand it over, so edits arriving during the reload
    // gather for the next one. The coroutine takes the paths by value, which keeps them alive
    // across its suspensions.
    _reload.emplace(
        ReloadScenes(std::exchange(_waitingScenes, {}), std::exchange(_waitingTemplates, false)));
}

void LiveTuning::CheckEdit(const Engine::Asset& live, const Engine::Asset& fresh,
                           std::vector<Engine::AssetProblem>& problems) const {
    // With no player there are no levels reached, so no table can be too short and the edit passes
    // this check.
    User* user = Player(_database);
    if (!user) {
        return;
    }
    using namespace Content::Buildings;
    if (auto buildings = user->GetComponent<Users::Buildings::BuildingsComponent>()) {
        // The creator type cannot be deduced from the building passed in, which is why the calls
        // below name it through `template operator()`. A building the player does not have is null
        // and is skipped.
        auto check = [&]<class TCreator>(const auto& building) {
            if (building) {
                CheckLevels<TCreator>(live, fresh, building.get(), building->Level(), problems);
            }
        };
        check.template operator()<HomeBuildingCreator>(buildings->Home());
        check.template operator()<JuiceProcessorBuildingCreator>(buildings->JuiceProcessor());
        check.template operator()<ShopBuildingCreator>(buildings->Shop());
        for (const auto& hut : buildings->MinionBuildings()) {
            check.template operator()<MinionBuildingCreator>(hut);
        }
    }
    if (auto upgrades = user->GetComponent<UpgradesComponent>()) {
        using namespace Users::Upgrades;
        // A ladder is tried as each of the three kinds. A cast that does not fit gives null, which
        // CheckLevels passes over.
        for (const auto& ladder : upgrades->StatUpgrades) {
            CheckLevels<FloatStatUpgradesCreator>(live, fresh,
                                                  dynamic_cast<FloatStatUpgrades*>(ladder.get()),
                                                  ladder->Level(), problems);
            CheckLevels<IntStatUpgradesCreator>(live, fresh,
                                                dynamic_cast<IntStatUpgrades*>(ladder.get()),
                                                ladder->Level(), problems);
            CheckLevels<UintStatUpgradesCreator>(live, fresh,
                                                 dynamic_cast<UintStatUpgrades*>(ladder.get()),
                                                 ladder->Level(), problems);
        }
    }
}

void LiveTuning::HandleApplied(const std::vector<Engine::Asset*>& assets) {
    std::vector<std::string> scenes;
    bool templates = false;
    User* user = Player(_database);
    for (Engine::Asset* asset : assets) {
        Engine::Log::Message("Live tuning: took the edit of " + asset->AssetPath());
        if (dynamic_cast<Engine::SceneAsset*>(asset)) {
            scenes.push_back(asset->AssetPath());
        } else if (dynamic_cast<Engine::Template*>(asset)) {
            // A flag is enough for templates: which one changed is not kept, because ReloadScenes
            // then reloads all loaded core scenes.
            templates = true;
        } else if (!asset->TakesEditsWhileRunning()) {
            Engine::Log::Message("Live tuning: " + asset->AssetPath() +
                                 " is read again at the next start");
        }
        // This skips only the profile's part. Scenes and templates above are queued whether or not
        // there is a player.
        if (!user) {
            continue;
        }
        // What the profile made from the asset when it was created.
        if (auto upgrades = user->GetComponent<UpgradesComponent>()) {
            for (const auto& ladder : upgrades->StatUpgrades) {
                auto* content = dynamic_cast<Tessel::Backbone::IContent*>(ladder.get());
                // Identity decides, not equality: only ladders whose model is this very asset
                // recompute their modifier. The model is cast to Engine::Asset so that both
                // pointers have the same type.
                if (content && dynamic_cast<const Engine::Asset*>(content->Model()) == asset) {
                    ladder->RefreshModifier();
                }
            }
        }
        if (auto stats = user->GetComponent<StatsComponent>()) {
            // The asset must be a stats container and also the one this player's stats were made
            // from, or their initial values stay untouched.
            if (auto* creator =
                    dynamic_cast<const ZembrinGames::Tessel::Stats::StatsContainerCreator*>(asset);
                creator && stats->Stats && stats->Stats->SpecificModel() == creator) {
                RefreshStats(*creator, *stats);
            }
        }
    }
    // Added to what already waits, since an earlier edit may still be held back. A path queued
    // twice does no harm, as ReloadScenes only asks whether a scene's path is in the list.
    _waitingScenes.insert(_waitingScenes.end(), scenes.begin(), scenes.end());
    _waitingTemplates = _waitingTemplates || templates;
    StartWaitingReload();
}

Engine::Task<> LiveTuning::ReloadScenes(std::vector<std::string> scenePaths, bool templates) {
    // The scenes the edit shows in: a template may be copied anywhere in the
    // island's scenes, so those all come again. The profile's scene stays
    // (it would read the save over what the player did since): its edit is
    // read at the next start, as are those of scenes no longer loaded.
    std::vector<SceneResource*> again;
    // The scenes are gathered first and reloaded in a second loop, so that this walk over
    // LoadedScenes() is over before any scene is unloaded.
    for (SceneResource* scene : Manager::LoadedScenes()) {
        const bool core =
            std::find(Manager::LoadedCoreScenes().begin(), Manager::LoadedCoreScenes().end(),
                      scene) != Manager::LoadedCoreScenes().end();
        const std::string& path = scene->Reference().Reference().AssetPath();
        // The scene's path is normalised for the comparison, or another spelling of the same path
        // would count as not edited.
        const bool edited = std::find(scenePaths.begin(), scenePaths.end(),
                                      Engine::AssetDatabase::NormalPath(path)) != scenePaths.end();
        // With a template edit and no scene paths, all loaded core scenes are taken and the others
        // are left without a word. A scene outside the core is never reloaded here: its own edit
        // only gets a line in the log.
        if (core && (edited || templates)) {
            again.push_back(scene);
        } else if (edited) {
            Engine::Log::Message("Live tuning: " + path +
                                 " holds the profile and is read again at the next start");
        }
    }
    for (SceneResource* scene : again) {
        Engine::Log::Message("Live tuning: the scene " + scene->Name() +
                             " comes again, the profile kept");
        // Each scene is fully unloaded before it is loaded again, and the next one waits for both.
        co_await Manager::UnloadScene(scene, true);
        co_await Manager::LoadScene(scene, true);
    }
}

void LiveTuning::HandleProblems() {
    const auto problems = _watch.Problems();
    if (problems.empty()) {
        Engine::Log::Message("Live tuning: every edited file loads again");
        // The empty text also clears _bannerText, which keeps Step from bringing the banner back.
        ShowBanner({});
        return;
    }
    // Five problems give three lines and "... and 2 more". The ones beyond the limit are not
    // written to the log either.
    constexpr size_t kShown = 3;
    std::string text = "Edit not taken: the game keeps the last good values";
    for (size_t i = 0; i < problems.size() && i < kShown; ++i) {
        text += "\n" + problems[i].ToString();
        Engine::Log::Warning("Live tuning: not taken: " + problems[i].ToString());
    }
    if (problems.size() > kShown) {
        text += fmt::format("\n... and {} more", problems.size() - kShown);
    }
    ShowBanner(text);
}

void LiveTuning::ShowBanner(const std::string& text) {
    // Stored before anything can return early: Step compares this text with _banner to see that a
    // message still needs showing, be it for want of a world or because the banner's scene was
    // destroyed.
    _bannerText = text;
    if (text.empty()) {
        if (_banner) {
            _banner->SetActive(false);
        }
        return;
    }
    Engine::World* world = Engine::World::Current();
    if (!world) {
        return;  // the text waits for a world to show in
    }
    if (!_banner) {
        // A scene of its own, so that reloading the island leaves it there.
        Engine::Scene* scene = world->CreateScene("Live tuning");
        auto* root = Engine::SceneObject::CreateIn(scene, "Live Tuning");
        auto* canvas = root->AddComponent<Engine::Canvas>();
        canvas->fitInside = true;
        canvas->drawOrder = 900;  // over the HUD and the popups
        // The anchors are fractions of the parent: on a canvas of 1000 by 2000 units the banner is
        // 920 wide and 280 high.
        auto* frame = Filling(root, "Banner", {0.04f, 0.66f}, {0.96f, 0.80f}, 0.0f);
        Rounded(frame, Engine::Color{1.0f, 0.604f, 0.235f, 1.0f});  // the popups' ribbon
        // The card lies 8 units inside the frame, so the frame's colour shows around it as a
        // border.
        auto* card = Filling(frame, "Card", {0.0f, 0.0f}, {1.0f, 1.0f}, 8.0f);
        Rounded(card, Engine::Color{1.0f, 0.965f, 0.902f, 1.0f});  // the popups' card
        auto* message = Filling(card, "Message", {0.0f, 0.0f}, {1.0f, 1.0f}, 24.0f)
                            ->AddComponent<Engine::Text>();
        message->fontSize = 30.0f;
        message->color = Engine::Color{0.42f, 0.227f, 0.063f, 1.0f};
        message->takesPointer = false;
        // The frame is kept, not the root, so hiding the banner leaves its scene and canvas ready
        // for the next message. The label lies beneath the frame, which is why testing _banner
        // alone covers both.
        _banner = frame;
        _bannerLabel = message;
    }
    _bannerLabel->SetText(text);
    _banner->SetActive(true);
}

}  // namespace Zembrin::Bramblewick::Scenes
