#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetWatch.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/objects/Object.h"

namespace Engine {
class Scene;
class SceneObject;
class Text;
}  // namespace Engine

namespace Zembrin::Bramblewick::Scenes {

// The designer's loop: the running game takes the edits of its asset files.
// A tuning asset (prices, level tables, stats, colours, texts) takes its new
// values in place, so every holder sees them at once, and what the profile
// made from it (a ladder's modifier, a stat's start value) is made again; a
// changed scene or template reloads the island's scene, the profile kept as
// it is in memory. An edit that does not load changes nothing and shows its
// problems on a small banner, as the asset checker words them, until the
// file is mended.
class LiveTuning {
public:
    explicit LiveTuning(Engine::AssetDatabase& database,
                        Engine::FileStamps stamps = Engine::StampOnDisk);
    ~LiveTuning();
    LiveTuning(const LiveTuning&) = delete;
    LiveTuning& operator=(const LiveTuning&) = delete;

    // One frame: `realSeconds` is how long it lasted on the clock.
    void Step(double realSeconds);

    Engine::AssetWatch& Watch() { return _watch; }
    // What the banner says; empty while it is hidden.
    const std::string& BannerText() const { return _bannerText; }
    // A reload of the scenes is under way.
    bool ReloadingScenes() const { return _reload && !_reload->IsCompleted(); }
    // Raised once a reload of the scenes has ended.
    Engine::EventView<> ScenesReloaded() { return _scenesReloaded; }

private:
    void HandleApplied(const std::vector<Engine::Asset*>& assets);
    void HandleProblems();
    void CheckEdit(const Engine::Asset& live, const Engine::Asset& fresh,
                   std::vector<Engine::AssetProblem>& problems) const;
    void ShowBanner(const std::string& text);
    void StartWaitingReload();
    Engine::Task<> ReloadScenes(std::vector<std::string> scenePaths, bool templates);

    Engine::AssetDatabase& _database;
    Engine::AssetWatch _watch;
    std::vector<Engine::Connection> _connections;
    std::string _bannerText;
    Engine::Ref<Engine::SceneObject> _banner;
    Engine::Ref<Engine::Text> _bannerLabel;
    std::optional<Engine::Task<>> _reload;
    // Edits waiting for the scenes to settle (a reload or a hand-over).
    std::vector<std::string> _waitingScenes;
    bool _waitingTemplates = false;
    Engine::Event<> _scenesReloaded;
};

}  // namespace Zembrin::Bramblewick::Scenes
