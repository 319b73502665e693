/*
 * Makes the building types known to the engine, each under a text name equal to its bare class
 * name, without the namespace. The creators are registered first, as assets, and the views, popups
 * and their controls follow as components. The text is separate from the C++ name, so renaming a
 * class does not change the name it is registered under.
 */
#include "game/buildings/RegisterBuildingTypes.h"

#include "engine/assets/Registration.h"
#include "game/buildings/AwayEarnings.h"
#include "game/buildings/Bridges.h"
#include "game/buildings/BuildingPopups.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/Buildings.h"
#include "game/buildings/JuiceExchange.h"
#include "game/buildings/MinionBuildingView.h"

namespace Zembrin::Bramblewick {

void RegisterBuildingTypes() {
    using namespace Content::Buildings;
    // The second template argument is the base each type is registered as: Engine::Asset for this
    // group of creators, Engine::Component for the group below.
    Engine::Register<HomeBuildingCreator, Engine::Asset>("HomeBuildingCreator");
    Engine::Register<JuiceProcessorBuildingCreator, Engine::Asset>("JuiceProcessorBuildingCreator");
    Engine::Register<MinionBuildingCreator, Engine::Asset>("MinionBuildingCreator");
    Engine::Register<ShopBuildingCreator, Engine::Asset>("ShopBuildingCreator");
    // This creator and the next live under Users, which the using directive above does not open,
    // so their namespaces are spelled out.
    Engine::Register<Users::Buildings::BuildingsComponentCreator, Engine::Asset>(
        "BuildingsComponentCreator");
    Engine::Register<Users::AwayEarnings::AwayEarningsComponentCreator, Engine::Asset>(
        "AwayEarningsComponentCreator");

    using namespace Buildings;
    // Both using directives hold from here to the end of the function, so a name present in both
    // namespaces would be ambiguous unless qualified.
    Engine::Register<BuyButtonController, Engine::Component>("BuyButtonController");
    Engine::Register<BuildingBuyButtonController, Engine::Component>("BuildingBuyButtonController");
    Engine::Register<NameAndLevelController, Engine::Component>("NameAndLevelController");
    Engine::Register<HomeBuildingPopup, Engine::Component>("HomeBuildingPopup");
    Engine::Register<MinionBuildingPopup, Engine::Component>("MinionBuildingPopup");
    Engine::Register<ShopBuildingPopup, Engine::Component>("ShopBuildingPopup");
    Engine::Register<JuiceProcessorBuildingPopup, Engine::Component>("JuiceProcessorBuildingPopup");
    Engine::Register<JuiceProcessorUpgradeRow, Engine::Component>("JuiceProcessorUpgradeRow");
    Engine::Register<HomeBuildingView, Engine::Component>("HomeBuildingView");
    Engine::Register<ShopBuildingView, Engine::Component>("ShopBuildingView");
    Engine::Register<MinionBuildingView, Engine::Component>("MinionBuildingView");
    Engine::Register<JuiceProcessorBuildingView, Engine::Component>("JuiceProcessorBuildingView");
    Engine::Register<Island::BridgeController, Engine::Component>("BridgeController");
    Engine::Register<Harvesting::JuiceExchangeZoneView, Engine::Component>("JuiceExchangeZoneView");
    Engine::Register<Harvesting::JuiceExchangePopup, Engine::Component>("JuiceExchangePopup");
}

}  // namespace Zembrin::Bramblewick
