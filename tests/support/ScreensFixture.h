#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/objects/Scene.h"
#include "engine/services/Audio.h"
#include "engine/ui/Button.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/RegisterGameTypes.h"
#include "game/outfits/Outfits.h"
#include "game/outfits/OutfitsScreen.h"
#include "game/screens/UpgradesPopup.h"
#include "tests/support/EngineFixture.h"

namespace Testing {

// The small screens world of tests/data/screens: three upgrade rows (speed,
// a float at 1.2 with five levels of +0.3, +0.5, ...; power, an int at 5 with
// two levels of +10; capacity, an unsigned at 60+30 whose two levels take
// 20 and 10 away) and four outfit blocks (A owned and worn, B for 30 coins,
// C for 50, D for 500). The player starts with no coins.
class ScreensFixture : public EngineFixture {
protected:
    using EconomicComponent = Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;

    ScreensFixture()
        : database((Zembrin::Bramblewick::RegisterGameTypes(),
                    std::string(BRAMBLEWICK_TEST_DATA) + "/screens")) {
        Engine::Audio::SetBackend(audio);
    }
    ~ScreensFixture() override {
        for (Engine::Scene* s : world()->Scenes()) {
            world()->DestroyScene(s);
        }
        Frame();
        Engine::Audio::SetBackend(nullptr);
    }

    // The scene, started and laid out once.
    void Load() {
        scene = database.Load<Engine::SceneAsset>("ScreensScene.json")->Clone(*world(), true);
        Frame();
    }
    Engine::SceneObject* Find(const std::string& path) const { return scene->Find(path); }
    template <class T>
    T& Get(const std::string& path) const {
        Engine::SceneObject* object = Find(path);
        EXPECT_NE(object, nullptr) << path;
        T* component = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }
    std::string TextOf(const std::string& path) const { return Get<Engine::Text>(path).GetText(); }
    bool Shows(const std::string& path) const { return Find(path)->IsActive(); }

    void ExpectNoErrors() {
        for (const auto& e : log.Entries()) {
            EXPECT_LT(e.level, Engine::LogLevel::Error) << e.text;
        }
    }

    Zembrin::Tessel::Backbone::Users::UserCarrier& Carrier() {
        return *database.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("Carrier.json");
    }
    std::shared_ptr<Zembrin::Tessel::Backbone::Users::User> Player() { return Carrier().Current; }
    EconomicComponent& Economy() { return *Player()->GetComponent<EconomicComponent>(); }
    Zembrin::Tessel::Economics::Currency& Gold() {
        return *database.Load<Zembrin::Tessel::Economics::Currency>("Gold.json");
    }
    uint32_t Coins() { return Economy()[Gold()]; }
    void Give(uint32_t coins) {
        Economy().Process(Zembrin::Tessel::Economics::Transaction(
            Zembrin::Tessel::Economics::TransactionKind::Deposit, &Gold(), coins));
    }
    // The clips played since the last look, and forgotten.
    std::vector<std::string> Heard() {
        std::vector<std::string> clips;
        clips.swap(audio->played);
        return clips;
    }

    Engine::AssetDatabase database;
    Engine::Scene* scene = nullptr;
    std::shared_ptr<Engine::RecordingAudio> audio = std::make_shared<Engine::RecordingAudio>();
};

}  // namespace Testing
