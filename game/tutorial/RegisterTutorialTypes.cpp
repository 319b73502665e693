/*
 * Enters the tutorial's component classes in the engine's type registration, each under a string
 * equal to its bare class name with the namespaces left out, and each with Component as its base.
 * The steps and the pieces they steer, such as the camera flights, the arrow and the bottom panel,
 * are entered together by one call.
 */
#include "game/tutorial/RegisterTutorialTypes.h"

#include "engine/assets/Registration.h"
#include "game/tutorial/BuildingsHide.h"
#include "game/tutorial/Guidance.h"
#include "game/tutorial/Steps.h"
#include "game/tutorial/TutorialEventsSender.h"
#include "game/tutorial/UiHide.h"

namespace Zembrin::Bramblewick {

void RegisterTutorialTypes() {
    using Engine::Component;
    using namespace Tutorial;
    Engine::Register<UiHide::UiHideController, Component>("UiHideController");
    Engine::Register<CameraTutorialController, Component>("CameraTutorialController");
    Engine::Register<NavigationPointer, Component>("NavigationPointer");
    Engine::Register<NavigationPointerController, Component>("NavigationPointerController");
    Engine::Register<TutorialBottomPanel, Component>("TutorialBottomPanel");
    Engine::Register<CollectTargetTextController, Component>("CollectTargetTextController");
    Engine::Register<MovementTutorialAnimation, Component>("MovementTutorialAnimation");
    // BonusPopup derives from Tessel::UI::Popup, yet Component is named as its base here. The
    // popup's own fields and methods still come along, because BonusPopup's Reflect and Methods
    // call those of Popup first.
    Engine::Register<BonusPopup, Component>("BonusPopup");
    Engine::Register<TutorialEventsSender, Component>("TutorialEventsSender");
    Engine::Register<HooverContainerFullinessHelper, Component>("HooverContainerFullinessHelper");
    Engine::Register<Hide::BuildingsViewsHideController, Component>("BuildingsViewsHideController");
    Engine::Register<Steps::MovementTutorialStep, Component>("MovementTutorialStep");
    Engine::Register<Steps::CollectJuiceStep, Component>("CollectJuiceStep");
    Engine::Register<Steps::ExchangeJuiceStep, Component>("ExchangeJuiceStep");
    Engine::Register<Steps::MinionStep, Component>("MinionStep");
    Engine::Register<Steps::ReceiveCoinsStep, Component>("ReceiveCoinsStep");
    Engine::Register<Steps::BuyUpgradeStep, Component>("BuyUpgradeStep");
    Engine::Register<Steps::UpgradeHomeStep, Component>("UpgradeHomeStep");
}

}  // namespace Zembrin::Bramblewick
