#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Task.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "engine/reflection/SettingsCheck.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/snippets/Panels.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/Tutorial.h"
#include "game/buildings/Bridges.h"
#include "game/buildings/BuildingViews.h"
#include "game/buildings/Buildings.h"
#include "game/buildings/MinionBuildingView.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Island.h"
#include "game/harvesting/Joystick.h"
#include "game/harvesting/Movement.h"
#include "game/screens/StatUpgrades.h"
#include "game/shared/PopupTutorialController.h"
#include "game/tutorial/BuildingsHide.h"
#include "game/tutorial/Guidance.h"
#include "game/tutorial/UiHide.h"

namespace Zembrin::Bramblewick::Tutorial::Steps {

using Hide::BuildingViewsHideState;
using UiHide::UiHideState;

// What every step of the game shares: the two hiding controllers, and the
// camera's following and flights for the steps that fly.
class StagedStep : public ::Tessel::Core::Snippets::Tutorial::TutorialStepController {
public:
    // Every step hides and shows the interface and the buildings' markings.
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        TutorialStepController::Reflect(self, v);
        v.Field("_uiHideController", self._uiHideController);
        v.Field("_buildingsHideController", self._buildingsHideController);
    }

protected:
    // Both states at once, without animation: the scene as a resumed step
    // expects it. `interfaceFirst` keeps each step's own order.
    void Restore(UiHideState interface, BuildingViewsHideState buildings, bool interfaceFirst);
    void SetInterface(UiHideState state);
    void SetBuildings(BuildingViewsHideState state);
    static void SetPanelText(const Engine::Ref<TutorialBottomPanel>& panel, const char* text);
    static void ClosePanel(const Engine::Ref<TutorialBottomPanel>& panel);
    // Completes `closed` when the popup raises Closing, or at once when there
    // is no popup or it has closed already: nothing else would.
    static void WaitForClosing(Tessel::UI::Popup* popup, Engine::CompletionSource<>& closed,
                               Engine::Connection& connection);
    // The profile's component, or a clear failure naming the step.
    template <class T>
    std::shared_ptr<T> FromProfile(Tessel::Backbone::Users::UserCarrier* carrier,
                                   const char* what) const;

    Engine::Ref<UiHide::UiHideController> _uiHideController;
    Engine::Ref<Hide::BuildingsViewsHideController> _buildingsHideController;
    // The step's goal was reached before a restart (its record or the
    // profile says so): it ends without asking for it again.
    bool _reachedBefore = false;
};

// A step that shows the player a place: the camera flies there and back,
// and the arrow on the ground points the way. The profile, the camera's
// two controllers and the arrow are the same fields in every such step.
class VisitingStep : public StagedStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        StagedStep::Reflect(self, v);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_cameraMovementController", self._cameraMovementController);
        v.Field("_cameraTutorialController", self._cameraTutorialController);
        v.Field("_navigationPointerController", self._navigationPointerController);
    }

protected:
    void SetFollowing(bool following);
    Engine::Task<> Fly(const CameraMoveData& move);
    // The interface hidden and the camera's following off, the flight there;
    // there `arrived` runs, then the stay, the flight back and the camera
    // following the character again.
    Engine::Task<> Visit(const CameraMoveData& there, int32_t stayMilliseconds,
                         const CameraMoveData& back, std::function<void()> arrived);
    void ShowArrow(Engine::Transform* target);
    void HideArrow();

    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<Harvesting::CameraMovementController> _cameraMovementController;
    Engine::Ref<CameraTutorialController> _cameraTutorialController;
    Engine::Ref<NavigationPointerController> _navigationPointerController;
};

// Teaches walking: the hint with its hand shows until the stick is touched.
class MovementTutorialStep final : public StagedStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        StagedStep::Reflect(self, v);
        v.Field("_movementTutorialPanel", self._movementTutorialPanel);
        v.Field("_afterHideWaitMiliseconds", self._afterHideWaitMiliseconds);
        v.Field("_floatingJoystick", self._floatingJoystick);
    }

    void RestoreTutorialState() override;
    void Initialize() override;
    Engine::Task<> Execute() override;
    void Dispose() override;

private:
    void HandleJoystickInput();

    Engine::Ref<Tessel::UI::Panel> _movementTutorialPanel;
    int32_t _afterHideWaitMiliseconds = 0;
    Engine::Ref<Harvesting::Joystick> _floatingJoystick;
    Engine::Connection _dragged;
    Engine::CompletionSource<> _waitForInput;
};

// Teaches harvesting: done when the container holds the target amount.
class CollectJuiceStep final : public VisitingStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        VisitingStep::Reflect(self, v);
        v.Field("_targetJuiceAmount", self._targetJuiceAmount);
        v.Field("_collectTargetTextController", self._collectTargetTextController);
        v.Field("_berriesPosition", self._berriesPosition);
        v.Field("_moveToBerries", self._moveToBerries);
        v.Field("_moveBack", self._moveBack);
        v.Field("_onBerriesMilliseconds", self._onBerriesMilliseconds);
    }

    uint32_t TargetJuiceAmount() const { return _targetJuiceAmount; }
    // The target must fit in a new player's container, or the step would
    // wait for ever with the backpack full.
    void CheckSettings(Engine::SettingsReport& report) const;

    void RestoreTutorialState() override;
    void Initialize() override;
    Engine::Task<> Execute() override;
    void Dispose() override;

private:
    void HandleJuiceAmountChanged(uint32_t amount);

    uint32_t _targetJuiceAmount = 100;
    Engine::Ref<CollectTargetTextController> _collectTargetTextController;
    Engine::Ref<Engine::Transform> _berriesPosition;
    CameraMoveData _moveToBerries;
    CameraMoveData _moveBack;
    int32_t _onBerriesMilliseconds = 0;
    std::shared_ptr<Users::HarvesterContainer::HarvesterContainerComponent>
        _harvesterContainerComponent;
    Engine::Connection _amountChanged;
    Engine::CompletionSource<> _collectingTask;
};

// Teaches the exchange: done when the exchange popup closes after one.
class ExchangeJuiceStep final : public VisitingStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        VisitingStep::Reflect(self, v);
        v.Field("_cameraStayMilliseconds", self._cameraStayMilliseconds);
        v.Field("_moveTo", self._moveTo);
        v.Field("_moveBack", self._moveBack);
        v.Field("_juiceProcessorBuildingView", self._juiceProcessorBuildingView);
        v.Field("_tutorialBottomPanel", self._tutorialBottomPanel);
    }

    void RestoreTutorialState() override;
    void Initialize() override;
    Engine::Task<> Execute() override;
    void Dispose() override;

private:
    void HandleHarvesterContainerCleared();

    int32_t _cameraStayMilliseconds = 2000;
    CameraMoveData _moveTo;
    CameraMoveData _moveBack;
    Engine::Ref<Buildings::JuiceProcessorBuildingView> _juiceProcessorBuildingView;
    Engine::Ref<TutorialBottomPanel> _tutorialBottomPanel;
    std::shared_ptr<Users::Buildings::BuildingsComponent> _buildingsComponent;
    std::shared_ptr<Users::HarvesterContainer::HarvesterContainerComponent>
        _harvesterContainerComponent;
    Engine::Connection _cleared;
    Engine::Connection _closing;
    Engine::CompletionSource<> _harvesterClearTask;
    Engine::CompletionSource<> _waitForPopupClose;
};

// Teaches building the first minion house: done when its popup closes
// after the purchase.
class MinionStep final : public VisitingStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        VisitingStep::Reflect(self, v);
        v.Field("_cameraStayMilliseconds", self._cameraStayMilliseconds);
        v.Field("_moveTo", self._moveTo);
        v.Field("_moveBack", self._moveBack);
        v.Field("_minionBuildingView", self._minionBuildingView);
        v.Field("_tutorialBottomPanel", self._tutorialBottomPanel);
    }

    void RestoreTutorialState() override;
    void Initialize() override;
    Engine::Task<> Execute() override;
    void Dispose() override;

private:
    void OnCreatingViewPopup();
    void HandleMinionBuildingLevelChange();

    int32_t _cameraStayMilliseconds = 2000;
    CameraMoveData _moveTo;
    CameraMoveData _moveBack;
    Engine::Ref<Buildings::MinionBuildingView> _minionBuildingView;
    Engine::Ref<TutorialBottomPanel> _tutorialBottomPanel;
    std::shared_ptr<Users::Buildings::BuildingsComponent> _buildingsComponent;
    std::shared_ptr<Tessel::Backbone::Users::Components::EconomicComponent> _economicComponent;
    std::shared_ptr<Content::Buildings::MinionBuilding> _minionBuilding;
    Engine::Connection _levelChanged;
    Engine::Connection _creatingPopup;
    Engine::Connection _closing;
    Engine::CompletionSource<> _minionUpgradeTask;
    Engine::CompletionSource<> _waitForPopupClose;
};

// A gift of coins: done once the gift is paid.
class ReceiveCoinsStep final : public StagedStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        StagedStep::Reflect(self, v);
        v.Field("_popupsSpawner", self._popupsSpawner);
        v.Field("_bonusPopup", self._bonusPopup);
    }
    // The gift must pay for the cheapest upgrade, which the next step has
    // the player buy.
    void CheckSettings(Engine::SettingsReport& report) const;

    void RestoreTutorialState() override;
    void Initialize() override;
    Engine::Task<> Execute() override;
    void Dispose() override;

private:
    void HandlePaying();
    void HandlePopupConfirmation();

    Engine::Ref<Tessel::UI::PopupsSpawner> _popupsSpawner;
    Engine::Template* _bonusPopup = nullptr;
    Engine::Connection _paying;
    Engine::Connection _paid;
    Engine::Connection _closing;
    Engine::CompletionSource<> _waitForPopupClose;
};

// Teaches buying a stat upgrade: done when the upgrades popup closes.
class BuyUpgradeStep final : public StagedStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        StagedStep::Reflect(self, v);
        v.Field("_popupTutorialController", self._popupTutorialController);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_popupsSpawner", self._popupsSpawner);
    }

    void RestoreTutorialState() override;
    void Initialize() override;
    Engine::Task<> Execute() override;
    void Dispose() override;

private:
    // The first open popup that carries a guide of its own: the one the
    // highlighted button opened.
    Tessel::UI::Popup* FindOpenedPopup(PopupTutorialController*& guide) const;
    // Every stat level bought so far, over all the ladders.
    int32_t LevelsBought() const;
    void HandleLevelChanged();

    Engine::Ref<PopupTutorialController> _popupTutorialController;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<Tessel::UI::PopupsSpawner> _popupsSpawner;
    std::shared_ptr<Users::Buildings::BuildingsComponent> _buildingsComponent;
    std::shared_ptr<Users::Upgrades::UpgradesComponent> _upgradesComponent;
    std::vector<Engine::Connection> _levelsChanged;
    Engine::Connection _closing;
    Engine::CompletionSource<> _waitForPopupClose;
};

// Teaches upgrading the home and opens the first bridge; the last step.
class UpgradeHomeStep final : public VisitingStep {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        VisitingStep::Reflect(self, v);
        v.Field("_cameraStayMilliseconds", self._cameraStayMilliseconds);
        v.Field("_moveToHome", self._moveToHome);
        v.Field("_moveBackToCharacter", self._moveBackToCharacter);
        v.Field("_moveToBridge", self._moveToBridge);
        v.Field("_homeBuildingView", self._homeBuildingView);
        v.Field("_tutorialBottomPanel", self._tutorialBottomPanel);
        v.Field("_bridgeController", self._bridgeController);
    }

    void RestoreTutorialState() override;
    void Initialize() override;
    Engine::Task<> Execute() override;
    void Dispose() override;

private:
    void OnCreatingViewPopup();
    void HandleHomeLevelChange();
    void FadeOutPanel();

    int32_t _cameraStayMilliseconds = 1000;
    CameraMoveData _moveToHome;
    CameraMoveData _moveBackToCharacter;
    CameraMoveData _moveToBridge;
    Engine::Ref<Buildings::HomeBuildingView> _homeBuildingView;
    Engine::Ref<TutorialBottomPanel> _tutorialBottomPanel;
    Engine::Ref<Island::BridgeController> _bridgeController;
    std::shared_ptr<Users::Buildings::BuildingsComponent> _buildingsComponent;
    std::shared_ptr<Tessel::Backbone::Users::Components::EconomicComponent> _economicComponent;
    std::shared_ptr<Content::Buildings::HomeBuilding> _homeBuilding;
    Engine::Connection _levelChanged;
    Engine::Connection _creatingPopup;
    Engine::Connection _closing;
    Engine::CompletionSource<> _waitForUpgrade;
    Engine::CompletionSource<> _waitForPopupClose;
};

}  // namespace Zembrin::Bramblewick::Tutorial::Steps
