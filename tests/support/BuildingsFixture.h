/*
 * Runs the building views in a live engine over a small test profile, with short ways to the
 * player's components and balances. Load must come before Find, Get or Place, since these search
 * the scene it sets. Player state is reached through the carrier's current user on each call, and
 * coins and juice change through transactions on that user's economy. Haptics and audio go to
 * recorders that a test can read afterwards.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/objects/Scene.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/RegisterGameTypes.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/HarvesterContainer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/HarvestFixture.h"

namespace Testing {

// The small profile of tests/data/buildings: a home of three levels (build
// 100, then 200; island levels 2, 4, 3; no look at level 2), a juice
// processor (ratios 10, 10, 5, 0; upgrades 50, then 10), two minion
// buildings (A: 100 then 150, 0/1/2 minions with bonus 0/5/8; B: two
// levels), a shop of two levels (30); no coins, vibration on.
class BuildingsFixture : public EngineFixture {
protected:
    using BuildingsComponent = Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
    using EconomicComponent = Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
    using TutorialComponent =
        Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
    using Currency = Zembrin::Tessel::Economics::Currency;
    using User = Zembrin::Tessel::Backbone::Users::User;

    // The comma expression registers the game's types before the database is constructed and
    // passes on only the path. In the constructor's body it would be too late, as the members are
    // built by then.
    BuildingsFixture()
        : database((Zembrin::Bramblewick::RegisterGameTypes(),
                    std::string(BRAMBLEWICK_TEST_DATA) + "/buildings")) {
        Engine::Haptics::SetBackend(haptics);
        Engine::Audio::SetBackend(audio);
    }
    ~BuildingsFixture() override {
        if (runtime) {  // a fixture built on this one may have ended it already
            for (Engine::Scene* s : world()->Scenes()) {
                world()->DestroyScene(s);
            }
            // This frame still has the database and both recorders to work with, because members
            // are destroyed only after the destructor's body.
            Frame();
        }
        // The backends are set through static calls and would outlast the fixture, so null takes
        // the recorders out before the next test.
        Engine::Haptics::SetBackend(nullptr);
        Engine::Audio::SetBackend(nullptr);
    }

    // The scene of the four views, the character far from them all, started.
    void Load(const char* file = "BuildingsScene.json") {
        // A second call points `scene` at the new clone, and Find and Get then search that one
        // alone.
        scene = database.Load<Engine::SceneAsset>(file)->Clone(*world(), true);
        Frame();
    }
    Engine::SceneObject* Find(const std::string& path) const { return scene->Find(path); }
    template <class T>
    T& Get(const std::string& path) const {
        T* component = Find(path)->GetComponent<T>();
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }
    // Puts the object there and lets the physics tell the triggers.
    void Place(const char* object, Engine::Vector3 at) {
        Find(object)->GetTransform()->SetPosition(at);
        Frames(2);
    }
    Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent& Container() {
        return *Player()
                    ->GetComponent<Zembrin::Bramblewick::Users::HarvesterContainer::
                                       HarvesterContainerComponent>();
    }

    Zembrin::Tessel::Backbone::Users::UserCarrier& Carrier() {
        return *database.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("Carrier.json");
    }
    // Read anew on each call, so a test that changes the carrier's user gets the new one.
    std::shared_ptr<User> Player() { return Carrier().Current; }
    // The reference does not keep the user alive: fetch it again after the current user changes.
    BuildingsComponent& Buildings() { return *Player()->GetComponent<BuildingsComponent>(); }
    EconomicComponent& Economy() { return *Player()->GetComponent<EconomicComponent>(); }
    TutorialComponent& Tutorial() { return *Player()->GetComponent<TutorialComponent>(); }
    Currency& Gold() { return *database.Load<Currency>("Gold.json"); }
    Currency& Juice() { return *database.Load<Currency>("Juice.json"); }
    uint32_t Coins() { return Economy()[Gold()]; }
    uint32_t JuiceBalance() { return Economy()[Juice()]; }
    void Give(Currency& currency, uint32_t amount) {
        using namespace Zembrin::Tessel::Economics;
        Economy().Process(Transaction(TransactionKind::Deposit, &currency, amount));
    }
    void Take(Currency& currency, uint32_t amount) {
        using namespace Zembrin::Tessel::Economics;
        Economy().Process(Transaction(TransactionKind::Withdraw, &currency, amount));
    }
    void SetCoins(uint32_t amount) {
        // Two transactions: from 30 coins, SetCoins(100) withdraws 30, leaving 0, then deposits
        // 100.
        Take(Gold(), Coins());
        Give(Gold(), amount);
    }

    Engine::AssetDatabase database;
    // Null until Load; the world owns the scene, and the destructor ends it there.
    Engine::Scene* scene = nullptr;
    std::shared_ptr<Engine::RecordingHaptics> haptics =
        std::make_shared<Engine::RecordingHaptics>();
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
};

}  // namespace Testing
