#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/backbone/stats/Stats.h"
#include "game/RegisterGameTypes.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Hoover.h"
#include "game/outfits/Outfits.h"
#include "game/shared/FloatingTexts.h"
#include "game/shared/VibrationSettingsComponent.h"
#include "tests/support/EngineFixture.h"

namespace Testing {

// Keeps the clips it was asked to play; each "plays" until stopped.
class RecordingAudio final : public Engine::IAudioBackend {
public:
    int Play(const std::string& clipPath, float) override {
        played.push_back(clipPath);
        return static_cast<int>(played.size());
    }
    bool IsPlaying(int) const override { return playing; }
    void Stop(int) override {}
    std::vector<std::string> played;
    bool playing = false;
};

// The small harvesting world of tests/data/harvest: two bushes of three
// berries (10 to tear off, 5 juice, back after 2 s), the near one at (0, 0, 1)
// and the far one at (1.2, 0, 0.6); a character far from them whose hoover
// reaches about 1.5 round it; a minion with its own hoover; the label pool
// and the container's view. The profile holds 10 of capacity, a loot bonus
// of 1 and a hoover power of 5.
class HarvestFixture : public EngineFixture {
protected:
    using BushController = Zembrin::Bramblewick::Harvesting::BushController;
    using BerryController = Zembrin::Bramblewick::Harvesting::BerryController;
    using BerryState = Zembrin::Bramblewick::Harvesting::BerryState;
    using HooverController = Zembrin::Bramblewick::Harvesting::HooverController;
    using Container = Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
    using EconomicComponent = Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
    using Currency = Zembrin::Tessel::Economics::Currency;

    HarvestFixture()
        : database((Zembrin::Bramblewick::RegisterGameTypes(),
                    std::string(BRAMBLEWICK_TEST_DATA) + "/harvest")) {
        Engine::Haptics::SetBackend(haptics);
        Engine::Audio::SetBackend(audio);
    }
    ~HarvestFixture() override {
        for (Engine::Scene* s : world()->Scenes()) {
            world()->DestroyScene(s);
        }
        Frame();
        Engine::Haptics::SetBackend(nullptr);
        Engine::Audio::SetBackend(nullptr);
    }

    // The scene, started.
    void Load() {
        scene = database.Load<Engine::SceneAsset>("HarvestScene.json")->Clone(*world(), true);
        Frame();
    }
    Engine::SceneObject* Find(const char* path) const { return scene->Find(path); }
    template <class T>
    T& Get(const char* path) const {
        T* component = Find(path)->GetComponent<T>();
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }

    Zembrin::Tessel::Backbone::Users::UserCarrier& Carrier() {
        return *database.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("Carrier.json");
    }
    std::shared_ptr<Zembrin::Tessel::Backbone::Users::User> Player() { return Carrier().Current; }
    Container& TheContainer() { return *Player()->GetComponent<Container>(); }
    EconomicComponent& Economy() { return *Player()->GetComponent<EconomicComponent>(); }
    Currency& Juice() { return *database.Load<Currency>("Juice.json"); }
    uint32_t JuiceBalance() { return Economy()[Juice()]; }
    template <class TValue, class TModel>
    ZembrinGames::Tessel::Stats::Stat<TValue>& StatOf(const char* model) {
        using Zembrin::Tessel::Backbone::Users::Components::StatsComponent;
        return Player()->GetComponent<StatsComponent>()->Find<TValue>(database.Load<TModel>(model));
    }
    // The container holding `amount` as a save would put it there.
    void Hold(uint32_t amount) {
        Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerState state;
        state.CurrentAmount = amount;
        state.Paste(TheContainer(), nullptr);
    }

    HooverController& Hoover() { return Get<HooverController>("Character/Hoover"); }
    BushController& Bush(const char* name = "Near Bush") { return Get<BushController>(name); }
    BerryController& Berry(int i, const char* bush = "Near Bush") {
        return *Bush(bush).Berry(static_cast<size_t>(i));
    }
    // Where the character's hoover reaches both bushes, the near one only,
    // or neither.
    static constexpr Engine::Vector3 kBoth{0, 0, 0};
    static constexpr Engine::Vector3 kNearOnly{-1, 0, 1};
    static constexpr Engine::Vector3 kAway{0, 0, -20};
    // Walks the character there at once, and lets the physics tell.
    void Stand(Engine::Vector3 at) {
        Find("Character")->GetTransform()->SetPosition(at);
        Frame();
    }

    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }

    Engine::AssetDatabase database;
    Engine::Scene* scene = nullptr;
    std::shared_ptr<Engine::RecordingHaptics> haptics =
        std::make_shared<Engine::RecordingHaptics>();
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
};

}  // namespace Testing
