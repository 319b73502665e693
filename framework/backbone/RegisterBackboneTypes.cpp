#include "framework/backbone/RegisterBackboneTypes.h"

#include "engine/assets/Registration.h"
#include "framework/backbone/AssetEvents.h"
#include "framework/backbone/Providers.h"
#include "framework/backbone/TransformsSyncer.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/Inventory.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/CurrencyViews.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/backbone/stats/Stats.h"

namespace Zembrin::Tessel::Backbone {

void RegisterBackboneTypes() {
    Engine::Register<BoolProvider, Engine::Asset>("BoolProvider");
    Engine::Register<FloatProvider, Engine::Asset>("FloatProvider");
    Engine::Register<CameraProvider, Engine::Asset>("CameraProvider");
    Engine::Register<TransformProvider, Engine::Asset>("TransformProvider");
    Engine::Register<SceneObjectProvider, Engine::Asset>("SceneObjectProvider");
    Engine::Register<AudioListenerProvider, Engine::Asset>("AudioListenerProvider");
    Engine::Register<CameraAssigner, Engine::Component>("CameraAssigner");
    Engine::Register<TransformAssigner, Engine::Component>("TransformAssigner");
    Engine::Register<SceneObjectAssigner, Engine::Component>("SceneObjectAssigner");
    Engine::Register<AudioListenerAssigner, Engine::Component>("AudioListenerAssigner");
    Engine::Register<AssetEvent, Engine::Asset>("AssetEvent");
    Engine::Register<AssetEventListener, Engine::Component>("AssetEventListener");
    Engine::Register<TransformSyncerForAssetTransform, Engine::Component>(
        "TransformSyncerForAssetTransform");

    using namespace Users;
    using namespace Users::Components;
    Engine::Register<UserCarrier, Engine::Asset>("UserCarrier");
    Engine::Register<UserCreator, Engine::Asset>("UserCreator");
    Engine::Register<ContentTable, Engine::Asset>("ContentTable");
    Engine::Register<AudioSettingsComponentCreator, Engine::Asset>("AudioSettingsComponentCreator");
    Engine::Register<LocalizationComponentCreator, Engine::Asset>("LocalizationComponentCreator");
    Engine::Register<NicknameComponentCreator, Engine::Asset>("NicknameComponentCreator");
    Engine::Register<InventoryCreator, Engine::Asset>("InventoryCreator");
    Engine::Register<Specific::Tutorial::TutorialComponentCreator, Engine::Asset>(
        "TutorialComponentCreator");
    Engine::Register<UserManager, Engine::Component>("UserManager");

    using namespace Economics;
    Engine::Register<Currency, Engine::Asset>("Currency");
    Engine::Register<CurrenciesCollection, Engine::Asset>("CurrenciesCollection");
    Engine::Register<EconomicComponentCreator, Engine::Asset>("EconomicComponentCreator");
    Engine::Register<Rewards::CurrencyReward, Rewards::UserReward>("CurrencyReward");
    Engine::Register<Rewards::UserRewardsCollection, Rewards::UserReward>("UserRewardsCollection");
    Engine::Register<Economic::UI::UserCarrierCurrencyView, Engine::Component>(
        "UserCarrierCurrencyView");

    using namespace ZembrinGames::Tessel::Stats;
    Engine::Register<FloatStatModel, Engine::Asset>("FloatStatModel");
    Engine::Register<IntStatModel, Engine::Asset>("IntStatModel");
    Engine::Register<UintStatModel, Engine::Asset>("UintStatModel");
    Engine::Register<StatsContainerCreator, Engine::Asset>("StatsContainerCreator");
    Engine::Register<StatsComponentCreator, Engine::Asset>("StatsComponentCreator");
}

}  // namespace Zembrin::Tessel::Backbone
