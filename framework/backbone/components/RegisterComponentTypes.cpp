/*
 * Ties type names to the C++ types that asset files can create, each under the base type through
 * which it is used. It only fills the registry, so it has to run before an asset naming one of
 * these types is loaded. The strings are the names looked up, so changing one breaks the assets
 * that use it.
 */
#include "framework/backbone/components/RegisterComponentTypes.h"

#include "engine/assets/Registration.h"
#include "framework/backbone/components/CurrencyViews.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/Inventory.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/backbone/components/TutorialComponent.h"

namespace Zembrin::Tessel::Backbone {

void RegisterComponentTypes() {
    using namespace Users;
    using namespace Users::Components;
    Engine::Register<AudioSettingsComponentCreator, Engine::Asset>("AudioSettingsComponentCreator");
    Engine::Register<LocalizationComponentCreator, Engine::Asset>("LocalizationComponentCreator");
    Engine::Register<NicknameComponentCreator, Engine::Asset>("NicknameComponentCreator");
    Engine::Register<InventoryCreator, Engine::Asset>("InventoryCreator");
    Engine::Register<Specific::Tutorial::TutorialComponentCreator, Engine::Asset>(
        "TutorialComponentCreator");
    Engine::Register<EconomicComponentCreator, Engine::Asset>("EconomicComponentCreator");
    // Rewards are registered under UserReward, the element type of a rewards collection, so a
    // collection can hold either kind, including another collection.
    Engine::Register<Rewards::CurrencyReward, Rewards::UserReward>("CurrencyReward");
    Engine::Register<Rewards::UserRewardsCollection, Rewards::UserReward>("UserRewardsCollection");
    Engine::Register<Economic::UI::UserCarrierCurrencyView, Engine::Component>(
        "UserCarrierCurrencyView");
}

}  // namespace Zembrin::Tessel::Backbone
